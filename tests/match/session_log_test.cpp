#include "match/log_entries.h"
#include "match/session_log.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kTs = "[22/08/25 12:17:20]";

struct EntryCase {
    const char* name;
    std::string entry;
    std::string expected;
};

class LogEntryText : public testing::TestWithParam<EntryCase> {};

TEST_P(LogEntryText, IsExact) {
    EXPECT_EQ(GetParam().entry, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LogEntryText,
    testing::Values(
        EntryCase{
            "programStart", log_entries::programStart(kTs, "10.0.0.5 / 10.0.0.5", "Windows 10 (X)"),
            "[Programa iniciado:] [22/08/25 12:17:20] \n\r[IP: 10.0.0.5 / 10.0.0.5] [SO: Windows 10 (X) ]\n\r\n\r"},
        EntryCase{"programStartWithoutAddress", log_entries::programStart(kTs, " / ", "OS"),
                  "[Programa iniciado:] [22/08/25 12:17:20] \n\r[IP:  / ] [SO: OS ]\n\r\n\r"},
        EntryCase{"signIn", log_entries::signIn("ana@x.com", "Ana", "7656", kTs),
                  "[Login de usuário:] [ana@x.com | Ana | 7656 ] [22/08/25 12:17:20]\n\r"},
        EntryCase{"signInEmptyValues", log_entries::signIn("", "", "", kTs),
                  "[Login de usuário:] [ |  |  ] [22/08/25 12:17:20]\n\r"},
        EntryCase{"matchLoaded", log_entries::matchLoaded("Final A", kTs),
                  "[Partida carregada:] [Final A] [22/08/25 12:17:20]\n\r"},
        EntryCase{"gameSelected", log_entries::gameSelected(" CS 2 "), "[Jogo Selecionado:]  CS 2 "},
        EntryCase{"matchStart", log_entries::matchStart(kTs), "[Inicio de partida] [22/08/25 12:17:20]\n\r"},
        EntryCase{"tick", log_entries::monitoringTick(kTs),
                  "[22/08/25 12:17:20] Adicionando informações de partida \n\r"},
        EntryCase{"finish", log_entries::matchFinish(kTs), "\r\n[Partida finalizada] [22/08/25 12:17:20]"}),
    [](const testing::TestParamInfo<EntryCase>& entry) { return std::string(entry.param.name); });

SessionLog normalRun() {
    SessionLog log;
    log.append(log_entries::programStart("[01/03/26 09:05:03]", "192.168.0.7 / 192.168.0.7", "Windows 11 (V)"));
    log.append(log_entries::signIn("ana", "Ana", "765", "[01/03/26 09:06:00]"));
    log.append(log_entries::matchLoaded("Final A", "[01/03/26 09:07:00]"));
    log.append(log_entries::gameSelected("Jogo"));
    log.append(log_entries::matchStart("[01/03/26 09:08:00]"));
    log.append(log_entries::monitoringTick("[01/03/26 09:10:00]"));
    log.append(log_entries::matchFinish("[01/03/26 09:20:00]"));
    return log;
}

// What a Brazilian Windows machine writes for the same run, byte for byte.
const std::string kNormalRunBytes = "[Programa iniciado:] [01/03/26 09:05:03] \n\r"
                                    "[IP: 192.168.0.7 / 192.168.0.7] [SO: Windows 11 (V) ]\n\r\n\r\r\n"
                                    "[Login de usu\xE1rio:] [ana | Ana | 765 ] [01/03/26 09:06:00]\n\r\r\n"
                                    "[Partida carregada:] [Final A] [01/03/26 09:07:00]\n\r\r\n"
                                    "[Jogo Selecionado:] Jogo\r\n"
                                    "[Inicio de partida] [01/03/26 09:08:00]\n\r\r\n"
                                    "[01/03/26 09:10:00] Adicionando informa\xE7\xF5"
                                    "es de partida \n\r\r\n"
                                    "\r\n[Partida finalizada] [01/03/26 09:20:00]\r\n";

TEST(SessionLog, SavesANormalRunByteForByte) {
    TempDir dir;
    normalRun().saveToFile((dir / "Log.log").string());
    EXPECT_EQ(readBytes(dir / "Log.log"), kNormalRunBytes);
}

TEST(SessionLog, WholeTextEndsEveryEntryWithCrLfAndKeepsEntriesIntact) {
    SessionLog log;
    EXPECT_EQ(log.wholeText(), "");
    log.append("a\n\rb");
    log.append("");
    EXPECT_EQ(log.wholeText(), "a\n\rb\r\n\r\n");
    EXPECT_EQ(log.entries().size(), 2u);
}

TEST(SessionLog, SavingTwiceLeavesTheEntriesAndReplacesTheFile) {
    TempDir dir;
    SessionLog log = normalRun();
    log.saveToFile((dir / "Log.log").string());
    log.append("more");
    log.saveToFile((dir / "Log.log").string());
    EXPECT_EQ(readBytes(dir / "Log.log"), kNormalRunBytes + "more\r\n");
    EXPECT_EQ(log.entries().size(), 8u);
}

} // namespace

