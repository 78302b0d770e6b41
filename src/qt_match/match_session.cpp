#include "qt_match/match_session.h"

#include "match/evidence_run.h"
#include "match/finish_rules.h"
#include "match/log_entries.h"
#include "match/session_archive.h"
#include "platform/local_time.h"
#include "platform/shell_files.h"
#include "platform/unicode.h"
#include "probes/evidence_contract.h"
#include "qt_match/upload.h"
#include "qt_runtime/background_task.h"
#include "qt_runtime/interaction.h"
#include "qt_runtime/main_thread.h"
#include "runtime/time_stamp.h"
#include "runtime/util.h"
#include "service/protocol.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + platform::kPathSeparator + name;
}

// Records are kept beside the session folders and archives, in the working directory.
constexpr const char* kWorkingFolder = ".";

bool folderExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(platform::pathFromUtf8(path), error);
}

// A zip that was being written when the program died leaves its temporary
// file beside the archive: "<archive>.XXXXXX".
void removeUnfinishedArchives(const std::string& archiveName) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kWorkingFolder, error)) {
        const std::string name = platform::pathToUtf8(entry.path().filename());
        if (name.size() == archiveName.size() + 7 && name.starts_with(archiveName + ".") &&
            entry.is_regular_file(error))
            std::filesystem::remove(entry.path(), error);
    }
}

} // namespace

MatchSession::MatchSession(Interaction& interaction, ServiceSettings service)
    : m_interaction(interaction), m_service(std::move(service)), m_store(kWorkingFolder) {}

MatchSession::~MatchSession() = default;

void MatchSession::appendToLog(std::string entry) {
    m_log.append(std::move(entry));
    if (m_recording)
        writeRecord();
}

void MatchSession::signedIn(const SignedInAccount& account) {
    m_context.UserLogin = account.login;
    m_context.UserId = account.id;
    m_context.UserNick = account.nick;
    m_context.UserKey = account.key;
    m_context.UserSteam = account.steam;
}

MatchSession::KeyCheck MatchSession::keyCheckSent(std::string matchType) {
    ++m_keyChecksUnderWay;
    return {++m_latestKeyCheck, std::move(matchType)};
}

bool MatchSession::keyCheckAnswered(const KeyCheck& check) {
    --m_keyChecksUnderWay;
    return mayLoad(check);
}

// Answers can arrive in any order: only the latest check stands for the key the player means, and a started
// match is the one its evidence, record and validation belong to.
bool MatchSession::mayLoad(const KeyCheck& check) const {
    return !m_started && check.number == m_latestKeyCheck;
}

void MatchSession::matchLoaded(const KeyCheck& check, const LoadedMatch& match, const std::string& game,
                               const std::string& timeStamp) {
    if (!mayLoad(check))
        return;
    m_context.MatchType = check.matchType;
    m_context.MatchId = match.id;
    m_context.MatchCreator = match.creator;
    m_context.matchName = match.name;
    m_context.game = game;
    m_log.append(log_entries::matchLoaded(match.name, timeStamp));
    m_log.append(log_entries::gameSelected(game));
}

void MatchSession::start(const match_rules::GameSettings& settings) {
    m_log.append(log_entries::matchStart(logTimeStampNow()));
    m_context.GameConfigFolder = settings.configFolder;
    m_context.RecordVideo = settings.recordVideo;
    m_context.VideoFrameRate = settings.videoFrameRate;
    m_started = true;
    m_recording = true;
    m_context.startedAt = platform::localTimeNow();

    m_context.SessionFolder = RandomLetters(10);
    platform::createHiddenFolder(m_context.SessionFolder);
    if (const auto source = match_rules::configCopySource(m_context.GameConfigFolder))
        CopyFolder(*source, m_context.SessionFolder);
    writeRecord();
}

bool MatchSession::evidenceRunsLeft() const {
    return m_context.EvidenceRunCount < match_rules::kEvidenceRunLimit;
}

void MatchSession::runEvidence() {
    appendToLog(log_entries::monitoringTick(logTimeStampNow()));
    const EvidenceSettings settings{m_context.SessionFolder, m_context.RecordVideo, m_context.VideoFrameRate};
    Interaction& interaction = m_interaction;
    ++m_evidenceRunsUnderWay;
    runBackgroundTask(
        this, m_interaction,
        [settings, seenImages = m_seenImages, &interaction] {
            MonitoreComputer(settings, *seenImages, [&interaction](const std::string& message) {
                interaction.showMessage(QString::fromStdString(message));
            });
        },
        [this] {
            --m_evidenceRunsUnderWay;
            ++m_context.EvidenceRunCount;
            writeRecord();
            if (m_evidenceRunsUnderWay == 0 && std::exchange(m_zipAwaitingRuns, false))
                zipSession();
        });
}

