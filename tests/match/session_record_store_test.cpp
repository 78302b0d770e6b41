#include "match/session_record_store.h"

#include "common/temp_dir.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

SessionRecord recordOf(const std::string& sessionFolder, const std::string& game) {
    SessionRecord record;
    record.UserLogin = "jogador@exemplo.com";
    record.game = game;
    record.MatchType = "PUB";
    record.MatchId = 12;
    record.SessionFolder = sessionFolder;
    record.startedAt = {2026, 12, 13, 8, 15, 0};
    record.savedAt = {2026, 12, 13, 8, 16, 30};
    record.logEntries = {"13/12/2026 08:15:00 - Partida iniciada\r\n", "\xE1\n\r"};
    return record;
}

std::string utf8(const fs::path& path) {
    return platform::pathToUtf8(path);
}

TEST(SessionRecordStore, SavesOneFileNamedAfterTheSessionFolderAndFindsItAgain) {
    const TempDir dir;
    SessionRecordStore store(utf8(dir.path()));
    const SessionRecord record = recordOf("AbCdEfGhIj", "Jogo");
    store.save(record);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"partida-AbCdEfGhIj.json"});
    EXPECT_EQ(readBytes(dir / "partida-AbCdEfGhIj.json"), encodeSessionRecord(record));
    EXPECT_EQ(store.pathOf("partida-AbCdEfGhIj.json"), utf8(dir / "partida-AbCdEfGhIj.json"));

    const auto found = store.findAll();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].fileName, "partida-AbCdEfGhIj.json");
    ASSERT_TRUE(found[0].record.has_value());
    EXPECT_TRUE(*found[0].record == record);
    EXPECT_EQ(found[0].problem, "");
}

TEST(SessionRecordStore, SavingAgainReplacesTheRecordAndRemoveTakesOnlyThatMatch) {
    const TempDir dir;
    SessionRecordStore store(utf8(dir.path()));
    store.save(recordOf("BBBBBBBBBB", "primeiro"));
    SessionRecord later = recordOf("BBBBBBBBBB", "primeiro");
    later.EvidenceRunCount = 4;
    later.stage = SessionStage::Uploaded;
    store.save(later);
    store.save(recordOf("AAAAAAAAAA", "outro"));
    EXPECT_EQ(readBytes(dir / "partida-BBBBBBBBBB.json"), encodeSessionRecord(later));

    store.remove("BBBBBBBBBB");
    store.remove("BBBBBBBBBB"); // absent is fine
    store.remove("CCCCCCCCCC");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"partida-AAAAAAAAAA.json"});
}

TEST(SessionRecordStore, ASessionFolderThatIsNotAPlainNameIsRefused) {
    const TempDir dir;
    SessionRecordStore store(utf8(dir.path()));
    for (const std::string folder : {"", ".", "..", "a/b", "a\\b", "../fora"}) {
        EXPECT_THROW(store.save(recordOf(folder, "Jogo")), std::invalid_argument) << folder;
        EXPECT_THROW(store.remove(folder), std::invalid_argument) << folder;
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(SessionRecordStore, FindsEveryRecordSortedWithAProblemForWhatCannotBeRead) {
    const TempDir dir;
    SessionRecordStore store(utf8(dir.path()));
    store.save(recordOf("ccccc", "Jogo C"));
    store.save(recordOf("AAAAA", "Jogo A"));
    writeBytes(dir / "partida-bbbbb.json", encodeSessionRecord(recordOf("bbbbb", "B")).substr(0, 40));
    writeBytes(dir / "partida-ddddd.json", R"({"name": "pacote", "version": "1.0.0"})");
    // A record copied by hand under another match's name.
    writeBytes(dir / "partida-eeeee.json", encodeSessionRecord(recordOf("fffff", "F")));
    fs::create_directory(dir / "partida-ggggg.json");
    // What is not a record: temporary files, set-aside copies, other files.
    writeBytes(dir / "partida-AAAAA.json.tmp", "{");
    writeBytes(dir / "partida-hhhhh.json.tmp", encodeSessionRecord(recordOf("hhhhh", "H")));
    writeBytes(dir / "partida-iiiii.json.20261213_081500.guardado", encodeSessionRecord(recordOf("iiiii", "I")));
    writeBytes(dir / "outra-jjjjj.json", encodeSessionRecord(recordOf("jjjjj", "J")));
    writeBytes(dir / "partida-kkkkk.JSON", encodeSessionRecord(recordOf("kkkkk", "K")));
    fs::create_directory(dir / "AAAAA");

    const auto found = store.findAll();
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const auto& each : found)
        names.push_back(each.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"partida-AAAAA.json", "partida-bbbbb.json", "partida-ccccc.json",
                                               "partida-ddddd.json", "partida-eeeee.json", "partida-ggggg.json"}));
    ASSERT_EQ(found.size(), 6U);
    ASSERT_TRUE(found[0].record && found[2].record);
    EXPECT_EQ(found[0].record->game, "Jogo A");
    EXPECT_EQ(found[2].record->game, "Jogo C");
    EXPECT_EQ(found[0].problem, "");
    const std::vector<std::pair<std::size_t, std::string>> problems{
        {1, "O registro da partida está incompleto"},
        {3, "O registro da partida não foi gravado por este programa"},
        {4, "O registro da partida no arquivo \"partida-eeeee.json\" é de outra pasta de sessão: \"fffff\"."},
        {5, "O arquivo \"" + store.pathOf("partida-ggggg.json") + "\" não é um arquivo comum."},
    };
    for (const auto& [index, problem] : problems) {
        EXPECT_FALSE(found[index].record.has_value()) << index;
        EXPECT_EQ(found[index].problem.rfind(problem, 0), 0U) << found[index].problem;
    }
}

