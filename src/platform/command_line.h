#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into its words by the rules Windows programs apply
// (CommandLineToArgvW): words are separated by blanks and tabs; double quotes
// group blanks into a word and are removed; 2n backslashes before a double
// quote become n backslashes, 2n + 1 become n and a literal double quote;
// other backslashes are literal; a doubled quote inside a quoted part is a
// literal quote.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The opposite: one command line that splitCommandLine takes back into exactly
// `words`. A word with a blank, a tab or a double quote, or an empty one, is
// quoted; inside quotes, the backslashes before a quote or the closing quote
// are doubled and the quote itself escaped.
std::string joinCommandLine(const std::vector<std::string>& words);

} // namespace platform
