// Each finding from a real archive: a session folder written with the
// client's writers, zipped by its finish code, read through the archive room.
#include "report/findings.h"

#include "common/temp_dir.h"
#include "match/log_entries.h"
#include "report/match_reader.h"
#include "report/media_samples.h"
#include "report/session_folder.h"
#include "report/zip_evidence_archive.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Seen {
    std::string title;
    std::optional<std::size_t> run; // counted from 1, as the page shows them
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << seen.title << " @" << (seen.run ? std::to_string(*seen.run) : "-");
}

struct FindingCase {
    const char* name;
    std::function<void(SessionSpec&)> change;
    std::vector<Seen> expected;
    const char* watchList = "";
};

std::vector<Seen> findingsOf(const SessionSpec& spec, const char* watchList) {
    TempDir temp;
    writeSessionFolder(spec, temp / "AbCdEfGhIj");
    zipSessionFolder(temp / "AbCdEfGhIj", temp / "partida.zip");
    std::filesystem::create_directories(temp / "pagina");
    const auto archive = report::openZipArchive(temp / "partida.zip");
    const report::MatchEvidence evidence = report::readMatch(*archive, temp / "pagina", "partida.zip");
    const report::WatchList list = report::WatchList::parse(watchList);
    std::vector<Seen> seen;
    for (const report::Finding& finding : report::findAll({evidence, list}))
        seen.push_back({finding.title,
                        finding.runs.empty() ? std::nullopt : std::optional<std::size_t>(finding.runs.front() + 1)});
    return seen;
}

class Findings : public testing::TestWithParam<FindingCase> {};

TEST_P(Findings, AreWhatTheArchiveShows) {
    SessionSpec spec = cleanMatch();
    GetParam().change(spec);
    EXPECT_EQ(findingsOf(spec, GetParam().watchList), GetParam().expected);
}

const std::string kMissing = "Arquivos ausentes de uma execução";

