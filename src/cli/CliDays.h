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
// false with the usage problem when either names no day, falls outside the
// years audit file names stand for (1970 to 2069), or to is before date, and
// when the range is over ten years long without forceRange (--force-range).
bool parseDayRange(const std::string& date, const std::string& to, DateTime& first, DateTime& last,
                   std::string& problem, bool forceRange = false);

// The option that lets a range run over ten years.
inline constexpr const char* kForceRangeOption = "--force-range";
// Whether the range first to last is over ten years long.
bool rangeOverTenYears(DateTime first, DateTime last);

} // namespace tvx::cli
