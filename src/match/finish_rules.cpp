#include "match/finish_rules.h"

#include "platform/unicode.h"
#include "runtime/time_stamp.h"
#include "service/protocol.h"

#include <cmath>

namespace finish_rules {
namespace {

// Rounds to the nearest integer, halves to the even neighbour, whatever rounding mode is in force.
int roundHalfToEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        rounded = floor + 1.0;
    return static_cast<int>(rounded);
}

} // namespace

int zipProgressPosition(std::uint64_t uncompressedSize, std::uint64_t position) {
    if (uncompressedSize == 0)
        return 100;
    return roundHalfToEven(static_cast<double>(position) / static_cast<double>(uncompressedSize) * 100.0);
}

int uploadProgressPosition(std::int64_t contentLength, std::int64_t writeCount, int maximum) {
    if (contentLength <= 0)
        return 0;
    return roundHalfToEven(static_cast<double>(writeCount) / static_cast<double>(contentLength) * maximum);
}

std::string savedLogName(const platform::LocalTime& date, std::string_view letters) {
    return "LOG-" + formatLogFileDate(date) + "_" + std::string(letters) + ".log";
}

std::string answerReason(std::string_view answer) {
    std::u32string text = platform::utf8ToCodePoints(protocol::trimControls(answer));
    for (char32_t& c : text) {
        if (c < 32 || c == 127)
            c = U' ';
    }
    if (text.size() > kMaxReasonLength) {
        text.resize(kMaxReasonLength);
        text += U'…';
    }
    return platform::codePointsToUtf8(text);
}

} // namespace finish_rules
