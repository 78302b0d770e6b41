#pragma once

#include "qt_service/service_settings.h"
#include "service/form_body.h"
#include "service/json_answer.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

class Interaction;
class QObject;

// A failed exchange, carried out of a background request to whoever reads its result.
class RequestFailure : public std::runtime_error {
public:
    explicit RequestFailure(const QString& message);
};

// The error handed to a POST's callback; absent when the request succeeded.
struct RequestError {
    QString message;
};

using PostCallback = std::function<void(const QString& result, const std::optional<RequestError>& error)>;

// GETs `url` on a worker thread; the future's value is the answer's status code.
// Reading it waits for the request and raises RequestFailure when it failed;
// dropping it unread waits for the request to end.
std::future<int> GetStatusCodeAsync(const ServiceSettings& service, const QString& url);

// POSTs the usable entries of `params` as a form on a worker thread, then calls
// `callback` exactly once on `context`'s thread (the main thread) with the
// answer's text, or with an empty text and the error. Nothing is called when
// `context` is gone by then.
void SendUrlFormPOSTAsync(const ServiceSettings& service, const QString& url, ParameterList params,
                          PostCallback callback, QObject* context);

// The answer as a JSON object, or nothing: an empty text silently, anything
// else that is not a JSON object after telling the user why.
std::unique_ptr<JsonAnswer> ParseJSONResponse(Interaction& interaction, const QString& text);
