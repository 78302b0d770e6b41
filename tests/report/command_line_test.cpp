#include "report/command_line.h"
#include "report/pages.h"
#include "report/report_run.h"

#include "common/temp_dir.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(Arguments, ReadArchivesOutputAndWatchList) {
    const report::Arguments read = report::parseArguments(
        {"a.zip", "-o", "SAÍDA", "pasta", "--lista-de-vigilancia", "lista.txt", "--conhecidos", "conhecidos.txt"});
    EXPECT_FALSE(read.help);
    EXPECT_EQ(read.inputs, (std::vector<std::filesystem::path>{"a.zip", "pasta"}));
    EXPECT_EQ(read.output, platform::pathFromUtf8("SAÍDA"));
    EXPECT_EQ(read.watchList, std::filesystem::path("lista.txt"));
    EXPECT_EQ(read.knownSoftware, std::filesystem::path("conhecidos.txt"));
    EXPECT_FALSE(report::parseArguments({"a.zip", "-o", "x"}).knownSoftware);
    EXPECT_TRUE(report::parseArguments({"--help"}).help);
    EXPECT_TRUE(report::parseArguments({"x", "-h"}).help);
}

TEST(Arguments, ReadTheModesAndTheJsonLines) {
    const report::Arguments plain = report::parseArguments({"a.zip", "-o", "x", "--json", "linhas.jsonl"});
    EXPECT_EQ(plain.mode, report::Mode::Report);
    EXPECT_EQ(plain.jsonLines, std::filesystem::path("linhas.jsonl"));
    const report::Arguments summarise = report::parseArguments({"--resumir", "a.zip", "b.zip", "-o", "resumos"});
    EXPECT_EQ(summarise.mode, report::Mode::Summarise);
    EXPECT_EQ(summarise.inputs, (std::vector<std::filesystem::path>{"a.zip", "b.zip"}));
    const report::Arguments fromSummaries = report::parseArguments({"r1", "r2", "--de-resumos", "-o", "x"});
    EXPECT_EQ(fromSummaries.mode, report::Mode::FromSummaries);
    EXPECT_EQ(fromSummaries.inputs, (std::vector<std::filesystem::path>{"r1", "r2"}));
}

TEST(Arguments, UsageErrorsSayWhatIsWrongInPortuguese) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Case& c :
         {Case{{}, "Nenhum arquivo ou pasta para ler."}, Case{{"a.zip"}, "Falta a pasta de saída (-o SAÍDA)."},
          Case{{"a.zip", "-o"}, "A opção -o precisa de um valor."},
          Case{{"a.zip", "-o", "x", "-o", "y"}, "A opção -o foi dada mais de uma vez."},
          Case{{"a.zip", "-o", "x", "--lista-de-vigilancia"}, "A opção --lista-de-vigilancia precisa de um valor."},
          Case{{"a.zip", "-o", "x", "--conhecidos"}, "A opção --conhecidos precisa de um valor."},
          Case{{"a.zip", "-o", "x", "--conhecidos", "a", "--conhecidos", "b"},
               "A opção --conhecidos foi dada mais de uma vez."},
          Case{{"a.zip", "-o", "x", "--saida"}, "Opção desconhecida: --saida"},
          Case{{"a.zip", "-o", "x", "--json"}, "A opção --json precisa de um valor."},
          Case{{"a.zip", "-o", "x", "--json", "a", "--json", "b"}, "A opção --json foi dada mais de uma vez."},
          Case{{"--resumir", "a.zip", "-o", "x", "--de-resumos"}, "Dê só uma das opções --resumir e --de-resumos."},
          Case{{"--resumir", "a.zip", "-o", "x", "--json", "j"},
               "A opção --json não vale com --resumir: dê-a com --de-resumos."},
          Case{{"--de-resumos", "r", "-o", "x", "--lista-de-vigilancia", "l"},
               "A opção --lista-de-vigilancia não vale com --de-resumos: dê-a com --resumir."}}) {
        try {
            report::parseArguments(c.args);
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(Arguments, AFolderIsReadForItsZipFilesInNameOrder) {
    TempDir temp;
    std::filesystem::create_directories(temp / "pasta" / "sub");
    for (const char* name : {"b.zip", "a.ZIP", "c.txt", "sub/d.zip"})
        writeBytes(temp / "pasta" / name, "");
    writeBytes(temp / "e.zip", "");
    EXPECT_EQ(report::archivesToRead({temp / "e.zip", temp / "pasta"}),
              (std::vector<std::filesystem::path>{temp / "e.zip", temp / "pasta" / "a.ZIP", temp / "pasta" / "b.zip"}));
    EXPECT_THROW(report::archivesToRead({temp / "nada.zip"}), std::invalid_argument);
}

TEST(PageFolders, AreNamedByTheToolAndNeverTheSame) {
    EXPECT_EQ(report::pageFolderNames({"x/AbCdEfGhIj.zip", "y/AbCdEfGhIj.zip", "abcdefghij.zip", "a b<c>.zip",
                                       "index.html.zip", ".zip", "..zip", platform::pathFromUtf8("Ç.zip")}),
              (std::vector<std::string>{"AbCdEfGhIj", "AbCdEfGhIj-2", "abcdefghij-3", "a_b_c_", "index.html-2",
                                        "partida", "partida.", "__"}));
}

TEST(Index, ListsTheMostSeriousFirst) {
    std::vector<report::MatchSummary> matches(5);
    const char* names[] = {"calmo", "grave", "ilegivel", "atencao", "grave2"};
    for (std::size_t i = 0; i < matches.size(); ++i)
        matches[i].archiveName = names[i];
    matches[1].serious = 1;
    matches[4].serious = 2;
    matches[2].error = "truncado";
    matches[3].warnings = 3;
    report::sortForIndex(matches);
    std::vector<std::string> order;
    for (const auto& match : matches)
        order.push_back(match.archiveName);
    EXPECT_EQ(order, (std::vector<std::string>{"ilegivel", "grave2", "grave", "atencao", "calmo"}));
}

} // namespace
