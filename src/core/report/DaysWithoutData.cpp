/*
 * Turns days that gave no data into sentences and ISO day strings. Both list functions pass their
 * input through sortedDays first, so the search for runs can rely on whole days in strictly rising
 * order. An empty list gives an empty result.
 */
#include "core/report/DaysWithoutData.h"

#include <algorithm>

namespace tvx {

namespace {

constexpr const char* kDayPattern = "mm/dd/yyyy";
// Days in a row from which one sentence names them all.
constexpr std::size_t kShortestRun = 3;

} // namespace

std::string noAuditDataText(const std::string& stationName, DateTime day)
{
    return "No audit data for " + stationName + " on " + formatDateTime(kDayPattern, dateOf(day)) + ".";
}

std::vector<DateTime> sortedDays(std::vector<DateTime> days)
{
    for (DateTime& day : days)
        day = dateOf(day);
    std::sort(days.begin(), days.end());
    // std::unique drops only equal neighbours, so the times must be cut off and the days sorted
    // before it.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

std::vector<std::string> noAuditDataTexts(const std::string& stationName, std::vector<DateTime> days)
{
    days = sortedDays(std::move(days));
    std::vector<std::string> texts;
    // Each pass handles one run, days[first] to days[end - 1]. The 3rd, 4th, 5th and 9th give one
    // sentence for three days and one for the 9th.
    for (std::size_t first = 0; first < days.size();) {
        std::size_t end = first + 1;
        while (end < days.size() && days[end] == days[end - 1] + 1)
            ++end;
        if (end - first >= kShortestRun) {
            texts.push_back("No audit data for " + stationName + " from " + formatDateTime(kDayPattern, days[first]) +
                            " to " + formatDateTime(kDayPattern, days[end - 1]) + " (" + std::to_string(end - first) +
                            " days).");
        } else {
            for (std::size_t i = first; i < end; ++i)
                texts.push_back(noAuditDataText(stationName, days[i]));
        }
        first = end;
    }
    return texts;
}

std::vector<std::string> isoDayList(std::vector<DateTime> days)
{
    std::vector<std::string> texts;
    for (const DateTime day : sortedDays(std::move(days)))
        texts.push_back(formatDateTime("yyyy-mm-dd", day));
    return texts;
}

} // namespace tvx
