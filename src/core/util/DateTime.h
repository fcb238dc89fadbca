#pragma once
// Date-time values: days since 1899-12-30 with the time of day as the fraction,
// 0 meaning no date. Proleptic Gregorian calendar; English month and day names.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

using DateTime = double;

inline constexpr DateTime kUnixEpochDateTime = 25569.0; // 1970-01-01 00:00

struct DateTimeParts {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);                 // 0 for a month outside 1 to 12
bool isValidDate(int year, int month, int day);
// The date as a day count; false (and 0) when the date is not valid.
bool tryEncodeDate(int year, int month, int day, DateTime& result);
DateTime encodeDate(int year, int month, int day);   // 0 when not valid
DateTime encodeTime(int hour, int minute, int second, int millisecond = 0);
// Splits a date-time, rounded to the millisecond.
DateTimeParts decodeDateTime(DateTime value);
// 1 = Sunday to 7 = Saturday.
int dayOfWeek(DateTime value);
// The date part (whole days) of a date-time.
DateTime dateOf(DateTime value);

// Unix seconds to a date-time (UTC) and back, exact to the second (0 for a
// date-time too far out to count in seconds).
DateTime unixSecsToDateTime(int64_t seconds);
int64_t dateTimeToUnixSecs(DateTime value);

// The n-th (1 to 4, 5 = last) weekday (1 = Sunday to 7 = Saturday) of a month;
// 0 when n, the weekday, the month or the year is out of range.
DateTime nthWeekdayOfMonth(int year, int month, int n, int weekday);

// Formats a date-time with the usual pattern letters: d dd ddd dddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, ampm, am/pm, a/p, quoted literals; "m" or "mm"
// right after an hour letter means minutes.
std::string formatDateTime(std::string_view pattern, DateTime value);

// Parses "YYYY-MM-DD"; false when not a valid date.
bool parseIsoDate(std::string_view text, int& year, int& month, int& day);

} // namespace tvx
