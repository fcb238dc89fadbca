/*
 * Converts between calendar dates, Unix seconds, text and a day count held in a double. Decoding,
 * dateOf and dayOfWeek first round the value to whole milliseconds and split it with floorDiv, so
 * the date, time of day and weekday of one value agree, also before 1899-12-30. Encoding validates
 * the date, counts days from 1970 and shifts the count by kUnixEpochDateTime. formatDateTime
 * decodes once, then walks the pattern from left to right. The only state kept between calls is
 * the last decoded calendar date, one per thread.
 */
#include "core/util/DateTime.h"

#include <array>
#include <limits>
#include <cctype>
#include <cmath>

namespace tvx {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kSecsPerDay = 86400;
// Beyond this many days from 1899-12-30 the millisecond count would not fit an int64.
constexpr double kMaxAbsDays = 1.0e11;

constexpr std::array<const char*, 12> kShortMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kLongMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first, so a dayOfWeek result minus 1 is the index.
constexpr std::array<const char*, 7> kShortDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> kLongDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Rounds toward minus infinity where plain division rounds toward zero: -1 / 86400000 gives 0, but
// the instant belongs to day -1.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (no validation).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0 for
    // March, 31 for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the era is 4 and doe 135080, so the sum is 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The proleptic Gregorian date of a count of days since 1970-01-01.
void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365; the last term keeps the final day of the 400
    // years, a leap day, from counting as year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    year = static_cast<int>(y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// The value as a whole count of milliseconds since 1899-12-30; false when it
// is not a usable number.
bool toMilliseconds(DateTime value, int64_t& ms) {
    if (!std::isfinite(value) || std::fabs(value) > kMaxAbsDays) {
        ms = 0;
        return false;
    }
    // Rounding can carry into the next day: 0.9999999999 becomes 86400000 ms, which is midnight of
    // day 1.
    ms = std::llround(value * static_cast<double>(kMsPerDay));
    return true;
}

// Pads with zeros to at least the given digits and never cuts a longer number. The sign is not
// counted, so -5 with 2 digits gives "-05".
void appendNumber(std::string& out, int64_t number, int digits) {
    std::string text = std::to_string(number < 0 ? -number : number);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    if (number < 0)
        out += '-';
    out += text;
}

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// pos must not exceed text.size(), or the unsigned subtraction wraps around.
bool startsWithNoCase(std::string_view text, size_t pos, std::string_view prefix) {
    if (text.size() - pos < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upper(text[pos + i]) != upper(prefix[i]))
            return false;
    return true;
}

// From an hour letter, looks ahead for an AM/PM marker before the next hour
// letter; quoted text is skipped.
bool amPmFollows(std::string_view pattern, size_t pos) {
    char quote = 0;
    for (size_t i = pos; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == 'h' || c == 'H') {
            // A later hour letter makes its own search, so a marker beyond it does not count for
            // this one.
            return false;
        } else if (c == 'a' || c == 'A') {
            return startsWithNoCase(pattern, i, "am/pm") || startsWithNoCase(pattern, i, "a/p") ||
                   startsWithNoCase(pattern, i, "ampm");
        }
    }
    return false;
}

} // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year))
        return 29;
    return kDays[static_cast<size_t>(month - 1)];
}

bool isValidDate(int year, int month, int day) {
    // A month outside 1 to 12 fails here too, because daysInMonth then returns 0 and no day fits.
    return year >= 1 && year <= 9999 && day >= 1 && day <= daysInMonth(year, month);
}

bool tryEncodeDate(int year, int month, int day, DateTime& result) {
    if (!isValidDate(year, month, day)) {
        result = 0;
        return false;
    }
    result = static_cast<DateTime>(daysFromCivil(year, month, day)) + kUnixEpochDateTime;
    return true;
}

// 1899-12-30 also encodes to 0, so a caller that must tell it from an invalid date needs
// tryEncodeDate.
DateTime encodeDate(int year, int month, int day) {
    DateTime result = 0;
    tryEncodeDate(year, month, day, result);
    return result;
}

DateTime encodeTime(int hour, int minute, int second, int millisecond) {
    // Fields are summed without a range check, so 24 hours give 1.0. Widening the hour first keeps
    // the whole product in 64 bits.
    const int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<DateTime>(ms) / static_cast<DateTime>(kMsPerDay);
}

