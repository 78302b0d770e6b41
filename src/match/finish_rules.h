#pragma once

#include "platform/local_time.h"

#include <cstdint>
#include <string>
#include <string_view>

// The rules of the match finish that need no window.
namespace finish_rules {

// The progress bar while an archive entry is compressed: the share of the entry
// read so far, in percent, halves rounded to even; 100 for an empty entry.
int zipProgressPosition(std::uint64_t uncompressedSize, std::uint64_t position);

// The progress bar while a request body is sent: the share sent, scaled to the
// bar's maximum, halves rounded to even; 0 when the length is not known.
int uploadProgressPosition(std::int64_t contentLength, std::int64_t writeCount, int maximum);

// "LOG-dd-mm-yy_<letters>.log": the name of the saved copy of the session log.
std::string savedLogName(const platform::LocalTime& date, std::string_view letters);

// The reason a refusing answer gives, fit for a message: trimmed of blanks and
// controls, control characters inside shown as blanks, cut to a readable length.
std::string answerReason(std::string_view answer);

inline constexpr std::size_t kMaxReasonLength = 200;

} // namespace finish_rules
