#pragma once

#include "account/sign_in.h"
#include "match/match_answer.h"
#include "match/match_rules.h"
#include "match/session_log.h"
#include "match/session_record.h"
#include "match/session_record_store.h"
#include "probes/image_hashes.h"
#include "qt_match/session_context.h"
#include "qt_match/upload.h"
#include "qt_service/service_settings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Interaction;

// One run of the program and the match it plays: the session log, the signed-in
// account, the loaded match and, from its start until its clean-up, the running
// match with its evidence runs and its finish (zip, upload, validation). While a
// match runs, every change is written through to its record on disk, so that a
// match whose program died can be resumed where it stood. Lives on the main
// thread; its slow steps run in the background and end in its signals.
class MatchSession : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchSession)
public:
    // Session folders, archives and records are kept in the working directory.
    MatchSession(Interaction& interaction, ServiceSettings service);
    ~MatchSession() override;

    const SessionLog& log() const { return m_log; }
    const SessionContext& context() const { return m_context; }
    SessionStage stage() const { return m_context.stage; }

    void appendToLog(std::string entry);
    void signedIn(const SignedInAccount& account);

    // A key sent for checking: which check of this run it is, and the match type its key gives.
    struct KeyCheck {
        int number = 0;
        std::string matchType;
    };
    KeyCheck keyCheckSent(std::string matchType);
    // The answer to `check` arrived. True when that answer may load its match: it answers the
    // latest check sent, and no match has started.
    bool keyCheckAnswered(const KeyCheck& check);
    int keyChecksUnderWay() const { return m_keyChecksUnderWay; }
    // The match of an answer that may load it, with the type of the key it answers; an answer that may
    // not (an earlier check's, or one after the start) changes nothing.
    void matchLoaded(const KeyCheck& check, const LoadedMatch& match, const std::string& game,
                     const std::string& timeStamp);

    // The match started: its hidden session folder made, the game's
    // configuration copied in, and its record written.
    bool started() const { return m_started; }
    void start(const match_rules::GameSettings& settings);

    // One evidence run in the background; false when the session has had its last one.
    bool evidenceRunsLeft() const;
    void runEvidence();
    int evidenceRunsUnderWay() const { return m_evidenceRunsUnderWay; }

    // True when "Finalizar partida" has an archive, or a step after it, to go on from.
    bool finishUnderWay() const;
    // Logs the finish and saves the log into the session folder and "logs";
    // then zips the folder, once no evidence run writes into it any more, and
    // sends the archive. Throws when the log cannot be saved: nothing was lost.
    void prepareFinish();
    // Goes on from where the finish stopped: sends the kept archive, only
    // validates, or ends at once when the service has validated the match.
    void continueFinish();
    // The session folder and the archive deleted, and the record with them.
    void cleanUp();
    // The endpoint the archive and the validation go to, after the base URL.
    QString ObterUrlPartida() const;
    // The saved copy of the log, in the working folder's "logs".
    std::string savedLogPath() const;

    // What the records left by earlier runs hold for `email`: the matches that can
    // be resumed, and a message for each record that cannot be and was set aside
    // (a session folder gone; a file that is no match record, for every account).
    struct Leftovers {
        std::vector<SessionRecord> resumable;
        std::vector<QString> problems;
    };
    Leftovers leftoversFor(const std::string& email);
    // Carries on with a match of an earlier run: its log before this run's
    // entries, an entry telling when it was interrupted and resumed.
    void resume(const SessionRecord& record);

Q_SIGNALS:
    void zipProgress(int position);
    void zipEnded(bool built);
    void uploadStarted();
    void uploadProgressMaximum(int maximum);
    void uploadProgress(int position);
    void uploadAccepted();
    // The upload or the validation failed; the archive stays for another try.
    void finishFailed(bool uploaded, const QString& reason);
    void validated();

private:
    bool mayLoad(const KeyCheck& check) const;
    void writeRecord();
    QString setAside(const std::string& fileName);
    UploadRequest uploadRequest() const;
    std::shared_ptr<ProgressBarFeed> progressFeed();
    void zipSession();
    void sendFinish();
    void validate();
    // FazerUpload or ValidarPartida, in the background.
    using FinishExchange = bool (*)(const ServiceSettings&, const UploadRequest&, QString&, ProgressBarFeed&);
    void exchangeWithService(FinishExchange exchange, SessionStage reached, std::function<void()> next);

    Interaction& m_interaction;
    ServiceSettings m_service;
    SessionRecordStore m_store;
    SessionLog m_log;
    // The running match is its record; the record's log and time of writing are filled in when it is written.
    SessionContext m_context;
    bool m_started = false;
    int m_latestKeyCheck = 0;
    int m_keyChecksUnderWay = 0;
    bool m_recording = false; // from the start until the clean-up
    int m_evidenceRunsUnderWay = 0;
    bool m_zipAwaitingRuns = false;
    // The images this match's evidence runs have hashed; a resumed match starts anew.
    std::shared_ptr<probes::SeenImages> m_seenImages = std::make_shared<probes::SeenImages>();
    bool m_recordFailureShown = false;
    // The progress bar's maximum as the upload last set it; a bar starts at 100.
    int m_progressMaximum = 100;
};
