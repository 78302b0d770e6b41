#pragma once

#include "report/summary.h"

#include <filesystem>
#include <optional>
#include <string>

namespace report {

// The archive's name, size and time of last change; empty when the file system cannot tell them.
std::optional<ArchiveKey> archiveKeyOf(const std::filesystem::path& archive);

// The SHA-256 of the archive's bytes as 64 lower-case hexadecimal digits;
// empty when the file cannot be read.
std::string archiveSha256(const std::filesystem::path& archive);

// What the per-match checks were given (the watch list's and the known
// programs' texts), as 64 hexadecimal digits: a summary made with other lists
// is made again.
std::string rulesDigest(std::string_view watchList, std::string_view knownSoftware);

} // namespace report
