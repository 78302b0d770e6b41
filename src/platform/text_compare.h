#pragma once

#include <string_view>

namespace platform {

// Orders two UTF-8 texts as the user's sorted lists do: without regard to
// letter case, in the language's order. Negative, zero or positive; zero
// exactly when the texts differ at most in letter case.
// Windows: CompareStringW with the user's locale and NORM_IGNORECASE.
// Elsewhere: a fixed order that needs no installed locale: blanks and
// punctuation, then digits, then letters, where accented Latin letters sort
// with their base letter (á beside a, ç beside c, ß as ss) and come after it
// when the texts are otherwise equal.
int compareTextIgnoreCase(std::string_view a, std::string_view b);

} // namespace platform
