#pragma once

#include "match/session_record.h"

#include <string>

// The state that carries one run's flow from sign-in to match finish: the
// running match's record, plus what only this run knows. Written on the main
// thread; background work reads only what was written before it started and
// does not change while it runs.
struct SessionContext : SessionRecord {
    std::string UserId;
    std::string UserNick;
    std::string UserKey;
    std::string UserSteam;
    std::string GameConfigFolder; // read once, at match start
};