DateTimeParts decodeDateTime(DateTime value) {
    DateTimeParts parts;
    int64_t ms = 0;
    // An infinite, NaN or too distant value leaves every part 0.
    if (!toMilliseconds(value, ms))
        return parts;
    // The floor keeps the time of day from 0 up: -0.25 is day -1 plus 64800000 ms, 18:00 on
    // 1899-12-29.
    const int64_t day = floorDiv(ms, kMsPerDay);
    int64_t msOfDay = ms - day * kMsPerDay;
    // Report rows come day after day: the calendar date of the last day asked
    // for is kept, so most calls skip the calendar arithmetic.
    struct CivilDate {
        int64_t Day = std::numeric_limits<int64_t>::min();
        int Year = 0, Month = 0, DayOfMonth = 0;
    };
    // One copy per thread, so no lock is needed. The initial Day is far outside what
    // toMilliseconds lets through, so the first call always computes.
    thread_local CivilDate last;
    if (last.Day != day) {
        civilFromDays(day - static_cast<int64_t>(kUnixEpochDateTime), last.Year, last.Month, last.DayOfMonth);
        last.Day = day;
    }
    parts.Year = last.Year;
    parts.Month = last.Month;
    parts.Day = last.DayOfMonth;
    parts.Millisecond = static_cast<int>(msOfDay % 1000);
    msOfDay /= 1000;
    parts.Second = static_cast<int>(msOfDay % 60);
    msOfDay /= 60;
    parts.Minute = static_cast<int>(msOfDay % 60);
    parts.Hour = static_cast<int>(msOfDay / 60);
    return parts;
}

int dayOfWeek(DateTime value) {
    // 1899-12-30 (day 0) was a Saturday.
    const int64_t day = static_cast<int64_t>(dateOf(value));
    // Day 0 gives 0 - 0 + 6 + 1 = 7, Saturday; day 1 gives 1 - 7 + 6 + 1 = 1, Sunday.
    return static_cast<int>(day - floorDiv(day + 6, 7) * 7 + 6) + 1;
}

DateTime dateOf(DateTime value) {
    int64_t ms = 0;
    // The result can be ignored because ms is 0 on failure, which makes the date 0.
    toMilliseconds(value, ms);
    return static_cast<DateTime>(floorDiv(ms, kMsPerDay));
}

DateTime unixSecsToDateTime(int64_t seconds) {
    // The floor leaves a rest of 0 to 86399: -1 second becomes day -1 and 86399 seconds, the last
    // second of 1969.
    const int64_t days = floorDiv(seconds, kSecsPerDay);
    const int64_t rest = seconds - days * kSecsPerDay;
    return static_cast<DateTime>(days) + kUnixEpochDateTime +
           static_cast<DateTime>(rest) / static_cast<DateTime>(kSecsPerDay);
}

int64_t dateTimeToUnixSecs(DateTime value) {
    const double seconds = (value - kUnixEpochDateTime) * static_cast<double>(kSecsPerDay);
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e18)
        return 0;
    // Most seconds have no exact binary fraction of a day, so truncating could lose one; rounding
    // restores it.
    return std::llround(seconds);
}

DateTime nthWeekdayOfMonth(int year, int month, int n, int weekday) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || weekday < 1 || weekday > 7)
        return 0;
    if (n >= 1 && n <= 4) {
        const int firstWeekday = dayOfWeek(encodeDate(year, month, 1));
        // For the second Sunday of March 2019, the 1st is a Friday (6): 1 - 6 + 1 = -4, plus 7 is
        // the 3rd, and one week on is the 10th. The fourth is at most the 28th, so it exists in
        // every month.
        int first = weekday - firstWeekday + 1;
        if (first <= 0)
            first += 7;
        return encodeDate(year, month, first + (n - 1) * 7);
    }
    if (n == 5) {
        const int last = daysInMonth(year, month);
        const int lastWeekday = dayOfWeek(encodeDate(year, month, last));
        // October 2019 ends on Thursday the 31st (5): Sunday gives 1 - 5 + 31 = 27, while Saturday
        // gives 33 and steps back to 26.
        int day = weekday - lastWeekday + last;
        if (day > last)
            day -= 7;
        return encodeDate(year, month, day);
    }
    return 0;
}

