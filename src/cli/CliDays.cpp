#include "cli/CliDays.h"

#include <charconv>
#include <ctime>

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
        if (ec != std::errc() || p != end || n < 0 || n > 100000)
            return false;
        day = today - n;
        return day >= 1;
    }
    int y = 0, m = 0, d = 0;
    if (!parseIsoDate(text, y, m, d))
        return false;
    day = encodeDate(y, m, d);
    return day != 0;
}

bool parseDayRange(const std::string& date, const std::string& to, DateTime& first, DateTime& last,
                   std::string& problem)
{
    const DateTime today = currentDay();
    if (!parseDay(date, today, first)) {
        problem = "--date needs YYYY-MM-DD, today, yesterday or -N";
        return false;
    }
    last = first;
    if (!to.empty() && !parseDay(to, today, last)) {
        problem = "--to needs YYYY-MM-DD, today, yesterday or -N";
        return false;
    }
    if (last < first) {
        problem = "--to is before --date";
        return false;
    }
    return true;
}

} // namespace tvx::cli