// A second, untitled window, click-through and with one more flag (none when null).
void overlay(SessionRun& run, bool probes::EvidenceWindow::*flag) {
    probes::EvidenceWindow window = run.extended.windows[0];
    window.title.clear();
    window.clickThrough = true;
    if (flag)
        window.*flag = true;
    run.extended.windows.insert(run.extended.windows.begin(), window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Findings,
    testing::Values(
        FindingCase{"cleanMatch", [](SessionSpec&) {}, {}},
        FindingCase{"cleanMatchWithAWatchList", [](SessionSpec&) {}, {}, "cheat*\n# jogo.exe\n"},
        FindingCase{"watchedProcess",
                    [](SessionSpec& s) { s.runs[1].processes.push_back("CheatEngine-x86_64.exe"); },
                    {{"Nome da lista de vigilância", 2},
                     {"Processos iniciados durante a partida", 2},
                     {"Processos encerrados desde a execução anterior", 3}},
                    "cheatengine*\n"},
        FindingCase{"watchedTitle",
                    [](SessionSpec& s) {
                        s.runs[2].windows.push_back({"x.exe", "Painel do AIMBOT"});
                    },
                    {{"Nome da lista de vigilância", 3}},
                    "aimbot\n"},
        FindingCase{
            "processStartsAndIsGone",
            [](SessionSpec& s) { s.runs[1].processes.push_back("novo.exe"); },
            {{"Processos iniciados durante a partida", 2}, {"Processos encerrados desde a execução anterior", 3}}},
        FindingCase{"caseOfANameIsNoChange", [](SessionSpec& s) { s.runs[1].processes[1] = "JOGO.EXE"; }, {}},
        FindingCase{"gapBetweenRuns",
                    [](SessionSpec& s) { s.runs[2].tick = 1300; },
                    {{"Intervalo sem execuções maior que o do cliente", 3}}},
        FindingCase{"lateFirstRun",
                    [](SessionSpec& s) { s.runs[0].tick = 200; },
                    {{"Primeira execução mais tarde que 180 s após o início", 1}}},
        FindingCase{// From the time set back to the finish there is no run either.
                    "timeGoesBackwards",
                    [](SessionSpec& s) { s.runs[2].tick = 300; },
                    {{"Intervalo sem execuções maior que o do cliente", std::nullopt}, {"Horário que volta atrás", 3}}},
        FindingCase{"fewerRunsThanTheLength",
                    [](SessionSpec& s) {
                        s.runs.resize(1);
                        s.finish = 1500;
                    },
                    {{"Intervalo sem execuções maior que o do cliente", std::nullopt},
                     {"Menos execuções do que a duração da partida exige", std::nullopt}}},
        FindingCase{"resumedSession",
                    [](SessionSpec& s) {
                        s.extraLogEntries.push_back(
                            log_entries::sessionResumed("[01/03/26 21:01:00]", "[01/03/26 21:01:30]"));
                    },
                    {{"Sessão retomada depois de interrompida", std::nullopt}}},
        FindingCase{"missingScreenshot", [](SessionSpec& s) { s.runs[1].writeScreenshot = false; }, {{kMissing, 2}}},
        FindingCase{"screenshotLongAfterItsRun",
                    [](SessionSpec& s) { s.runs[1].screenshotDelay = 200; },
                    {{kMissing, 2}, {"Arquivos que nenhuma execução explica", std::nullopt}}},
        FindingCase{"missingLists", [](SessionSpec& s) { s.runs[0].writeLists = false; }, {{kMissing, 1}}},
        FindingCase{"missingClip", [](SessionSpec& s) { s.runs[1].clip.reset(); }, {{kMissing, 2}}},
        FindingCase{"runTheLogDoesNotHave",
                    [](SessionSpec& s) { s.runs.push_back(runAt(1300, false)); },
                    {{"Arquivos que nenhuma execução explica", std::nullopt}}},
        FindingCase{"repeatedScreenshot",
                    [](SessionSpec& s) {
                        s.runs[0].screenshot = samples::jpeg(1920, 1080, "same");
                        s.runs[2].screenshot = s.runs[0].screenshot;
                    },
                    {{"Captura de tela idêntica a uma anterior", 3}}},
        FindingCase{"screenshotSizeChanges",
                    [](SessionSpec& s) { s.runs[1].screenshot = samples::jpeg(1280, 720); },
                    {{"Captura de tela de tamanho diferente", 2}}},
        FindingCase{"unreadableClip", [](SessionSpec& s) { s.runs[1].clip = "not a movie"; }, {{"Vídeo ilegível", 2}}},
        FindingCase{"shortClip",
                    [](SessionSpec& s) { s.runs[2].clip = samples::mp4(2000, 1000); },
                    {{"Vídeo muito mais curto que 8 segundos", 3}}},
        FindingCase{"clipOfSevenSecondsIsFine", [](SessionSpec& s) { s.runs[2].clip = samples::mp4(7000, 1000); }, {}},
        FindingCase{
            "noLog", [](SessionSpec& s) { s.writeLog = false; }, {{"O arquivo não tem o Log.log", std::nullopt}}},
        FindingCase{"windowExcludedFromCapture",
                    [](SessionSpec& s) {
                        s.runs[1].extended.windows[0].displayAffinity = probes::DisplayAffinity::ExcludeFromCapture;
                    },
                    {{"Janela excluída da captura de tela", 2}}},
        FindingCase{
            "windowBlackInCaptures",
            [](SessionSpec& s) { s.runs[1].extended.windows[0].displayAffinity = probes::DisplayAffinity::Monitor; },
            {{"Janela que aparece preta nas capturas de tela", 2}}},
        FindingCase{"clickThroughTopmostWindow",
                    [](SessionSpec& s) { overlay(s.runs[2], &probes::EvidenceWindow::topmost); },
                    {{"Janela sobreposta transparente ao clique", 3}}},
        FindingCase{"clickThroughLayeredWindow",
                    [](SessionSpec& s) { overlay(s.runs[2], &probes::EvidenceWindow::layered); },
                    {{"Janela sobreposta transparente ao clique", 3}}},
        FindingCase{"clickThroughWindowWithoutWindowManager",
                    [](SessionSpec& s) {
                        overlay(s.runs[2], nullptr);
                        s.runs[2].extended.windows.front().overrideRedirect = true;
                    },
                    {{"Janela sobreposta transparente ao clique", 3}}},
        FindingCase{"topmostLayeredGameThatTakesClicksIsNoOverlay",
                    [](SessionSpec& s) {
                        s.runs[2].extended.windows[0].topmost = true;
                        s.runs[2].extended.windows[0].layered = true;
                    },
                    {}},
        FindingCase{"clickThroughAloneIsNoOverlay", [](SessionSpec& s) { overlay(s.runs[2], nullptr); }, {}},
        FindingCase{"processFromATemporaryFolder",
                    [](SessionSpec& s) {
                        s.runs[0].extended.processes->at(3).imagePath = R"(C:\Users\ana\AppData\Local\Temp\a.exe)";
                    },
                    {{"Processo executado de uma pasta temporária", 1}}},
        FindingCase{
            "systemNameInTheWrongFolder",
            [](SessionSpec& s) { s.runs[1].extended.processes->at(0).imagePath = R"(C:\Users\Public\svchost.exe)"; },
            {{"Nome de programa do sistema fora da pasta do sistema", 2}}},
        FindingCase{"imageChangesWithinTheMatch",
                    [](SessionSpec& s) { s.runs[2].extended.images[0].sha256 = std::string(64, 'b'); },
                    {{"Executável mudou durante a partida", 3}}},
        FindingCase{"unreadableExtendedEvidence",
                    [](SessionSpec& s) { s.runs[1].extendedBytes = "{}"; },
                    {{"Arquivo de evidências ilegível", 2}}},
        FindingCase{"logWithBytesOutsideWindows1252",
                    [](SessionSpec& s) { s.extraLogEntries.push_back("nota \xC2\x81\xC2\x9D"); },
                    {{"O Log.log tem bytes que não são texto Windows-1252", std::nullopt}}}),
    [](const testing::TestParamInfo<FindingCase>& c) { return std::string(c.param.name); });

} // namespace