std::string formatDateTime(std::string_view pattern, DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    const int weekday = dayOfWeek(value); // 1 = Sunday
    std::string out;
    bool twelveHour = false;
    char lastToken = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char starter = pattern[i];
        if (starter == '"' || starter == '\'') {
            const size_t end = pattern.find(starter, i + 1);
            // A quote that is never closed makes the rest of the pattern literal.
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        if (!isLetter(starter)) {
            out += starter;
            ++i;
            continue;
        }
        char token = upper(starter);
        size_t count = 1;
        while (i + count < pattern.size() && upper(pattern[i + count]) == token)
            ++count;
        // Punctuation and quoted text leave lastToken alone, so "hh:mm" still reads as minutes.
        // The token then becomes N, so another "mm" directly after is the month.
        if (token == 'M' && lastToken == 'H' && count <= 2)
            token = 'N';
        lastToken = token;
        const int width = count >= 2 ? 2 : 1;
        switch (token) {
        case 'D':
            if (count <= 2)
                appendNumber(out, p.Day, width);
            else if (weekday >= 1 && weekday <= 7)
                out += (count == 3 ? kShortDayNames : kLongDayNames)[static_cast<size_t>(weekday - 1)];
            break;
        case 'M':
            if (count <= 2)
                appendNumber(out, p.Month, width);
            else if (p.Month >= 1 && p.Month <= 12)
                out += (count == 3 ? kShortMonthNames : kLongMonthNames)[static_cast<size_t>(p.Month - 1)];
            break;
        case 'Y':
            if (count <= 2)
                appendNumber(out, p.Year % 100, 2);
            else
                appendNumber(out, p.Year, 4);
            break;
        case 'H': {
            // The marker usually stands after the hour, so it must be looked for before the hour
            // is written. Once set, twelveHour holds for the rest of the pattern.
            if (amPmFollows(pattern, i + count))
                twelveHour = true;
            int hour = p.Hour;
            if (twelveHour) {
                // Midnight shows as 12 and 13 as 1; noon stays 12.
                if (hour == 0)
                    hour = 12;
                else if (hour > 12)
                    hour -= 12;
            }
            appendNumber(out, hour, width);
            break;
        }
        case 'N':
            appendNumber(out, p.Minute, width);
            break;
        case 'S':
            appendNumber(out, p.Second, width);
            break;
        case 'Z':
            // The count only sets the padding: 7 ms is "7" with z and "007" with zzz.
            appendNumber(out, p.Millisecond, count >= 3 ? 3 : static_cast<int>(count));
            break;
        case 'A':
            // Markers keep the letters (and so the case) written in the pattern.
            if (startsWithNoCase(pattern, i, "am/pm")) {
                out.append(pattern.substr(p.Hour >= 12 ? i + 3 : i, 2));
                twelveHour = true;
                i += 5;
                // Skips the step at the loop's end, since i has already moved past the whole
                // marker.
                continue;
            }
            if (startsWithNoCase(pattern, i, "a/p")) {
                out += pattern[p.Hour >= 12 ? i + 2 : i];
                twelveHour = true;
                i += 3;
                continue;
            }
            // Unlike the two markers above, this one prints capitals whatever the pattern's case.
            if (startsWithNoCase(pattern, i, "ampm")) {
                out += p.Hour >= 12 ? "PM" : "AM";
                twelveHour = true;
                i += 4;
                continue;
            }
            out.append(pattern.substr(i, count));
            break;
        default:
            out.append(pattern.substr(i, count));
            break;
        }
        i += count;
    }
    return out;
}

bool parseIsoDate(std::string_view text, int& year, int& month, int& day) {
    // The length check comes first, so the fixed positions read below exist; "2019-3-31" is
    // refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    auto number = [&](size_t from, size_t len, int& result) {
        result = 0;
        for (size_t k = from; k < from + len; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            result = result * 10 + (text[k] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d) || !isValidDate(y, m, d))
        return false;
    // Written only after every check, so the caller's variables stay unchanged on failure.
    year = y;
    month = m;
    day = d;
    return true;
}

} // namespace tvx
