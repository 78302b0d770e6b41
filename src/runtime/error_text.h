#pragma once

#include <exception>
#include <string>

// The text of the default error report: the message, with a full stop added
// unless its last character is one of the marks that end a sentence already
// (anything at or below ".", such as "!", ",", "." or a blank).
std::string errorReportText(const std::string& message);

// The message of the innermost nested exception that has one.
std::string innermostMessage(const std::exception& error);
