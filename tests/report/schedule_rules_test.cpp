// The schedule as innocent players leave it: a start dialog answered late, a finish pressed while the last run
// still records, a session resumed after a power cut. Each is judged at the level it deserves, and every message
// quotes the limit that applies. Real archives, as findings_test.cpp makes them.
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

using report::Severity;

struct Expected {
    Severity severity;
    std::string title;
    std::optional<std::size_t> run;  // counted from 1, as the page shows them
    std::vector<std::string> quotes; // texts the details hold
};

struct ScheduleCase {
    const char* name;
    std::function<void(SessionSpec&)> change;
    std::vector<Expected> expected;
};

std::vector<report::Finding> findingsOf(const SessionSpec& spec) {
    TempDir temp;
    writeSessionFolder(spec, temp / "AbCdEfGhIj");
    zipSessionFolder(temp / "AbCdEfGhIj", temp / "partida.zip");
    std::filesystem::create_directories(temp / "pagina");
    const auto archive = report::openZipArchive(temp / "partida.zip");
    const report::MatchEvidence evidence = report::readMatch(*archive, temp / "pagina", "partida.zip");
    return report::findAll({evidence, report::WatchList::parse("")});
}

std::string joined(const std::vector<std::string>& details) {
    std::string text;
    for (const std::string& detail : details)
        text += detail + "\n";
    return text;
}

void PrintTo(const ScheduleCase& c, std::ostream* out) {
    *out << c.name;
}

class ScheduleRules : public testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleRules, JudgeTheScheduleAtItsLevel) {
    SessionSpec spec = cleanMatch();
    GetParam().change(spec);
    const std::vector<report::Finding> found = findingsOf(spec);
    const std::vector<Expected>& expected = GetParam().expected;
    ASSERT_EQ(found.size(), expected.size()) << (found.empty() ? "" : found.front().title);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(found[i].title);
        EXPECT_EQ(found[i].severity, expected[i].severity);
        EXPECT_EQ(found[i].title, expected[i].title);
        EXPECT_EQ(found[i].runs.empty() ? std::nullopt : std::optional<std::size_t>(found[i].runs.front() + 1),
                  expected[i].run);
        const std::string details = joined(found[i].details);
        for (const std::string& quote : expected[i].quotes)
            EXPECT_NE(details.find(quote), std::string::npos) << quote << " not in " << details;
    }
}

const std::string kFirstLate = "Primeira execução mais tarde que 180 s após o início";
const std::string kGap = "Intervalo sem execuções maior que o do cliente";
const std::string kResumedGap = "Intervalo sem execuções explicado por uma sessão interrompida e retomada";
const std::string kFinishInRun = "Partida finalizada durante a última execução";
const std::string kClipCut = "Vídeo incompleto: a partida foi finalizada durante a gravação";
const std::string kMissing = "Arquivos ausentes de uma execução";

