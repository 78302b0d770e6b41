// The main window's monitoring cycle: each tick of Timer1 starts one evidence
// run in the background, at most kEvidenceRunLimit counted runs per session.
#include "runtime/background_task.h"
#include "runtime/interaction.h"
#include "match/log_entries.h"
#include "app/principal.h"
#include "runtime/shared_random.h"
#include "runtime/time_stamp.h"
#include "match/evidence_run.h"
#include "match/match_rules.h"

#include <QTimer>

#include <utility>

void TFPrincipal::Timer1Timer() {
    if (m_context.EvidenceRunCount >= match_rules::kEvidenceRunLimit) {
        Timer1->stop();
        return;
    }
    Timer1->setInterval(shared_random::rangeDraw(match_rules::kTickIntervalLow, match_rules::kTickIntervalHigh));
    m_sessionLog.append(log_entries::monitoringTick(logTimeStampNow()));

    const EvidenceSettings settings{m_context.SessionFolder, m_context.RecordVideo, m_context.VideoFrameRate};
    Interaction& interaction = m_interaction;
    ++m_evidenceRunsUnderWay;
    runBackgroundTask(
        this, m_interaction,
        [settings, &interaction] {
            MonitoreComputer(settings, [&interaction](const std::string& message) {
                interaction.showMessage(QString::fromStdString(message));
            });
        },
        [this] {
            --m_evidenceRunsUnderWay;
            ++m_context.EvidenceRunCount;
            if (m_evidenceRunsUnderWay == 0 && m_finishAwaitingRuns)
                zipSession(*std::exchange(m_finishAwaitingRuns, std::nullopt));
        });
}
