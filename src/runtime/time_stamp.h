#pragma once

#include "platform/local_time.h"

#include <optional>
#include <string>
#include <string_view>

// The time formats of the session: log entries, evidence file names, saved log names.

// "[dd/mm/yy hh:MM:ss]" with the regional date and time separators.
std::string formatLogTimeStamp(const platform::LocalTime& time, const platform::RegionalSeparators& separators);

// The log time stamp of this moment, with the user's regional separators.
std::string logTimeStampNow();

// "yyyymmdd_hhnnss", as evidence file names carry it.
std::string formatFileTimeStamp(const platform::LocalTime& time);

// "dd/mm/yyyy" and "hh:MM:ss", as the player reads a date and a time.
std::string formatDate(const platform::LocalTime& time);
std::string formatTime(const platform::LocalTime& time);

// "dd-mm-yy", as the saved copies of the log carry it.
std::string formatLogFileDate(const platform::LocalTime& time);

// The readers of the two stamps above, for files the client wrote: the log's
// stamp with any one-character separators (the writer's regional ones; the
// year read as 20yy), the file names' stamp as it stands. Empty for anything
// else, an impossible date or time included.
std::optional<platform::LocalTime> readLogTimeStamp(std::string_view text);
std::optional<platform::LocalTime> readFileTimeStamp(std::string_view text);

// Seconds from 1 January 2000 to `time`, counting every day as the calendar
// does: stamps compared without a time zone.
long long secondsSince2000(const platform::LocalTime& time);
platform::LocalTime fromSecondsSince2000(long long seconds);
