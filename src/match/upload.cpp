#include "match/upload.h"

#include "runtime/main_thread.h"
#include "match/finish_rules.h"
#include "service/http_exchange.h"
#include "service/protocol.h"

#include <QProgressBar>

#include <algorithm>
#include <utility>

namespace {

QString reasonOf(const HttpOutcome& outcome) {
    if (outcome.failed())
        return *outcome.failure;
    return QString::fromStdString(finish_rules::answerReason(outcome.text.toStdString()));
}

} // namespace

ProgressBarFeed::ProgressBarFeed(QProgressBar* bar)
    : m_bar(bar), m_maximum(std::make_shared<std::atomic<int>>(bar->maximum())) {}

void ProgressBarFeed::setMaximum(int maximum) {
    postToMainThread([bar = m_bar, shared = m_maximum, maximum] {
        if (!bar)
            return;
        bar->setMaximum(maximum);
        *shared = maximum;
    });
}

// The bar is checked on the main thread, where it would be destroyed.
void ProgressBarFeed::show(int position) {
    postToMainThread([bar = m_bar, position] {
        if (bar)
            bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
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
