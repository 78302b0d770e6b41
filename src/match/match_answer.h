#pragma once

#include <cstdint>
#include <string>

class JsonAnswer;

// What the service's answer to a match key says.
enum class MatchStatus {
    Unanswered,  // no "partida_status": the key is invalid
    NotFound,    // "404"
    DatesDiffer, // "301"
    TimeDiffers, // "302"
    Found,       // "200"
    Other,       // any other status: nothing to show
};

MatchStatus readMatchStatus(const JsonAnswer& answer);

// The match a "200" answer names.
struct LoadedMatch {
    std::string name;
    std::int32_t id = 0;
    std::string creator;
};

// Reads the match of a "200" answer, all of it or nothing: throws
// std::runtime_error with a Portuguese message naming a missing member, or
// when the id is not a 32-bit number.
LoadedMatch readLoadedMatch(const JsonAnswer& answer);
