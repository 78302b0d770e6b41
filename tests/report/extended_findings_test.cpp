// The extended evidence in the report: the example a real run under Wine
// wrote, and the page's text of a window whose title is markup.
#include "common/temp_dir.h"
#include "report/findings.h"
#include "report/match_reader.h"
#include "report/pages.h"
#include "report/session_folder.h"
#include "report/zip_evidence_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct Shown {
    std::string title;
    std::optional<std::size_t> run; // counted from 1
    std::vector<std::string> details;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.title << " @" << (shown.run ? std::to_string(*shown.run) : "-");
    for (const std::string& detail : shown.details)
        *out << "\n    " << detail;
}

struct Report {
    std::vector<Shown> findings;
    std::string page;
};

Report reportOf(const SessionSpec& spec) {
    TempDir temp;
    writeSessionFolder(spec, temp / "AbCdEfGhIj");
    zipSessionFolder(temp / "AbCdEfGhIj", temp / "partida.zip");
    std::filesystem::create_directories(temp / "pagina");
    const auto archive = report::openZipArchive(temp / "partida.zip");
    const report::MatchEvidence evidence = report::readMatch(*archive, temp / "pagina", "partida.zip");
    const std::vector<report::Finding> findings = report::findAll({evidence, report::WatchList::parse("")});
    Report result{{}, report::matchPage(evidence, findings)};
    for (const report::Finding& finding : findings)
        result.findings.push_back(
            {finding.title, finding.runs.empty() ? std::nullopt : std::optional<std::size_t>(finding.runs.front() + 1),
             finding.details});
    return result;
}

// The example of the format's documentation, as the Wine run wrote it.
std::string wineExample() {
    std::ifstream file(std::filesystem::path(VORN_SOURCE_DIR) / "docs" / "evidence-format.md", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string doc = text.str();
    const std::size_t start = doc.find("```json\n");
    const std::size_t end = doc.find("```\n", start + 8);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    return doc.substr(start + 8, end - start - 8);
}

TEST(ExtendedEvidenceReport, FlagsTheOverlayAndTheSvchostOfTheWineRun) {
    const std::string example = wineExample();
    ASSERT_NE(example.find("VornOverlayTest"), std::string::npos);
    SessionSpec spec = cleanMatch();
    spec.runs[1].extendedBytes = example;
    const std::string svchost = "svchost.exe (pid 268): Z:\\tmp\\evex\\win\\svchost.exe";
    const std::vector<Shown> expected{
        {"Janela sobreposta transparente ao clique",
         2,
         {"Janela sem título de Z:\\tmp\\evex\\win\\svchost.exe (classe VornOverlayTest): transparente ao clique, "
          "sempre acima, em camadas (alfa 128)"}},
        {"Nome de programa do sistema fora da pasta do sistema", 2, {svchost}},
        // One finding per program, so that the league counts each.
        {"Processo executado de uma pasta temporária", 2, {svchost}},
        {"Processo executado de uma pasta temporária", 2, {"writer.exe (pid 276): Z:\\tmp\\evex\\writer.exe"}},
    };
    const Report report = reportOf(spec);
    EXPECT_EQ(report.findings, expected);
    EXPECT_NE(report.page.find("<h4><bdi>Evidências estendidas (ev_AbcdefghiB.json)</bdi></h4>\n<p><bdi>Janelas "
                               "visíveis: 1; processos: 9; executáveis vistos pela primeira vez: 8</bdi></p>"),
              std::string::npos);
}

TEST(ExtendedEvidenceReport, ShowsAWindowsTitleAsPlainText) {
    SessionSpec spec = cleanMatch();
    probes::EvidenceWindow& window = spec.runs[0].extended.windows[0];
    window.title = "<img src=x onerror=alert(1)>";
    window.displayAffinity = probes::DisplayAffinity::ExcludeFromCapture;
    const Report report = reportOf(spec);
    ASSERT_EQ(report.findings.size(), 1U);
    EXPECT_EQ(
        report.findings[0].details,
        std::vector<std::string>{"Janela \"<img src=x onerror=alert(1)>\" de C:\\Jogos\\X\\jogo.exe (classe JogoX)"});
    EXPECT_NE(
        report.page.find("<li><bdi>Janela \"&lt;img src=x onerror=alert(1)&gt;\" de C:\\Jogos\\X\\jogo.exe (classe "
                         "JogoX)</bdi></li>"),
        std::string::npos);
    EXPECT_EQ(report.page.find("<img src=x"), std::string::npos);
}

TEST(ExtendedEvidenceReport, GivesTheReadersReasonForAFileItRefuses) {
    SessionSpec spec = cleanMatch();
    spec.runs[2].extendedBytes = "{\"formato\": \"vorn-evidencia\", \"versao\": 9}\n";
    const std::vector<Shown> expected{{"Arquivo de evidências ilegível",
                                       3,
                                       {"ev_AbcdefghiC.json: O arquivo de evidências foi gravado por uma versão mais "
                                        "nova do programa (versão 9 do formato; esta lê até a 2)."}}};
    EXPECT_EQ(reportOf(spec).findings, expected);
}

} // namespace
