#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The one rule for the names of archive entries, which the writer gives and
// the reader checks: a relative path, parts separated by "/", that means the
// same file on Windows and elsewhere and cannot leave the folder it is
// extracted into. A directory's name ends in "/".
namespace archive {

// Why `name` cannot name an entry (a Portuguese phrase that completes
// "a entrada ... "), or nothing when it can.
std::optional<std::string> entryNameFault(std::string_view name);

// The entry name of the file at `relative` (a path relative to the folder
// being archived); throws ArchiveError when it breaks the rule.
std::string entryNameOf(const std::filesystem::path& relative);

// `name` as Windows compares names: upper and lower case as one, for the
// Latin, Greek and Cyrillic letters; the key that tells two names that would
// be one file there.
std::string foldedName(std::string_view name);

// `name` fit to be shown in a message: control characters and bytes that are
// not UTF-8 as \xNN, the rest as it is.
std::string printableName(std::string_view name);

} // namespace archive
