#pragma once

#include <stdexcept>

namespace archive {

// Thrown for anything the archive room refuses or cannot do; what() is a
// Portuguese sentence naming the entry when there is one.
class ArchiveError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace archive