bool MatchSession::finishUnderWay() const {
    if (m_context.stage == SessionStage::ArchiveMade)
        return QFile::exists(QString::fromStdString(m_context.archiveName));
    return m_context.stage == SessionStage::Uploaded || m_context.stage == SessionStage::Validated;
}

void MatchSession::prepareFinish() {
    const std::string archiveName = RandomLetters(10) + ".zip";
    // A finish tried again after a failure does not log the finish twice.
    if (!m_context.finishLogged) {
        m_log.append(log_entries::matchFinish(logTimeStampNow()));
        m_context.finishLogged = true;
    }
    m_log.saveToFile(inFolder(m_context.SessionFolder, std::string(evidence_contract::kLogFileName)));
    // A match keeps one saved copy of its log: a finish prepared again (after a failed zip, or in a resumed
    // match) writes the longer log over the copy made before.
    const std::string savedLogName = m_context.savedLogName.empty()
                                         ? finish_rules::savedLogName(platform::localTimeNow(), RandomLetters(3))
                                         : m_context.savedLogName;
    m_log.saveToFile(inFolder("logs", savedLogName));
    m_context.archiveName = archiveName;
    m_context.savedLogName = savedLogName;
    m_context.stage = SessionStage::FinishPrepared;
    writeRecord();

    // A run still under way writes into the session folder: the archive waits for the last one to end.
    if (m_evidenceRunsUnderWay > 0) {
        m_zipAwaitingRuns = true;
        return;
    }
    zipSession();
}

void MatchSession::zipSession() {
    // The archive is built in the background, so the window and its menus stay usable.
    const std::string archive = QDir::current().filePath(QString::fromStdString(m_context.archiveName)).toStdString();
    const std::string folder = QDir::current().filePath(QString::fromStdString(m_context.SessionFolder)).toStdString();
    auto built = std::make_shared<bool>(false);
    QPointer<MatchSession> session(this);
    runBackgroundTask(
        this, m_interaction,
        [archive, folder, built, session] {
            removeUnfinishedWrites(folder);
            int shown = -1;
            zipFolder(archive, folder, [&shown, session](const std::string&, std::uint64_t size, std::uint64_t read) {
                const int position = finish_rules::zipProgressPosition(size, read);
                if (position == std::exchange(shown, position))
                    return; // nothing new to show
                postToMainThread([session, position] {
                    // The call goes through the very pointer that was tested.
                    if (MatchSession* target = session.data())
                        Q_EMIT target->zipProgress(position);
                });
            });
            *built = true;
        },
        [this, built] {
            if (*built) {
                m_context.stage = SessionStage::ArchiveMade;
                writeRecord();
            }
            Q_EMIT zipEnded(*built);
            if (*built)
                sendFinish();
        });
}

void MatchSession::continueFinish() {
    if (m_context.stage == SessionStage::Validated) {
        Q_EMIT validated();
        return;
    }
    sendFinish();
}

QString MatchSession::ObterUrlPartida() const {
    return QString::fromLatin1(protocol::uploadPath(m_context.MatchType));
}

UploadRequest MatchSession::uploadRequest() const {
    return {QString::fromStdString(m_context.archiveName),
            ObterUrlPartida(),
            m_context.UserNick,
            m_context.UserKey,
            m_context.MatchId,
            m_context.MatchCreator};
}

// The feed calls back on the main thread, and only while this session exists.
std::shared_ptr<ProgressBarFeed> MatchSession::progressFeed() {
    return std::make_shared<ProgressBarFeed>(
        this, m_progressMaximum,
        [this](int maximum) {
            m_progressMaximum = maximum;
            Q_EMIT uploadProgressMaximum(maximum);
        },
        [this](int position) { Q_EMIT uploadProgress(position); });
}

void MatchSession::sendFinish() {
    Q_EMIT uploadStarted();
    if (m_context.stage == SessionStage::Uploaded) {
        validate();
        return;
    }
    exchangeWithService(&FazerUpload, SessionStage::Uploaded, [this] {
        Q_EMIT uploadAccepted();
        validate();
    });
}

void MatchSession::validate() {
    exchangeWithService(&ValidarPartida, SessionStage::Validated, [this] { Q_EMIT validated(); });
}

// The stage reached is on disk before the next step starts, so that a crash in between resumes after it.
void MatchSession::exchangeWithService(FinishExchange exchange, SessionStage reached, std::function<void()> next) {
    auto feed = progressFeed();
    auto code = std::make_shared<QString>();
    auto accepted = std::make_shared<bool>(false);
    runBackgroundTask(
        this, m_interaction,
        [exchange, service = m_service, upload = uploadRequest(), feed, code, accepted] {
            *accepted = exchange(service, upload, *code, *feed);
        },
        [this, reached, next = std::move(next), code, accepted] {
            if (!*accepted) {
                Q_EMIT finishFailed(m_context.stage == SessionStage::Uploaded, *code);
                return;
            }
            m_context.stage = reached;
            writeRecord();
            next();
        });
}

