#include "qt_match/upload.h"

#include "match/finish_rules.h"
#include "qt_runtime/main_thread.h"
#include "qt_service/http_exchange.h"
#include "service/protocol.h"

#include <utility>

namespace {

QString reasonOf(const HttpOutcome& outcome) {
    if (outcome.failed())
        return *outcome.failure;
    return QString::fromStdString(finish_rules::answerReason(outcome.text.toStdString()));
}

} // namespace

ProgressBarFeed::ProgressBarFeed(QObject* receiver, int maximum, std::function<void(int)> applyMaximum,
                                 std::function<void(int)> showPosition)
    : m_receiver(receiver), m_applyMaximum(std::move(applyMaximum)), m_showPosition(std::move(showPosition)),
      m_maximum(std::make_shared<std::atomic<int>>(maximum)) {}

// The receiver is checked on the main thread, where it would be destroyed.
void ProgressBarFeed::setMaximum(int maximum) {
    postToMainThread([receiver = m_receiver, apply = m_applyMaximum, shared = m_maximum, maximum] {
        if (!receiver)
            return;
        apply(maximum);
        *shared = maximum;
    });
}

void ProgressBarFeed::show(int position) {
    postToMainThread([receiver = m_receiver, showPosition = m_showPosition, position] {
        if (receiver)
            showPosition(position);
    });
}

void ProgressBarFeed::RESTClient1SendData(std::int64_t contentLength, std::int64_t writeCount) {
    // Qt closes every upload with a report of length 0; after the body's real length was told it
    // says nothing new, and the bar stays where the body's last bytes put it.
    if (contentLength > 0)
        m_lengthTold = true;
    else if (m_lengthTold)
        return;
    const int position = finish_rules::uploadProgressPosition(contentLength, writeCount, *m_maximum);
    if (position == std::exchange(m_shown, position))
        return; // nothing new to show
    show(position);
}

bool FazerUpload(const ServiceSettings& service, const UploadRequest& upload, QString& code, ProgressBarFeed& feed) {
    code.clear();
    // The bar runs to the length of the archive's name; every position is scaled to it.
    feed.setMaximum(static_cast<int>(upload.fileName.size()));
    HttpExchange exchange(service);
    const HttpOutcome outcome =
        exchange.postFile(service.url(upload.url), QStringLiteral("file"), upload.fileName, upload.fileName,
                          {{"usuario", upload.userNick}},
                          [&feed](qint64 length, qint64 sent) { feed.RESTClient1SendData(length, sent); });
    if (!outcome.failed() && protocol::isUploadAccepted(outcome.text.toStdString()))
        return true;
    code = reasonOf(outcome);
    return false;
}

bool ValidarPartida(const ServiceSettings& service, const UploadRequest& upload, QString& code, ProgressBarFeed& feed) {
    code.clear();
    HttpExchange exchange(service);
    const HttpOutcome outcome = exchange.postForm(
        service.url(upload.url),
        protocol::validationFields(upload.userKey, upload.matchId, upload.matchCreator, upload.fileName.toStdString()),
        [&feed](qint64 length, qint64 sent) { feed.RESTClient1SendData(length, sent); });
    if (!outcome.failed() && protocol::isValidationAccepted(outcome.text.toStdString()))
        return true;
    code = reasonOf(outcome);
    return false;
}
