#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts of the session log's entries. `timeStamp` is a formatted log time
// stamp ("[dd/mm/yy hh:MM:ss]"); values are inserted as they stand, untrimmed.
// Most entries end in LF CR (in that order): the log's own line end, CR LF,
// follows every entry when the log becomes text.
namespace log_entries {

std::string programStart(std::string_view timeStamp, std::string_view ipText, std::string_view osText);
std::string signIn(std::string_view userLogin, std::string_view userNick, std::string_view userSteam,
                   std::string_view timeStamp);
std::string matchLoaded(std::string_view matchName, std::string_view timeStamp);
std::string gameSelected(std::string_view gameName);
std::string matchStart(std::string_view timeStamp);
std::string monitoringTick(std::string_view timeStamp);
std::string matchFinish(std::string_view timeStamp);
// A match of an earlier run that ended without its finish, carried on in this one.
std::string sessionResumed(std::string_view interruptedTimeStamp, std::string_view resumedTimeStamp);

// The reader of the same entries, one line of a saved log at a time (the line
// without its line end; the saved text splits each entry at its LF CR). The
// values are the writer's arguments in its order, as text; the time stamps are
// not checked here. Empty for a line that is no entry's first line.
enum class EntryKind {
    ProgramStart,
    SignIn,
    MatchLoaded,
    GameSelected,
    MatchStart,
    MonitoringTick,
    MatchFinish,
    SessionResumed
};

struct ReadEntry {
    EntryKind kind;
    std::vector<std::string> values;
};

std::optional<ReadEntry> readLine(std::string_view line);

} // namespace log_entries