TEST(SessionRecordStore, NonAsciiWorkingFolder) {
    const TempDir dir;
    const fs::path folder = dir / platform::pathFromUtf8("usuário ção");
    fs::create_directory(folder);
    SessionRecordStore store(utf8(folder));
    store.save(recordOf("AbCdEfGhIj", "Jogo"));
    const auto found = store.findAll();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_TRUE(found[0].record.has_value()) << found[0].problem;
    store.remove("AbCdEfGhIj");
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST(SessionRecordStore, AFolderThatCannotBeReadThrows) {
    const TempDir dir;
    const SessionRecordStore store(utf8(dir / "falta"));
    try {
        store.findAll();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Não foi possível ler a pasta \"" + utf8(dir / "falta") + "\". ", 0),
                  0U)
            << error.what();
    }
}

TEST(SessionRecordStore, SetAsideKeepsTheBytesAndNeverOverwritesAnEarlierCopy) {
    const TempDir dir;
    SessionRecordStore store(utf8(dir.path()));
    const platform::LocalTime now{2026, 12, 13, 8, 5, 9};
    const std::string first("primeiro\0\xFF", 10);
    writeBytes(dir / "partida-x.json", first);
    EXPECT_EQ(store.setAside("partida-x.json", now), "partida-x.json.20261213_080509.guardado");
    writeBytes(dir / "partida-x.json", "segundo");
    EXPECT_EQ(store.setAside("partida-x.json", now), "partida-x.json.20261213_080509-2.guardado");
    writeBytes(dir / "partida-x.json", "terceiro");
    EXPECT_EQ(store.setAside("partida-x.json", now), "partida-x.json.20261213_080509-3.guardado");

    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"partida-x.json.20261213_080509.guardado",
                                                          "partida-x.json.20261213_080509-2.guardado",
                                                          "partida-x.json.20261213_080509-3.guardado"}));
    EXPECT_EQ(readBytes(dir / "partida-x.json.20261213_080509.guardado"), first);
    EXPECT_EQ(readBytes(dir / "partida-x.json.20261213_080509-2.guardado"), "segundo");
    EXPECT_EQ(readBytes(dir / "partida-x.json.20261213_080509-3.guardado"), "terceiro");
    EXPECT_TRUE(store.findAll().empty());
}

TEST(SessionRecordStore, SettingAsideAMissingFileThrowsAPortugueseMessage) {
    const TempDir dir;
    SessionRecordStore store(utf8(dir.path()));
    try {
        store.setAside("partida-x.json", {2026, 12, 13, 8, 5, 9});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(
            std::string(error.what())
                .rfind("Não foi possível guardar o arquivo \"" + store.pathOf("partida-x.json") + "\" para análise. ",
                       0),
            0U)
            << error.what();
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

} // namespace