void MatchSession::cleanUp() {
    DeleteFolder(m_context.SessionFolder);
    const QString archive = QString::fromStdString(m_context.archiveName);
    if (QFile::exists(archive))
        QFile::remove(archive);
    m_recording = false;
    m_store.remove(m_context.SessionFolder);
}

std::string MatchSession::savedLogPath() const {
    return QDir::current()
        .absoluteFilePath(QStringLiteral("logs/") + QString::fromStdString(m_context.savedLogName))
        .toStdString();
}

// The match goes on when its record cannot be written: the evidence is on disk
// regardless. The player hears of it once.
void MatchSession::writeRecord() {
    try {
        m_context.logEntries = m_log.entries();
        m_context.savedAt = platform::localTimeNow();
        m_store.save(m_context);
    } catch (const std::exception& error) {
        if (!std::exchange(m_recordFailureShown, true))
            m_interaction.showMessage(QStringLiteral("Erro: ") + QString::fromStdString(error.what()));
    }
}

MatchSession::Leftovers MatchSession::leftoversFor(const std::string& email) {
    Leftovers leftovers;
    for (const SessionRecordStore::Found& found : m_store.findAll()) {
        if (!found.record) {
            leftovers.problems.push_back(
                QStringLiteral("O arquivo %1 não guarda uma partida que este programa possa "
                               "retomar: %2")
                    .arg(QString::fromStdString(found.fileName), QString::fromStdString(found.problem)) +
                setAside(found.fileName));
            continue;
        }
        const SessionRecord& record = *found.record;
        if (record.UserLogin != email)
            continue;
        // A validated match needs nothing of its folder any more, only the clean-up.
        if (record.stage != SessionStage::Validated && !folderExists(record.SessionFolder)) {
            leftovers.problems.push_back(
                QStringLiteral("A partida de %1 iniciada em %2 às %3 não pode ser retomada: a pasta da sessão \"%4\" "
                               "não existe mais.")
                    .arg(QString::fromStdString(record.game), QString::fromStdString(formatDate(record.startedAt)),
                         QString::fromStdString(formatTime(record.startedAt)),
                         QString::fromStdString(record.SessionFolder)) +
                setAside(found.fileName));
            continue;
        }
        leftovers.resumable.push_back(record);
    }
    return leftovers;
}

// The record is renamed, never deleted: it is there to be looked at.
QString MatchSession::setAside(const std::string& fileName) {
    try {
        const std::string aside = m_store.setAside(fileName, platform::localTimeNow());
        return QStringLiteral("\r\nO arquivo foi guardado como %1.").arg(QString::fromStdString(aside));
    } catch (const std::exception& error) {
        return QStringLiteral("\r\n") + QString::fromStdString(error.what());
    }
}

void MatchSession::resume(const SessionRecord& record) {
    // The earlier run's entries come first, then this run's, then when the match went on.
    SessionLog resumedLog;
    for (const std::string& entry : record.logEntries)
        resumedLog.append(entry);
    for (const std::string& entry : m_log.entries())
        resumedLog.append(entry);
    resumedLog.append(log_entries::sessionResumed(
        formatLogTimeStamp(record.savedAt, platform::userRegionalSeparators()), logTimeStampNow()));
    m_log = std::move(resumedLog);

    // This run's own values (the account's from its sign-in) stay; the match is the record's.
    static_cast<SessionRecord&>(m_context) = record;
    m_started = true;
    m_recording = true;
    // What the dead run was writing when it ended is no evidence, and must not reach the archive.
    removeUnfinishedWrites(m_context.SessionFolder);

    if (m_context.stage == SessionStage::ArchiveMade && !finishUnderWay())
        m_context.stage = SessionStage::FinishPrepared;
    if (m_context.stage == SessionStage::FinishPrepared) {
        // The archive is made again from the folder, which holds everything it would.
        removeUnfinishedArchives(m_context.archiveName);
        QFile::remove(QString::fromStdString(m_context.archiveName));
    }
    writeRecord();
    // The saved copy of a finished log gets the entries of this run too.
    if (m_context.stage != SessionStage::Monitoring && m_context.stage != SessionStage::FinishPrepared) {
        try {
            m_log.saveToFile(inFolder("logs", m_context.savedLogName));
        } catch (const std::exception& error) {
            m_interaction.showMessage(QStringLiteral("Erro: ") + QString::fromStdString(error.what()));
        }
    }
}
