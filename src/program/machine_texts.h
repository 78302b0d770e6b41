#pragma once

#include <string>

// The machine's description in the program-start entry of the session log.

// The local IPv4 address twice, joined by " / " (just " / " without an address).
std::string ipText();

// The running system in one line, e.g. "Windows 10 (Version 22H2, OS Build 19045.3803, 64-bit Edition)".
std::string osText();

// Creates "logs" in the working directory when it is missing. Throws
// std::runtime_error with a Portuguese message when it cannot be created.
void createLogsFolder();
