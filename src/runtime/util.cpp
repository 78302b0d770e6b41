#include "runtime/util.h"

#include "platform/shell_files.h"
#include "runtime/shared_random.h"

#include <string_view>

namespace {
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

std::string RandomLetters(int Count) {
    shared_random::reseed();
    std::string letters;
    do {
        letters += kAlphabet[shared_random::draw(static_cast<std::uint32_t>(kAlphabet.size()))];
    } while (static_cast<int>(letters.size()) < Count);
    return letters;
}

bool CopyFolder(const std::string& Source, const std::string& Destination) {
    return platform::shellCopy(Source, Destination);
}

void DeleteFolder(const std::string& Path) {
    platform::shellDelete(Path);
}
