#pragma once

#include "qt_service/service_settings.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Told as a request body goes out: its whole length and the bytes sent so far.
using SendProgress = std::function<void(qint64 contentLength, qint64 writeCount)>;

// What one exchange with the service came to.
struct HttpOutcome {
    int status = 0;                 // the answer's status code; 0 when there was no answer
    QString text;                   // the answer's body, decoded by its charset (UTF-8 when it names none)
    std::optional<QString> failure; // why the exchange failed: no answer, TLS, time-out, or a status of 500 or more

    bool failed() const { return failure.has_value(); }
};

// One exchange at a time on the calling thread, with network objects of its
// own that live as long as this object. The calling thread waits, with every
// wait bounded: 30 s to connect, 30 s of silence at most. Each request goes on
// the wire at most once, on a connection of its own: nothing is sent again.
class HttpExchange {
public:
    explicit HttpExchange(ServiceSettings service);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    HttpOutcome get(const QString& url);
    HttpOutcome postForm(const QString& url, const std::vector<std::pair<std::string, std::string>>& fields,
                         const SendProgress& progress = {});
    // A multipart/form-data POST: the file at `filePath` as the part `fileField`
    // (application/octet-stream, named `fileName`), streamed from disk, then the form fields.
    HttpOutcome postFile(const QString& url, const QString& fileField, const QString& filePath, const QString& fileName,
                         const std::vector<std::pair<std::string, std::string>>& fields,
                         const SendProgress& progress = {});

    // The largest answer read; a larger one fails the exchange.
    static constexpr qint64 kMaxAnswerBytes = qint64{2} * 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

protected:
    QNetworkRequest request(const QString& url) const;
    HttpOutcome run(const std::function<QNetworkReply*(QNetworkAccessManager&)>& send,
                    const SendProgress& progress = {});

private:
    ServiceSettings m_service;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
