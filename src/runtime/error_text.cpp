#include "runtime/error_text.h"

#include "platform/unicode.h"

std::string errorReportText(const std::string& message) {
    const std::u32string codePoints = platform::utf8ToCodePoints(message);
    if (!codePoints.empty() && codePoints.back() > U'.')
        return message + ".";
    return message;
}

// NOLINTNEXTLINE(misc-no-recursion): bounded by how deeply the exceptions are nested
std::string innermostMessage(const std::exception& error) {
    std::string message = error.what();
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        std::string innerMessage = innermostMessage(inner);
        if (!innerMessage.empty())
            message = std::move(innerMessage);
    } catch (...) {
    }
    return message;
}
