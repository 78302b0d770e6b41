#pragma once

#include <cstdint>
#include <string>

// The state that carries one run's flow from sign-in to match finish. Written
// on the main thread; background work reads only what was written before it
// started and does not change while it runs.
struct SessionContext {
    std::string UserLogin;
    std::string UserId;
    std::string UserNick;
    std::string UserKey;
    std::string UserSteam;
    std::string MatchType;
    std::int32_t MatchId = 0;
    std::string MatchCreator;
    std::string GameConfigFolder;
    bool RecordVideo = false;
    std::string VideoFrameRate = "30";
    std::string SessionFolder;
    std::int32_t EvidenceRunCount = 0;
};
