#pragma once

#include <string>

// Names and folders of a match session.

// `Count` letters of a..z and A..Z (at least one), freshly re-seeding the shared generator.
std::string RandomLetters(int Count);

// Silent copy of a file, folder or pattern ("folder/*.cfg": matching files only)
// into `Destination`, replacing existing files. True when all of it was copied.
bool CopyFolder(const std::string& Source, const std::string& Destination);

// Permanent, silent delete of a folder and everything in it; reports nothing.
void DeleteFolder(const std::string& Path);
