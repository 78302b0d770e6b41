#include "service/request.h"

#include "app/interaction.h"
#include "service/http_exchange.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The request workers: one per request, each with its own network objects.
QThreadPool& requestPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool(qApp);
        created->setMaxThreadCount(16);
        return created;
    }();
    return *pool;
}

} // namespace

RequestFailure::RequestFailure(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

QFuture<int> GetStatusCodeAsync(const ServiceSettings& service, const QString& url) {
    return QtConcurrent::run(&requestPool(), [service, url] {
        HttpExchange exchange(service);
        const HttpOutcome outcome = exchange.get(url);
        if (outcome.failed())
            throw RequestFailure(*outcome.failure);
        return outcome.status;
    });
}

void SendUrlFormPOSTAsync(const ServiceSettings& service, const QString& url, ParameterList params,
                          PostCallback callback, QObject* context) {
    QPointer<QObject> receiver(context);
    // The future is not kept: the callback is the only way the outcome comes back.
    static_cast<void>(QtConcurrent::run(
        &requestPool(), [service, url, params = std::move(params), callback = std::move(callback), receiver] {
            QString result;
            std::optional<RequestError> error;
            {
                HttpExchange exchange(service);
                const HttpOutcome outcome = exchange.postForm(url, usableFields(params));
                if (outcome.failed())
                    error = RequestError{*outcome.failure};
                else
                    result = outcome.text;
            }
            if (receiver) {
                QMetaObject::invokeMethod(
                    receiver.data(), [callback, result, error] { callback(result, error); }, Qt::QueuedConnection);
            }
        }));
}

std::unique_ptr<JsonAnswer> ParseJSONResponse(Interaction& interaction, const QString& text) {
    if (text.isEmpty())
        return nullptr;
    auto answer = std::make_unique<JsonAnswer>(text.toStdString());
    switch (answer->outcome()) {
    case JsonAnswer::Outcome::Object:
        return answer;
    case JsonAnswer::Outcome::NotObject:
        interaction.showMessage(QStringLiteral("Erro ao parsear JSON: Resposta não é um objeto JSON"));
        return nullptr;
    case JsonAnswer::Outcome::Empty:
    case JsonAnswer::Outcome::NotJson:
        break;
    }
    interaction.showMessage(QStringLiteral("Erro ao parsear JSON: Resposta inválida"));
    return nullptr;
}
