#pragma once

#include "qt_service/service_settings.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Drives a progress bar from the thread that sends a request: the bar's
// maximum is readable there, and every position is handed to the main thread.
class ProgressBarFeed {
public:
    // On the main thread. `maximum` is the bar's maximum now; `applyMaximum` and
    // `showPosition` change the bar, on the main thread, while `receiver` exists.
    ProgressBarFeed(QObject* receiver, int maximum, std::function<void(int)> applyMaximum,
                    std::function<void(int)> showPosition);

    // Sets the bar's maximum on the main thread; positions computed before it
    // is in force are still scaled to the previous one.
    void setMaximum(int maximum);

    // The send-progress handler: the share of `contentLength` sent, scaled to
    // the bar's maximum; 0 when the length is not known before any was told.
    void RESTClient1SendData(std::int64_t contentLength, std::int64_t writeCount);

private:
    void show(int position);

    QPointer<QObject> m_receiver;
    std::function<void(int)> m_applyMaximum;
    std::function<void(int)> m_showPosition;
    // Shared with the steps queued to the main thread, which may run after this feed is gone.
    std::shared_ptr<std::atomic<int>> m_maximum;
    // The last position handed to the main thread; the bar has a few dozen
    // positions, the upload thousands of progress reports. Upload thread only.
    int m_shown = -1;
    bool m_lengthTold = false; // a report gave the body's length. Upload thread only.
};

// What the finish needs to send, fixed once the archive is made.
struct UploadRequest {
    QString fileName; // the archive, in the working directory
    QString url;      // the endpoint path after the base URL
    std::string userNick;
    std::string userKey;
    std::int32_t matchId = 0;
    std::string matchCreator;
};

// Uploads the archive; true when the service answers "uploadOK". `code` tells
// why not: the service's answer or the transport's failure. Never raises for a
// failed exchange. Runs on a background thread.
bool FazerUpload(const ServiceSettings& service, const UploadRequest& upload, QString& code, ProgressBarFeed& feed);

// Asks the service to validate the match; true when it answers "dadosOK".
bool ValidarPartida(const ServiceSettings& service, const UploadRequest& upload, QString& code, ProgressBarFeed& feed);
