/*
 * Turns the day arguments of a command into DateTime values and refuses days and ranges a run
 * should not take on. parseDayRange reads the clock once and measures both ends from that day, so
 * a run at midnight cannot mix two. It then checks the years of the file names, the order of the
 * days and the length of the range. Days are added and subtracted as whole numbers.
 */
#include "cli/CliDays.h"

#include <charconv>
#include <ctime>

#include "core/engine/AuditFileDay.h"

namespace tvx::cli {

DateTime currentDay()
{
    return dateOf(currentDateTime());
}

DateTime currentDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           encodeTime(local.tm_hour, local.tm_min, local.tm_sec);
}

bool parseDay(const std::string& text, DateTime today, DateTime& day)
{
    if (text == "today") {
        day = today;
        return true;
    }
    if (text == "yesterday") {
        day = today - 1;
        return true;
    }
    if (text.size() > 1 && text[0] == '-') {
        int n = 0;
        const char* end = text.data() + text.size();
        auto [p, ec] = std::from_chars(text.data() + 1, end, n);
        // from_chars takes a minus sign of its own, so "--5" reads as -5 and n < 0 refuses it; p
        // != end refuses trailing text as in "-5x".
        if (ec != std::errc() || p != end || n < 0 || n > 100000)
            return false;
        day = today - n;
        return day >= 1;
    }
    int y = 0, m = 0, d = 0;
    if (!parseIsoDate(text, y, m, d))
        return false;
    day = encodeDate(y, m, d);
    // encodeDate gives 0 for a date the calendar does not have.
    return day != 0;
}

namespace {

// Why a day is outside the years audit file names stand for; empty when it is not.
std::string dayOutsideNamesProblem(const std::string& option, DateTime day)
{
    if (auditFileNamesDay(day))
        return {};
    const int year = decodeDateTime(day).Year;
    const bool before = year < kFirstAuditFileYear;
    return option + " " + formatDateTime("yyyy-mm-dd", day) + " is " + (before ? "before " : "after ") +
           std::to_string(before ? kFirstAuditFileYear : kLastAuditFileYear) +
           ": audit file names carry two-digit years, which stand for the days from " +
           std::to_string(kFirstAuditFileYear) + " to " + std::to_string(kLastAuditFileYear);
}

} // namespace

// The end is the same calendar day ten years on and already counts as over: from 2010-01-01, a
// range to 2019-12-31 passes and one to 2020-01-01 does not.
bool rangeOverTenYears(DateTime first, DateTime last)
{
    const DateTimeParts p = decodeDateTime(dateOf(first));
    DateTime end = encodeDate(p.Year + 10, p.Month, p.Day);
    if (end == 0) // the 29th of February of a leap year
        end = encodeDate(p.Year + 10, 3, 1);
    return dateOf(last) >= end;
}

bool parseDayRange(const std::string& date, const std::string& to, DateTime& first, DateTime& last,
                   std::string& problem, bool forceRange)
{
    const DateTime today = currentDay();
    if (!parseDay(date, today, first)) {
        problem = "--date needs YYYY-MM-DD, today, yesterday or -N";
        return false;
    }
    if (problem = dayOutsideNamesProblem("--date", first); !problem.empty())
        return false;
    // With --to left empty the range stays this one day.
    last = first;
    if (!to.empty() && !parseDay(to, today, last)) {
        problem = "--to needs YYYY-MM-DD, today, yesterday or -N";
        return false;
    }
    if (problem = dayOutsideNamesProblem("--to", last); !problem.empty())
        return false;
    if (last < first) {
        problem = "--to is before --date";
        return false;
    }
    if (!forceRange && rangeOverTenYears(first, last)) {
        // Both ends count, hence the 1 added: 2010-01-01 to 2020-01-01 is 3653 days.
        problem = "the range of " + std::to_string(static_cast<long long>(dateOf(last) - dateOf(first)) + 1) +
                  " days is over 10 years; add " + kForceRangeOption + " to run it";
        return false;
    }
    return true;
}

} // namespace tvx::cli