namespace {

using log_entries::EntryKind;

struct ReadCase {
    const char* name;
    std::string entry; // as written
    EntryKind kind;
    std::vector<std::string> values;
};

// The entry's first line as the saved text has it: up to its first CR or LF.
std::string firstLine(const std::string& entry) {
    std::string text = entry;
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
        text.erase(0, 1);
    return text.substr(0, text.find_first_of("\r\n"));
}

class LogEntryReader : public testing::TestWithParam<ReadCase> {};

TEST_P(LogEntryReader, GivesBackWhatTheWriterWasGiven) {
    const auto read = log_entries::readLine(firstLine(GetParam().entry));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->kind, GetParam().kind);
    EXPECT_EQ(read->values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LogEntryReader,
    testing::Values(
        ReadCase{"programStart", log_entries::programStart(kTs, "1 / 1", "W"), EntryKind::ProgramStart, {kTs}},
        ReadCase{"signIn",
                 log_entries::signIn("ana@x.com", "Ana", "7656", kTs),
                 EntryKind::SignIn,
                 {"ana@x.com", "Ana", "7656", kTs}},
        ReadCase{"signInEmpty", log_entries::signIn("", "", "", kTs), EntryKind::SignIn, {"", "", "", kTs}},
        ReadCase{"nickWithTheSeparator",
                 log_entries::signIn("a", "x | y", "s", kTs),
                 EntryKind::SignIn,
                 {"a", "x | y", "s", kTs}},
        ReadCase{"matchLoaded", log_entries::matchLoaded("Final ] A", kTs), EntryKind::MatchLoaded, {"Final ] A", kTs}},
        ReadCase{"gameSelected", log_entries::gameSelected(" CS 2 "), EntryKind::GameSelected, {" CS 2 "}},
        ReadCase{"matchStart", log_entries::matchStart(kTs), EntryKind::MatchStart, {kTs}},
        ReadCase{"tick", log_entries::monitoringTick(kTs), EntryKind::MonitoringTick, {kTs}},
        ReadCase{"finish", log_entries::matchFinish(kTs), EntryKind::MatchFinish, {kTs}},
        ReadCase{"resumed",
                 log_entries::sessionResumed(kTs, "[22/08/25 13:00:00]"),
                 EntryKind::SessionResumed,
                 {kTs, "[22/08/25 13:00:00]"}}),
    [](const testing::TestParamInfo<ReadCase>& entry) { return std::string(entry.param.name); });

TEST(LogEntryReader, RefusesLinesThatAreNoEntry) {
    for (const char* line :
         {"", "[IP: 1 / 1] [SO: W ]", "[Login de usuário:] [a | b ] [22/08/25 12:17:20]",
          "[Login de usuário:] [a | b | c ]", "[Partida carregada:] [x]",
          "[22/08/25 12:17:20] Adicionando informações de partida",
          "x[22/08/25 12:17:20] Adicionando informações de partida ", "[Programa iniciado:] [22/08/25 12:17:20]"}) {
        EXPECT_FALSE(log_entries::readLine(line).has_value()) << line;
    }
}

} // namespace
