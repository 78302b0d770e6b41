#include "qt_service/http_exchange.h"

#include "qt_runtime/background_thread.h"
#include "qt_service/transport_failure.h"
#include "service/form_body.h"
#include "service/protocol.h"

#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

namespace {

QString decodeBody(const QByteArray& body, const QString& contentType) {
    // The charset the answer names, UTF-8 when it names none or one we do not know.
    QString charset;
    for (const QString& parameter : contentType.split(QLatin1Char(';'))) {
        const QString trimmed = parameter.trimmed();
        if (trimmed.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            charset = trimmed.mid(8).remove(QLatin1Char('"')).trimmed();
    }
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

bool isTransportError(QNetworkReply::NetworkError error) {
    // Codes below 200 are connection and proxy failures, 300..399 protocol failures;
    // the others carry an HTTP status that the caller judges.
    const int code = static_cast<int>(error);
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

} // namespace

HttpExchange::HttpExchange(ServiceSettings service)
    : m_service(std::move(service)), m_network(std::make_unique<QNetworkAccessManager>()) {}

HttpExchange::~HttpExchange() = default;

QNetworkRequest HttpExchange::request(const QString& url) const {
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(m_service.sslConfiguration());
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(protocol::kUserAgent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // HTTP/1.1, so that a failing status reads "HTTP/1.1 503 Service Unavailable" wherever it comes from.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(kTimeoutMs);
    return request;
}

HttpOutcome HttpExchange::get(const QString& url) {
    const QNetworkRequest get = request(url);
    return run([&](QNetworkAccessManager& network) { return network.get(get); });
}

HttpOutcome HttpExchange::postForm(const QString& url, const std::vector<std::pair<std::string, std::string>>& fields,
                                   const SendProgress& progress) {
    QNetworkRequest post = request(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = QByteArray::fromStdString(formUrlEncode(fields));
    return run([&](QNetworkAccessManager& network) { return network.post(post, body); }, progress);
}

HttpOutcome HttpExchange::postFile(const QString& url, const QString& fileField, const QString& filePath,
                                   const QString& fileName,
                                   const std::vector<std::pair<std::string, std::string>>& fields,
                                   const SendProgress& progress) {
    QHttpMultiPart parts(QHttpMultiPart::FormDataType);
    // A child of the parts, which read it piece by piece as the body goes out.
    auto* file = new QFile(filePath, &parts);
    if (!file->open(QIODevice::ReadOnly)) {
        HttpOutcome outcome;
        outcome.failure =
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(filePath, file->errorString());
        return outcome;
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(fileField, fileName));
    filePart.setBodyDevice(file);
    parts.append(filePart);
    for (const auto& [name, value] : fields) {
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"%1\"").arg(QString::fromStdString(name)));
        field.setBody(QByteArray::fromStdString(value));
        parts.append(field);
    }
    const QNetworkRequest post = request(url);
    return run([&](QNetworkAccessManager& network) { return network.post(post, &parts); }, progress);
}

HttpOutcome HttpExchange::run(const std::function<QNetworkReply*(QNetworkAccessManager&)>& send,
                              const SendProgress& progress) {
    // No connection of an earlier exchange is reused: a request Qt wrote on one that the service
    // had just closed would be sent again without a new handshake to stop it.
    m_network->clearConnectionCache();
    const std::unique_ptr<QNetworkReply> reply(send(*m_network));
    if (progress) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [&progress](qint64 sent, qint64 total) { progress(total, sent); });
    }
    TransportEnd end;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [&](const QList<QSslError>& errors) {
        end.sslErrors = errors;
        end.peerSelfSigned = reply->sslConfiguration().peerCertificate().isSelfSigned();
    });
    // Qt's HTTP layer sends a request again, up to three times and POSTs included, when its
    // connection ends before the answer. Each request goes on the wire once: it starts on a
    // connection of its own, so a second secure connection for it, or one after it was sent,
    // can only be such a resend, and is refused while Qt waits on this handler, before
    // anything is written on it. A redirect is a request of its own.
    int connections = 0;
    bool sent = false;
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), [&sent] { sent = true; });
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&] {
        connections = 0;
        sent = false;
    });
    QObject::connect(reply.get(), &QNetworkReply::encrypted, reply.get(), [&] {
        if (++connections > 1 || sent) {
            end.resendRefused = true;
            reply->abort();
        }
    });
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxAnswerBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A program that is ending does not wait out the service.
    QTimer shutdownWatch;
    QObject::connect(&shutdownWatch, &QTimer::timeout, &loop, [&] {
        if (shutdownRequested())
            reply->abort();
    });
    shutdownWatch.start(100);
    if (!reply->isFinished())
        loop.exec();

    HttpOutcome outcome;
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        outcome.failure = QStringLiteral("A resposta de %1 é grande demais.").arg(reply->url().host());
        return outcome;
    }
    if (end.resendRefused || isTransportError(reply->error()) || outcome.status == 0) {
        end.error = reply->error();
        end.detail = reply->errorString();
        // A transfer time-out ends the reply as cancelled; only shutting down cancels it otherwise.
        end.timedOut = end.error == QNetworkReply::OperationCanceledError && !shutdownRequested();
        outcome.failure = transportFailure(reply->url().host(), end);
        return outcome;
    }
    if (outcome.status >= 500) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        outcome.failure = QStringLiteral("HTTP/1.1 %1 %2").arg(outcome.status).arg(reason);
        return outcome;
    }
    outcome.text = decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
    return outcome;
}
