/*
 * Checks how JsonAnswer sorts a server answer into empty, not JSON, JSON that is not an object, or
 * an object, and how text() reads member values. Numbers keep the text they were written with,
 * while objects and arrays read as empty text. Duplicate names, embedded NULs and very deep
 * nesting are covered too.
 */
#include "service/json_answer.h"

#include <gtest/gtest.h>

namespace {

// Only a zero-length text is Empty. Whitespace alone or content after the value is NotJson.
TEST(JsonAnswer, TellsEmptyNotJsonNotObjectAndObjectApart) {
    const std::pair<const char*, JsonAnswer::Outcome> cases[] = {
        {"", JsonAnswer::Outcome::Empty},
        {"uploadOK", JsonAnswer::Outcome::NotJson},
        {"{\"a\":1", JsonAnswer::Outcome::NotJson},
        {"{} trailing", JsonAnswer::Outcome::NotJson},
        {"   ", JsonAnswer::Outcome::NotJson},
        {"[1,2]", JsonAnswer::Outcome::NotObject},
        {"\"text\"", JsonAnswer::Outcome::NotObject},
        {"null", JsonAnswer::Outcome::NotObject},
        {"{}", JsonAnswer::Outcome::Object},
        {" {\"a\":[]}\n", JsonAnswer::Outcome::Object},
    };
    for (const auto& [text, outcome] : cases)
        EXPECT_EQ(JsonAnswer(text).outcome(), outcome) << text;
}

// "1.50" and "-1e3" keep their source text rather than a reformatted number. Objects, arrays and
// an empty string all give "", while a missing name gives nullopt.
TEST(JsonAnswer, MemberTextFollowsTheReadingRule) {
    const JsonAnswer answer(
        R"({"s":"Olá","i":200,"d":1.50,"e":-1e3,"t":true,"f":false,"n":null,"o":{"x":1},"a":[1],"empty":""})");
    ASSERT_EQ(answer.outcome(), JsonAnswer::Outcome::Object);
    const std::pair<const char*, const char*> cases[] = {
        {"s", "Olá"},   {"i", "200"},  {"d", "1.50"}, {"e", "-1e3"}, {"t", "true"},
        {"f", "false"}, {"n", "null"}, {"o", ""},     {"a", ""},     {"empty", ""},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(answer.text(name), std::optional<std::string>(text)) << name;
    EXPECT_EQ(answer.text("missing"), std::nullopt);
    EXPECT_FALSE(answer.has("S")); // names are case-sensitive
}

// text() returns the first "k", while object() still lists both members in source order, giving
// "kkza".
TEST(JsonAnswer, FirstOfDuplicateMembersCountsAndOrderIsKept) {
    const JsonAnswer answer(R"({"k":"first","k":"second","z":1,"a":2})");
    EXPECT_EQ(answer.text("k"), "first");
    std::string order;
    for (auto it = answer.object().MemberBegin(); it != answer.object().MemberEnd(); ++it)
        order += it->name.GetString();
    EXPECT_EQ(order, "kkza");
}

TEST(JsonAnswer, EscapesAndEmbeddedNulsInStrings) {
    const JsonAnswer answer(R"({"x":"a\u0000b\"c\\"})");
    EXPECT_EQ(answer.text("x"), std::string("a\0b\"c\\", 6));
    // The length 8 puts a NUL after the object, so the whole std::string is parsed and the NUL
    // counts as trailing content.
    EXPECT_EQ(JsonAnswer(std::string("{\"x\":1}\0", 8)).outcome(), JsonAnswer::Outcome::NotJson);
}

// 200000 levels of arrays. An array at the top is NotObject, and as a member value it reads as "".
TEST(JsonAnswer, DeepNestingIsParsedWithoutExhaustingTheStack) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_EQ(JsonAnswer(deep).outcome(), JsonAnswer::Outcome::NotObject);
    const std::string deepObject = "{\"a\":" + deep + "}";
    const JsonAnswer answer(deepObject);
    EXPECT_EQ(answer.text("a"), "");
}

} // namespace
