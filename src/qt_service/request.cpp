#include "qt_service/request.h"

#include "qt_runtime/background_thread.h"
#include "qt_runtime/interaction.h"
#include "qt_runtime/main_thread.h"
#include "qt_service/http_exchange.h"

#include <QPointer>

RequestFailure::RequestFailure(const QString& message) : std::runtime_error(message.toStdString()) {}

std::future<int> GetStatusCodeAsync(const ServiceSettings& service, const QString& url) {
    // Each request on a worker of its own, with network objects of its own. The
    // future owns that worker: whoever reads it last also frees the answer and
    // any failure, so a failure never outlives its reader on another thread.
    return std::async(std::launch::async, [service, url] {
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
    startBackgroundThread([service, url, params = std::move(params), callback = std::move(callback), receiver] {
        QString result;
        std::optional<RequestError> error;
        try {
            HttpExchange exchange(service);
            const HttpOutcome outcome = exchange.postForm(url, usableFields(params));
            if (outcome.failed())
                error = RequestError{*outcome.failure};
            else
                result = outcome.text;
        } catch (const std::exception& failure) {
            // The callback is still owed its one call.
            error = RequestError{QString::fromStdString(failure.what())};
        }
        postToMainThread([callback, result, error, receiver] {
            if (receiver)
                callback(result, error);
        });
    });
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
