// The summaries: their format read back byte for byte, hostile ones refused,
// the cache that spares a second reading, and the report built from them.
#include "report/summary.h"

#include "common/temp_dir.h"
#include "report/media_samples.h"
#include "report/pages.h"
#include "report/ranking.h"
#include "report/report_run.h"
#include "report/session_folder.h"
#include "report/zip_evidence_archive.h"
#include "runtime/time_stamp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void archiveOf(const SessionSpec& spec, const fs::path& archive) {
    TempDir temp;
    writeSessionFolder(spec, temp / "AbCdEfGhIj");
    zipSessionFolder(temp / "AbCdEfGhIj", archive);
}

// The archive opener, counting how many archives it opened.
struct CountingOpener {
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
    report::OpenArchive open() const {
        return [count = count](const fs::path& path) {
            ++*count;
            return report::openZipArchive(path);
        };
    }
};

report::ReportJob jobFor(const fs::path& input, const fs::path& output) {
    report::ReportJob job;
    for (const auto& item : fs::directory_iterator(input))
        job.archives.push_back(item.path());
    std::sort(job.archives.begin(), job.archives.end());
    job.output = output;
    return job;
}

// Five runs, each showing the same untitled click-through window over the game, as vendors' overlays are.
SessionSpec benignOverlayInFiveRuns() {
    SessionSpec spec = cleanMatch();
    spec.runs = {runAt(120), runAt(500), runAt(880), runAt(1160), runAt(1440)};
    for (SessionRun& run : spec.runs) {
        probes::EvidenceWindow window = run.extended.windows[0];
        window.title.clear();
        window.clickThrough = true;
        window.topmost = true;
        window.layered = true;
        run.extended.windows.insert(run.extended.windows.begin(), window);
    }
    return spec;
}

// The encoder froze: every screenshot the same bytes.
SessionSpec frozenEncoder() {
    SessionSpec spec = cleanMatch();
    for (SessionRun& run : spec.runs)
        run.screenshot = samples::jpeg(1920, 1080, "congelada");
    return spec;
}

// The client suspended for 25 minutes between two runs.
SessionSpec suspendedFor25Minutes() {
    SessionSpec spec = cleanMatch();
    spec.runs = {runAt(120), runAt(120 + 1500), runAt(1900)};
    spec.finish = 2000;
    return spec;
}

TEST(SummaryCodec, ReadsBackWhatItWroteByteForByte) {
    TempDir temp;
    fs::create_directories(temp / "in");
    archiveOf(frozenEncoder(), temp / "in" / "a.zip");
    archiveOf(benignOverlayInFiveRuns(), temp / "in" / "b.zip");
    const report::ReportJob job = jobFor(temp / "in", temp / "out");
    report::summariseArchives(job, report::openZipArchive);
    for (const char* folder : {"a", "b"}) {
        const std::string bytes = readAll(temp / "out" / folder / report::kSummaryFileName);
        const report::ArchiveSummary summary = report::decodeSummary(bytes);
        EXPECT_EQ(report::encodeSummary(summary), bytes) << folder;
        EXPECT_EQ(summary.folder, folder);
        EXPECT_EQ(summary.sha256.size(), 64U);
        EXPECT_FALSE(summary.findings.empty());
        EXPECT_EQ(summary.evidence.runs.size(), std::string(folder) == "a" ? 3U : 5U);
        EXPECT_FALSE(summary.machine.images.empty());
    }
}

