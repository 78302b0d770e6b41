#include "platform/text_compare.h"

#include "platform/unicode.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Base letters of U+00C0..U+017F; '1' marks a symbol, and upper-case letters
// stand for two-letter expansions: A = ae, T = th, S = ss, J = ij, O = oe.
constexpr std::string_view kLatin1Bases = "aaaaaaAceeeeiiiidnooooo1ouuuuyTSaaaaaaAceeeeiiiidnooooo1ouuuuyTy";
constexpr std::string_view kLatinExtendedABases = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiJJjjkkklllllllllln"
                                                  "nnnnnnnnooooooOOrrrrrrssssssssttttttuuuuuuuuuuuu"
                                                  "wwyyyzzzzzzs";
static_assert(kLatin1Bases.size() == 0x40 && kLatinExtendedABases.size() == 0x80);

constexpr std::uint32_t kPunctuation = 0x0100; // blanks, punctuation and symbols, by code point
constexpr std::uint32_t kDigits = 0x1000;
constexpr std::uint32_t kLetters = 0x2000;
constexpr std::uint32_t kOther = 0x10000; // everything else, by code point after simple case folding

struct SortKey {
    std::vector<std::uint32_t> primary;   // what is compared first: letters without accent or case
    std::vector<std::uint32_t> secondary; // then the accents: the lower-case character, 0 without accent
};

char32_t toLowerLatin(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    const bool evenIsUpper = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddIsUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenIsUpper && c % 2 == 0) || (oddIsUpper && c % 2 == 1))
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    return c;
}

char32_t foldOther(char32_t c) {
    if ((c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20; // Greek and basic Cyrillic capitals
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

void appendLetters(SortKey& key, char base, std::uint32_t accent) {
    static constexpr std::string_view kExpansions[] = {"ae", "th", "ss", "ij", "oe"};
    static constexpr std::string_view kMarks = "ATSJO";
    const std::size_t expansion = kMarks.find(base);
    const std::string_view letters =
        expansion == std::string_view::npos ? std::string_view(&base, 1) : kExpansions[expansion];
    for (char letter : letters)
        key.primary.push_back(kLetters + static_cast<std::uint32_t>(letter - 'a'));
    key.secondary.push_back(accent);
}

SortKey sortKey(std::string_view text) {
    SortKey key;
    key.primary.reserve(text.size());
    key.secondary.reserve(text.size());
    for (char32_t c : utf8ToCodePoints(text)) {
        const char32_t lower = toLowerLatin(c);
        if (lower >= U'a' && lower <= U'z') {
            appendLetters(key, static_cast<char>(lower), 0);
        } else if (c >= U'0' && c <= U'9') {
            key.primary.push_back(kDigits + (c - U'0'));
            key.secondary.push_back(0);
        } else if (c >= 0xC0 && c <= 0xFF && kLatin1Bases[c - 0xC0] != '1') {
            appendLetters(key, kLatin1Bases[c - 0xC0], lower);
        } else if (c >= 0x100 && c <= 0x17F) {
            appendLetters(key, kLatinExtendedABases[c - 0x100], lower);
        } else if (c < 0x100) {
            key.primary.push_back(kPunctuation + c);
            key.secondary.push_back(0);
        } else {
            key.primary.push_back(kOther + foldOther(c));
            key.secondary.push_back(0);
        }
    }
    return key;
}

int compareSequences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    const auto order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    return std::is_lt(order) ? -1 : (std::is_gt(order) ? 1 : 0);
}

std::uint32_t asciiPrimary(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        c = static_cast<unsigned char>(c + 0x20);
    if (c >= 'a' && c <= 'z')
        return kLetters + (c - 'a');
    if (c >= '0' && c <= '9')
        return kDigits + (c - '0');
    return kPunctuation + c;
}

// Most process names are plain ASCII: those are compared in place, without
// building keys. Nullopt as soon as either text holds anything else.
std::optional<int> compareAscii(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::optional<int> order;
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x80 || cb >= 0x80)
            return std::nullopt;
        if (!order) {
            const std::uint32_t wa = asciiPrimary(ca);
            const std::uint32_t wb = asciiPrimary(cb);
            if (wa != wb)
                order = wa < wb ? -1 : 1;
        }
    }
    const std::string_view rest = a.size() > common ? a.substr(common) : b.substr(common);
    if (std::any_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    if (order)
        return order;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int compareTextIgnoreCase(std::string_view a, std::string_view b) {
    if (const std::optional<int> ascii = compareAscii(a, b))
        return *ascii;
    const SortKey keyA = sortKey(a);
    const SortKey keyB = sortKey(b);
    if (const int primary = compareSequences(keyA.primary, keyB.primary); primary != 0)
        return primary;
    return compareSequences(keyA.secondary, keyB.secondary);
}

} // namespace platform
