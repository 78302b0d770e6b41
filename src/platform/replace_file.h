#pragma once

#include <string>
#include <string_view>

namespace platform {

// What replaceFileAtomically appends to the target's path for the temporary file it writes first.
inline constexpr std::string_view kReplacementSuffix = ".tmp";

// Writes `bytes` to `pathUtf8` so that a crash at any moment leaves either the
// previous file whole or the new one whole: the bytes go to "<path>.tmp" beside
// it, are flushed to the disk, and that file is then renamed over `pathUtf8`.
// On failure the temporary file is removed and the previous file is untouched.
// Throws std::runtime_error with a Portuguese message naming the file when it
// cannot be written.
void replaceFileAtomically(const std::string& pathUtf8, std::string_view bytes);

} // namespace platform
