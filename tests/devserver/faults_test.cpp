#include "devserver/faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::devserver;
using namespace std::string_literals;

namespace {

Fault parsed(const std::string& json) {
    auto result = parseFault(json);
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << json << ": " << *error;
        return {};
    }
    return std::get<Fault>(result);
}

TEST(DevserverFaults, ReadsEachKind) {
    const auto status = parsed(R"({"path":"_data/login.php","kind":"status","status":503,"body":"fora"})");
    EXPECT_EQ(status.path, "/_data/login.php");
    EXPECT_EQ(status.kind, FaultKind::Status);
    EXPECT_EQ(status.status, 503);
    EXPECT_EQ(status.body, "fora");
    EXPECT_EQ(status.remaining, 1);
    EXPECT_EQ(status.contentType, "text/plain; charset=utf-8");

    const auto body = parsed(R"({"path":"/x","kind":"body","bodyBase64":"AP8K","contentType":"application/json"})");
    EXPECT_EQ(body.kind, FaultKind::Body);
    EXPECT_EQ(body.status, 200);
    EXPECT_EQ(body.body, "\x00\xff\n"s);
    EXPECT_EQ(body.contentType, "application/json");

    const auto delay = parsed(R"({"path":"/x","kind":"delay","delayMs":250,"count":3})");
    EXPECT_EQ(delay.kind, FaultKind::Delay);
    EXPECT_EQ(delay.delay.count(), 250);
    EXPECT_EQ(delay.remaining, 3);

    const auto drop = parsed(R"({"path":"/x","kind":"drop"})");
    EXPECT_EQ(drop.kind, FaultKind::Drop);

    const auto cut = parsed(R"({"path":"/x","kind":"cut","body":"abcdef"})");
    EXPECT_EQ(cut.kind, FaultKind::Cut);
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(cut.body, "abcdef");
}

TEST(DevserverFaults, FillsBigBodiesToTheExactSize) {
    EXPECT_EQ(parsed(R"({"path":"/x","kind":"body","size":5})").body, "xxxxx");
    EXPECT_EQ(parsed(R"({"path":"/x","kind":"body","body":"abc","size":7})").body, "abcabca");
    EXPECT_EQ(parsed(R"({"path":"/x","kind":"body","body":"abc","size":2})").body, "ab");
    EXPECT_EQ(parsed(R"({"path":"/x","kind":"body","size":1048576})").body.size(), 1048576U);
}

TEST(DevserverFaults, RefusesMistakes) {
    const std::vector<std::string> cases = {
        "",
        "[]",
        R"({"kind":"drop"})",
        R"({"path":"","kind":"drop"})",
        R"({"path":"/x"})",
        R"({"path":"/x","kind":"explode"})",
        R"({"path":"/x","kind":"delay"})",
        R"({"path":"/x","kind":"delay","delayMs":0})",
        R"({"path":"/x","kind":"status","status":99})",
        R"({"path":"/x","kind":"status","status":600})",
        R"({"path":"/x","kind":"status","status":"503"})",
        R"({"path":"/x","kind":"drop","count":0})",
        R"({"path":"/x","kind":"body","body":"a","bodyBase64":"YQ=="})",
        R"({"path":"/x","kind":"body","bodyBase64":"not base64"})",
        R"({"path":"/x","kind":"body","size":-1})",
        R"({"path":"/x","kind":"delay","delayMs":600001})",
    };
    for (const auto& json : cases) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parseFault(json))) << json;
    }
}

TEST(DevserverFaults, TableUsesFaultsInOrderAndCountsThemDown) {
    FaultTable table;
    Fault first;
    first.path = "/a";
    first.remaining = 2;
    first.status = 501;
    Fault second;
    second.path = "/a";
    second.status = 502;
    Fault other;
    other.path = "/b";
    other.status = 503;
    table.add(first);
    table.add(second);
    table.add(other);

    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        const auto fault = table.take("/a");
        seen.push_back(fault ? fault->status : 0);
    }
    EXPECT_EQ(seen, (std::vector<int>{501, 501, 502, 0}));
    EXPECT_EQ(table.clear(), 1U);
    EXPECT_FALSE(table.take("/b"));
}

} // namespace