// The start of an MP4 whose encoder was still writing: no movie header yet.
std::string clipBeingWritten() {
    return samples::box("ftyp", "isom\0\0\0\0isomiso2avc1mp41") + samples::box("mdat", std::string(64, '\x55'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleRules,
    testing::Values(
        // The log dates the start before the dialog; the client counts 180 s from its answer.
        ScheduleCase{"firstRunAfterADialogAnsweredIn6Seconds",
                     [](SessionSpec& s) { s.runs[0].tick = 186; },
                     {{Severity::Note, kFirstLate, 1, {"(186 s)", "180 s", "pelo menos 6 s"}}}},
        ScheduleCase{"firstRunAfterADialogLeftOpenForMinutes",
                     [](SessionSpec& s) { s.runs[0].tick = 530; },
                     {{Severity::Warning, kFirstLate, 1, {"(530 s)", "180 s", "300 s"}}}},
        ScheduleCase{"firstRunWithinTheClientsInterval", [](SessionSpec& s) { s.runs[0].tick = 184; }, {}},
        // Runs as few as the dialog and the intervals allow: the first at 400 s, then every 650 s.
        ScheduleCase{"fewestRunsAllowForTheDialog",
                     [](SessionSpec& s) {
                         s.runs = {runAt(400), runAt(1050)};
                         s.finish = 1700;
                     },
                     {{Severity::Note, kFirstLate, 1, {"(400 s)"}}}},
        ScheduleCase{"gapAfterTheFirstRunQuotesItsLimit",
                     [](SessionSpec& s) { s.runs[2].tick = 1300; },
                     {{Severity::Serious, kGap, 3, {"(760 s; o cliente espera no máximo 660 s)"}}}},
        ScheduleCase{"finishWhileTheLastClipIsRecorded",
                     [](SessionSpec& s) {
                         s.runs[2].clip.reset();
                         s.finish = 1026;
                     },
                     {{Severity::Note, kFinishInRun, 3, {"vídeo", "6 s depois", "25 s"}}}},
        ScheduleCase{"finishBeforeTheLastScreenshot",
                     [](SessionSpec& s) {
                         s.runs[2].clip.reset();
                         s.runs[2].writeScreenshot = false;
                         s.finish = 1021;
                     },
                     {{Severity::Note, kFinishInRun, 3, {"captura de tela", "vídeo"}}}},
        ScheduleCase{"finishWithTheLastClipHalfWritten",
                     [](SessionSpec& s) {
                         s.runs[2].clip = clipBeingWritten();
                         s.finish = 1030;
                     },
                     {{Severity::Note, kClipCut, 3, {"10 s depois", "25 s"}}}},
        ScheduleCase{"clipMissingLongBeforeTheFinish",
                     [](SessionSpec& s) { s.runs[2].clip.reset(); },
                     {{Severity::Serious, kMissing, 3, {"vídeo"}}}},
        ScheduleCase{"listsMissingAtTheFinish",
                     [](SessionSpec& s) {
                         s.runs[2].clip.reset();
                         s.runs[2].writeLists = false;
                         s.finish = 1022;
                     },
                     {{Severity::Serious, kMissing, 3, {"lista de janelas"}}}},
        ScheduleCase{"clipOfAnEarlierRunMissingAtTheFinish",
                     [](SessionSpec& s) {
                         s.runs[1].clip.reset();
                         s.finish = 1026;
                     },
                     {{Severity::Serious, kMissing, 2, {"vídeo"}}}},
        // Interrupted 15 s after the second run (the client's record), resumed 8 min later, runs again 7 min on.
        ScheduleCase{
            "gapOfAPowerCutAndAResumedSession",
            [](SessionSpec& s) {
                s.extraLogEntries.push_back(log_entries::sessionResumed("[01/03/26 21:09:15]", "[01/03/26 21:18:00]"));
                s.runs[2].tick = 1500;
                s.finish = 1800;
            },
            {{Severity::Warning, kResumedGap, 3, {"01/03/2026 21:09:15", "01/03/2026 21:18:00", "(960 s)", "660 s"}}}},
        ScheduleCase{"resumedSessionThatLeavesALongGapAfterIt",
                     [](SessionSpec& s) {
                         s.extraLogEntries.push_back(
                             log_entries::sessionResumed("[01/03/26 21:09:15]", "[01/03/26 21:09:30]"));
                         s.runs[2].tick = 1500;
                         s.finish = 1800;
                     },
                     {{Severity::Serious, kGap, 3, {"21:09:30", "930 s", "660 s"}},
                      {Severity::Warning, "Sessão retomada depois de interrompida", std::nullopt, {"21:09:15"}}}},
        ScheduleCase{"resumedSessionWithinAnInterval",
                     [](SessionSpec& s) {
                         s.extraLogEntries.push_back(
                             log_entries::sessionResumed("[01/03/26 21:01:00]", "[01/03/26 21:01:30]"));
                     },
                     {{Severity::Warning,
                       "Sessão retomada depois de interrompida",
                       std::nullopt,
                       {"[01/03/26 21:01:00]", "[01/03/26 21:01:30]"}}}}),
    [](const testing::TestParamInfo<ScheduleCase>& c) { return std::string(c.param.name); });

} // namespace
