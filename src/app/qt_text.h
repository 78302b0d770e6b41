#pragma once

#include <QString>

// Removes leading and trailing characters of code 32 or below (blanks, controls, line breaks).
QString trimControls(const QString& text);