TEST(SummaryCodec, RefusesHostileSummariesInPortuguese) {
    TempDir temp;
    fs::create_directories(temp / "in");
    archiveOf(frozenEncoder(), temp / "in" / "a.zip");
    report::summariseArchives(jobFor(temp / "in", temp / "out"), report::openZipArchive);
    const std::string good = readAll(temp / "out" / "a" / report::kSummaryFileName);
    ASSERT_NO_THROW(report::decodeSummary(good));
    struct Case {
        const char* find;
        const char* replace;
        const char* message;
    };
    const Case cases[] = {
        {"\"pasta\":\"a\"", "\"pasta\":\"..\"",
         "O resumo tem um valor fora dos limites no membro \"pasta\" em o resumo."},
        {"\"pasta\":\"a\"", "\"pasta\":\"a/../../x\"",
         "O resumo tem um valor fora dos limites no membro \"pasta\" em o resumo."},
        {"\"copia\":\"scr-0001.jpg\"", "\"copia\":\"../../etc/passwd\"",
         "O resumo tem um valor fora dos limites no membro \"copia\" em uma captura ou um vídeo."},
        {"\"captura\":0", "\"captura\":7",
         "O resumo tem um valor fora dos limites no membro \"captura\" em uma execução."},
        {"\"execucoes\":[1]", "\"execucoes\":[9]",
         "O resumo tem um valor fora dos limites no membro \"execucoes\" em uma constatação."},
        {"\"nivel\":3", "\"nivel\":4",
         "O resumo tem um valor fora dos limites no membro \"nivel\" em uma constatação."},
        {"\"versao\":1", "\"versao\":2",
         "O resumo foi gravado por uma versão mais nova do programa (versão 2 do formato; esta lê até a 1)."},
        {"\"formato\":\"vorn-resumo\"", "\"formato\":\"outro\"",
         "O resumo não é um resumo de partida (formato \"outro\")."},
        {"\"pasta\":\"a\",", "", "O resumo não tem o membro \"pasta\" em o resumo."},
        {"\"pasta\":\"a\",", "\"pasta\":\"a\",\"pasta\":\"a\",", "O resumo repete o membro \"pasta\" em o resumo."},
        {"\"pasta\":\"a\",", "\"pasta\":\"a\",\"extra\":1,",
         "O resumo tem um membro desconhecido em o resumo: \"extra\"."},
        {"\"presente\":true", "\"presente\":1",
         "O resumo deveria ter verdadeiro ou falso no membro \"presente\" em o log."},
        {"\"nick\":\"Ana\"", "\"nick\":\"\xC3\x28\"", "O resumo não é um JSON válido: erro na posição "},
        {"\"tamanho\":", "\"tamanho\":-",
         "O resumo deveria ter um número inteiro não negativo no membro \"tamanho\" em o arquivo."},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        const std::size_t at = bad.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.find;
        bad.replace(at, std::strlen(c.find), c.replace);
        try {
            report::decodeSummary(bad);
            ADD_FAILURE() << "aceito: " << c.replace;
        } catch (const report::SummaryError& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, std::strlen(c.message)), c.message) << c.replace;
        }
    }
    for (const std::string& bad : {std::string(), good.substr(0, good.size() / 2), std::string(100000, '[') + "1",
                                   std::string("[]"), good + "x"}) {
        EXPECT_THROW(report::decodeSummary(bad), report::SummaryError) << bad.substr(0, 40);
    }
}

TEST(SummaryCache, ASecondRunOpensOnlyTheArchivesItHasNotSeen) {
    TempDir temp;
    fs::create_directories(temp / "in");
    archiveOf(cleanMatch(), temp / "in" / "a.zip");
    archiveOf(frozenEncoder(), temp / "in" / "b.zip");
    const CountingOpener opener;
    report::ReportOutcome first = report::writeReport(jobFor(temp / "in", temp / "out"), opener.open());
    EXPECT_EQ(*opener.count, 2);
    EXPECT_EQ(first.opened, 2U);
    const std::string firstPage = readAll(temp / "out" / "b" / "index.html");

    archiveOf(suspendedFor25Minutes(), temp / "in" / "c.zip");
    report::ReportOutcome second = report::writeReport(jobFor(temp / "in", temp / "out"), opener.open());
    EXPECT_EQ(*opener.count, 3);
    EXPECT_EQ(second.opened, 1U);
    EXPECT_EQ(second.read, 3U);
    // Rebuilt from its summary, compared now with two others.
    const std::string secondPage = readAll(temp / "out" / "b" / "index.html");
    EXPECT_NE(secondPage.find("Comparada com 2 outras partidas"), std::string::npos);
    EXPECT_NE(secondPage.find("Captura de tela idêntica a uma anterior"), std::string::npos);

    // A new time of change, or another size, is another archive.
    fs::last_write_time(temp / "in" / "a.zip", fs::last_write_time(temp / "in" / "a.zip") + std::chrono::seconds(5));
    report::writeReport(jobFor(temp / "in", temp / "out"), opener.open());
    EXPECT_EQ(*opener.count, 4);
    std::ofstream(temp / "in" / "c.zip", std::ios::binary | std::ios::app) << "x";
    report::writeReport(jobFor(temp / "in", temp / "out"), opener.open());
    EXPECT_EQ(*opener.count, 5);
    // Other lists for the checks make every summary again.
    report::ReportJob otherLists = jobFor(temp / "in", temp / "out");
    otherLists.rules = "outras";
    report::writeReport(otherLists, opener.open());
    EXPECT_EQ(*opener.count, 8);
    // A damaged summary is made again.
    writeBytes(temp / "out" / "b" / report::kSummaryFileName, "{");
    report::writeReport(otherLists, opener.open());
    EXPECT_EQ(*opener.count, 9);
}

