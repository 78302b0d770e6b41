#pragma once

#include "platform/local_time.h"

#include <string>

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
