#pragma once

#include "archive/zip_writer.h"

#include <string>

// Zips every file of `folder` and its subfolders into `archivePath` (replacing
// an existing archive), in the order of their paths, each entry named by its
// path relative to the folder with "/" between the parts. Throws
// std::runtime_error with a Portuguese message when the folder cannot be read
// or the archive cannot be written; a failed archive is not left behind.
void zipFolder(const std::string& archivePath, const std::string& folder, const archive::ArchiveProgress& progress);

// Removes from `folder` itself (not its subfolders) the temporary files the
// client's own writes leave when the program dies in the middle of one, so
// that they never travel in the archive: "ev_" + 10 letters + ".json.tmp".
// Every other file stays, whatever its name; a file that cannot be removed
// stays too, and a folder that cannot be read is left alone.
void removeUnfinishedWrites(const std::string& folder);