TEST(Ranking, ARepeatedFindingIsOneWithItsRuns) {
    TempDir temp;
    fs::create_directories(temp / "in");
    archiveOf(benignOverlayInFiveRuns(), temp / "in" / "a.zip");
    report::summariseArchives(jobFor(temp / "in", temp / "out"), report::openZipArchive);
    const report::ArchiveSummary summary =
        report::decodeSummary(readAll(temp / "out" / "a" / report::kSummaryFileName));
    std::vector<const report::Finding*> overlays;
    for (const report::Finding& finding : summary.findings) {
        if (finding.rule == "janela-sobreposta")
            overlays.push_back(&finding);
    }
    ASSERT_EQ(overlays.size(), 1U);
    EXPECT_EQ(overlays[0]->runs, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(overlays[0]->subject, "jogo.exe|JogoX");
}

TEST(Ranking, StrongEvidenceOutranksABenignOverlaySeenInEveryRun) {
    TempDir temp;
    fs::create_directories(temp / "in");
    archiveOf(benignOverlayInFiveRuns(), temp / "in" / "a-sobreposta.zip");
    archiveOf(frozenEncoder(), temp / "in" / "b-congelada.zip");
    archiveOf(suspendedFor25Minutes(), temp / "in" / "c-suspensa.zip");
    archiveOf(cleanMatch(), temp / "in" / "d-limpa.zip");
    report::ReportJob job = jobFor(temp / "in", temp / "out");
    job.jsonLines = temp / "out" / "constatacoes.jsonl";
    report::writeReport(job, report::openZipArchive);
    const std::string index = readAll(temp / "out" / "index.html");
    const auto at = [&index](const char* name) { return index.find(std::string(name) + ".zip</bdi></a>"); };
    ASSERT_NE(at("a-sobreposta"), std::string::npos) << index;
    EXPECT_LT(at("b-congelada"), at("a-sobreposta"));
    EXPECT_LT(at("c-suspensa"), at("a-sobreposta"));
    EXPECT_LT(at("a-sobreposta"), at("d-limpa"));
    // The JSON lines follow the index.
    const std::string lines = readAll(*job.jsonLines);
    EXPECT_LT(lines.find("b-congelada"), lines.find("a-sobreposta"));
    EXPECT_LT(lines.find("c-suspensa"), lines.find("a-sobreposta"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4);
}

TEST(Ranking, AFindingCommonInTheLeagueWeighsLess) {
    const report::Finding overlay{report::Severity::Serious, "janela-sobreposta", "Janela", {}, {0}, "x.exe|C"};
    const report::Finding frozen{report::Severity::Serious, "captura-identica", "Captura", {}, {1}, ""};
    report::LeagueCounts alone;
    alone.add({overlay});
    report::LeagueCounts league;
    for (int i = 0; i < 10; ++i)
        league.add({overlay});
    EXPECT_DOUBLE_EQ(report::findingWeight(overlay, alone), 4.0);
    EXPECT_LT(report::findingWeight(overlay, league), 1.0);
    EXPECT_DOUBLE_EQ(report::findingWeight(frozen, league), 10.0);
    // An event of one match is as strong however many matches show one.
    report::LeagueCounts frozenLeague;
    for (int i = 0; i < 10; ++i)
        frozenLeague.add({frozen});
    EXPECT_DOUBLE_EQ(report::findingWeight(frozen, frozenLeague), 10.0);
    // Fifty windows of one rule weigh less than twice the heaviest.
    std::vector<report::Finding> many(50, overlay);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i].subject = "p" + std::to_string(i);
    EXPECT_LT(report::scoreMatch(many, alone).value, 8.0);
    EXPECT_EQ(report::scoreMatch(many, alone).serious, 50U);
}

// An archive in memory: the log of a three-minute match whose one run left no files.
class LogOnlyArchive final : public report::EvidenceArchive {
public:
    LogOnlyArchive() {
        m_log = "[Inicio de partida] [01/03/26 21:00:00]\n\r\r\n"
                "[01/03/26 21:02:00] Adicionando informa\xE7\xF5"
                "es de partida \n\r\r\n"
                "\r\n[Partida finalizada] [01/03/26 21:03:00]\r\n";
        m_entries.push_back({"Log.log", m_log.size(), secondsSince2000({2026, 3, 1, 21, 3, 0})});
    }
    const std::vector<report::ArchiveEntry>& entries() const override { return m_entries; }
    void read(std::size_t, const report::ChunkSink& sink) override {
        sink({reinterpret_cast<const unsigned char*>(m_log.data()), m_log.size()});
    }

private:
    std::string m_log;
    std::vector<report::ArchiveEntry> m_entries;
};

TEST(JsonLines, AreTheFindingsOfEveryMatchByteForByte) {
    TempDir temp;
    fs::create_directories(temp / "in");
    writeBytes(temp / "in" / "a.zip", "abc");
    writeBytes(temp / "in" / "b.zip", "não é um zip");
    report::ReportJob job = jobFor(temp / "in", temp / "out");
    job.jsonLines = temp / "linhas.jsonl";
    report::writeReport(job, [](const fs::path& path) -> std::unique_ptr<report::EvidenceArchive> {
        if (path.filename() == "b.zip")
            throw std::runtime_error("Não é um arquivo zip.");
        return std::make_unique<LogOnlyArchive>();
    });
    EXPECT_EQ(readAll(temp / "linhas.jsonl"),
              "{\"arquivo\":\"b.zip\",\"sha256\":\"612cc89275d6cdfc06bb3fc623a64938eb00f9548e96266780dd73e16938b23b\","
              "\"pasta\":\"b\",\"erro\":\"Não é um arquivo zip.\",\"pontuacao\":0.0,\"graves\":0,\"atencao\":0,"
              "\"notas\":0,\"constatacoes\":[]}\n"
              "{\"arquivo\":\"a.zip\",\"sha256\":\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\","
              "\"pasta\":\"a\",\"erro\":\"\",\"pontuacao\":5.0,\"graves\":1,\"atencao\":0,\"notas\":0,"
              "\"constatacoes\":[{\"regra\":\"arquivos-ausentes\",\"nivel\":3,\"titulo\":\"Arquivos ausentes de uma "
              "execução\",\"detalhes\":[\"lista de janelas\",\"lista de processos\",\"captura de tela\"],"
              "\"execucoes\":[0],\"assunto\":\"\"}]}\n");
}

TEST(Modes, AReportFromSummariesMadeApartIsTheReportMadeAtOnce) {
    TempDir temp;
    fs::create_directories(temp / "in1");
    fs::create_directories(temp / "in2");
    archiveOf(frozenEncoder(), temp / "in1" / "a.zip");
    archiveOf(cleanMatch(), temp / "in2" / "b.zip");
    archiveOf(suspendedFor25Minutes(), temp / "in2" / "c.zip");
    // Two jobs, as two machines of a batch would run them.
    report::summariseArchives(jobFor(temp / "in1", temp / "resumos1"), report::openZipArchive);
    report::summariseArchives(jobFor(temp / "in2", temp / "resumos2"), report::openZipArchive);
    report::ReportJob fromSummaries;
    fromSummaries.output = temp / "out";
    fromSummaries.jsonLines = temp / "de-resumos.jsonl";
    const report::ReportOutcome outcome =
        report::reportFromSummaries({temp / "resumos1", temp / "resumos2"}, fromSummaries);
    EXPECT_EQ(outcome.read, 3U);
    EXPECT_TRUE(fs::exists(temp / "out" / "a" / "scr-0001.jpg"));

    fs::create_directories(temp / "tudo");
    for (const char* name : {"in1/a.zip", "in2/b.zip", "in2/c.zip"})
        fs::copy_file(temp / name, temp / "tudo" / fs::path(name).filename());
    report::ReportJob atOnce = jobFor(temp / "tudo", temp / "direto");
    atOnce.jsonLines = temp / "direto.jsonl";
    report::writeReport(atOnce, report::openZipArchive);
    EXPECT_EQ(readAll(temp / "out" / "index.html"), readAll(temp / "direto" / "index.html"));
    EXPECT_EQ(readAll(temp / "out" / "a" / "index.html"), readAll(temp / "direto" / "a" / "index.html"));
    EXPECT_NE(readAll(temp / "de-resumos.jsonl"), "");

    EXPECT_THROW(report::reportFromSummaries({temp / "in1"}, fromSummaries), std::invalid_argument);
    // A copy the summary names and its folder lacks.
    fs::remove(temp / "resumos1" / "a" / "scr-0001.jpg");
    fromSummaries.output = temp / "out2";
    EXPECT_THROW(report::reportFromSummaries({temp / "resumos1"}, fromSummaries), std::runtime_error);
    writeBytes(temp / "resumos1" / "a" / report::kSummaryFileName, "[]");
    EXPECT_THROW(report::reportFromSummaries({temp / "resumos1"}, fromSummaries), report::SummaryError);
}

} // namespace
