#pragma once
// Day arguments of the command-line tool: YYYY-MM-DD, "today", "yesterday"
// or -N (N days ago), so that nightly jobs need no date arithmetic.

#include <string>

#include "core/util/DateTime.h"

namespace tvx::cli {

// Today's date on this machine's calendar.
DateTime currentDay();
// The local date and time now.
DateTime currentDateTime();
// The day named by text relative to today; false when text names no day.
bool parseDay(const std::string& text, DateTime today, DateTime& day);
// The days of --date and --to (to empty: the one day) relative to today;
// false with the usage problem when either names no day or to is before date.
bool parseDayRange(const std::string& date, const std::string& to, DateTime& first, DateTime& last,
                   std::string& problem);

} // namespace tvx::cli
