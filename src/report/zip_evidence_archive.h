#pragma once

#include "report/evidence_archive.h"

#include <filesystem>
#include <memory>
#include <string>

namespace report {

// An archive read through the archive room's checked reader; throws
// std::runtime_error (archive::ArchiveError) when the archive is refused whole.
std::unique_ptr<EvidenceArchive> openZipArchive(const std::filesystem::path& path);
std::unique_ptr<EvidenceArchive> zipArchiveFromBytes(std::string bytes);

} // namespace report
