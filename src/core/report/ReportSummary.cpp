/*
 * Turns the rows a report shows into counts, lateness and automation-off periods per hour, per day
 * and in total. summarizeReport puts the shown rows in time order, sorts them into local dates,
 * and then makes one pass over each day that fills all of that day's figures together. Days are
 * handled in date order because whether automation was off at the end of one day decides how the
 * next begins. Counts are added into the total day by day, while lateness is worked out again from
 * all the values, since medians and percentiles cannot be added.
 */
#include "core/report/ReportSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/settings/CartMasks.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"

namespace tvx {

// A code that is not listed, known or not, falls to Other, so a failure code counts as a problem
// only once it stands here. The kind also decides whether a row's Length counts as time on air in
// summarizeReport.
StatusKind statusKindOf(unsigned status)
{
    switch (status) {
    case stOk:
        return StatusKind::Ok;
    case 2:  // NOT_COMPLETED
    case 3:  // CANCELED
    case 4:  // IGNORED
    case 5:  // TIMED_OUT
    case 6:  // Date Conflict
    case 7:  // Break Missed
    case 8:  // ManuallyForced
    case 9:  // FailRecChInUse
    case 10: // FailMallocErr
    case 11: // FailCartOnPLin
    case 12: // FailCartInQue
    case 13: // FailCartExists
    case 14: // Fail Disk Full
    case 17: // Rec Aptx N/A
    case 21: // FailBadCartNum
    case 22: // Play Paused
    case 26: // Rec MPEG N/A
    case 27: // FailNoAccess
    case 28: // FailCartInRCW
    case stCartMissing:
        return StatusKind::Problem;
    default:
        return StatusKind::Other;
    }
}

CartCategoryMatcher::CartCategoryMatcher(const GeneralDataSet& categories)
{
    // A list is stored for every category, even when its mask text yields no masks, so an index
    // into m_masks is also the index of the category in ReportSummary::Categories.
    m_masks.reserve(static_cast<std::size_t>(categories.count()));
    for (int i = 0; i < categories.count(); ++i)
        m_masks.push_back(commaTextToList(categories.row(i).text(ccMasks)));
}

std::size_t CartCategoryMatcher::categoryOf(std::string_view cartNo) const
{
    if (cartNo.empty())
        return otherIndex();
    // A shorter number is matched whole. Nothing after this prefix may affect the result, because
    // summarizeReport remembers the category under the first four characters alone.
    const std::string_view head = cartNo.substr(0, kCartMaskLength);
    for (std::size_t i = 0; i < m_masks.size(); ++i)
        if (matchCartMaskList(head, m_masks[i]))
            return i;
    return otherIndex();
}

namespace {

// The Unix second of a local date-time on a day with that daylight-saving
// state: the bias that, applied, gives back the same bias.
int64_t localToUnixSecs(DateTime local, const DstState& state)
{
    // The local time is first read as if it were UTC; adding the bias in minutes times 60 then
    // gives the real moment. With a Bias of 300 and a DaylightBias of -60 the loop tries 18000
    // seconds, then 14400.
    const int64_t localSecs = dateTimeToUnixSecs(local);
    for (const int32_t bias : {state.Bias, state.Bias + state.DaylightBias}) {
        const int64_t t = localSecs + int64_t{bias} * 60;
        // A time in the repeated hour fits both biases; standard time is tried first, so the
        // second pass wins.
        if (getBiasAt(t, state) == bias)
            return t;
    }
    // No bias confirms itself, as for a time inside the skipped hour, so standard time is used.
    return localSecs + int64_t{state.Bias} * 60;
}

// The hours of a local day in clock order, with the skipped or the repeated
// hour of a daylight-saving change.
std::vector<SummaryHour> hoursOfDay(const DstState& state, std::size_t categoryCount)
{
    int skipped = -1, repeated = -1;
    if (state.ObserveDST && state.DaylightBias < 0) {
        if (state.State == DstState::DaylightStarts && state.DaylightStart > 0)
            skipped = decodeDateTime(state.DaylightStart).Hour;
        else if (state.State == DstState::StandardResumes && state.StandardStart > 0)
            repeated = decodeDateTime(state.StandardStart + state.DaylightBias / 1440.0 + 1e-9).Hour;
    }
    std::vector<SummaryHour> hours;
    hours.reserve(25);
    for (int h = 0; h < 24; ++h) {
        SummaryHour hour;
        hour.Hour = h;
        hour.Skipped = h == skipped;
        hour.CategoryRows.assign(categoryCount, 0);
        hours.push_back(hour);
        // The second pass goes right behind the first, so from here on an index is no longer the
        // hour: with hour 1 repeated, hour 2 sits at index 3. Callers have to look the place up.
        if (h == repeated) {
            hour.SecondPass = true;
            hours.push_back(std::move(hour));
        }
    }
    return hours;
}

// Median, 95th percentile (nearest rank) and worst of the values, which are reordered.
void fillLateness(std::vector<int64_t>& values, LatenessFigures& out)
{
    out.Rows = values.size();
    out.LateRows = static_cast<std::size_t>(
        std::count_if(values.begin(), values.end(), [](int64_t v) { return v > kLateThresholdSecs; }));
    // Without values the other figures stay 0, and the ranks below always have at least one
    // element to point at.
    if (values.empty())
        return;
    const std::size_t n = values.size();
    const auto nth = [&](std::size_t k) {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
        return values[k];
    };
    // When every item ran early this is negative: the least early one is the worst.
    out.WorstSecs = *std::max_element(values.begin(), values.end());
    // For 21 values this is (1995 + 99) / 100 = 20, the 20th smallest; for a single value it is 1,
    // so the index below never goes under 0.
    const std::size_t rank95 = (n * 95 + 99) / 100; // ceil(0.95 n), 1-based
    out.Percentile95Secs = nth(rank95 - 1);
    // This has to be the last call of nth: the even case relies on no value before position n / 2
    // being larger than upper. With 10, 20, 40 and 90, upper is 40, lower is 20 and the median 30.
    const int64_t upper = nth(n / 2);
    if (n % 2 == 1) {
        out.MedianSecs = static_cast<double>(upper);
    } else {
        // The lower middle is the largest value of the half before the upper one.
        const int64_t lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n / 2));
        out.MedianSecs = (static_cast<double>(lower) + static_cast<double>(upper)) / 2.0;
    }
}

// Lateness is left out on purpose; summarizeReport fills the total's from the collected values.
// Both sides must have their category vectors sized to the same category count beforehand.
void addInto(SummaryFigures& total, const SummaryFigures& day)
{
    total.Rows += day.Rows;
    for (std::size_t c = 0; c < total.CategoryRows.size(); ++c) {
        total.CategoryRows[c] += day.CategoryRows[c];
        total.CategoryLength[c] += day.CategoryLength[c];
    }
    for (std::size_t s = 0; s < total.StatusRows.size(); ++s)
        total.StatusRows[s] += day.StatusRows[s];
    total.OkRows += day.OkRows;
    total.ProblemRows += day.ProblemRows;
    total.OtherRows += day.OtherRows;
    total.AutomationOffSecs += day.AutomationOffSecs;
    total.AutomationOffPeriods += day.AutomationOffPeriods;
}

// Keeping the moment beside the row number lets the sort compare rows without going back to the
// model.
struct ShownRow {
    int64_t Moment; // milliseconds, the report's sort key of RealTime
    uint32_t Row;
};

} // namespace

// Each shown row lands in exactly one day, if need be a day added for it outside the range, so
// Total.Rows equals the number of rows shown.
ReportSummary summarizeReport(const ReportModel& model, const GeneralDataSet& categories, const SummaryRange& range)
{
    ReportSummary summary;
    for (int i = 0; i < categories.count(); ++i)
        summary.Categories.push_back(categories.row(i).text(ccName));
    summary.Categories.emplace_back(kOtherCategoryName);
    const std::size_t categoryCount = summary.Categories.size();
    const CartCategoryMatcher matcher(categories);
    // Periods are built below even when one type is filtered out, but from half of the switches:
    // without AutoOn rows, each would run to the end of its day.
    summary.AutomationShown = model.filter().TransactionTypes.contains(ttAutoOff) &&
                              model.filter().TransactionTypes.contains(ttAutoOn);

    // The shown rows in time order.
    const std::vector<uint32_t>& order = model.displayOrder();
    std::vector<ShownRow> rows;
    rows.reserve(order.size());
    for (const uint32_t r : order)
        rows.push_back({model.realMoment(r), r});
    // Rows of the same moment go by row number, so the result does not depend on how the list is
    // sorted on screen.
    const auto timeOrder = [](const ShownRow& a, const ShownRow& b) {
        return a.Moment != b.Moment ? a.Moment < b.Moment : a.Row < b.Row;
    };
    // The list is mostly shown in time order already.
    if (!std::is_sorted(rows.begin(), rows.end(), timeOrder))
        std::sort(rows.begin(), rows.end(), timeOrder);

    // The days: every day of the range, and any other date a row falls on.
    const long first = std::lround(dateOf(range.FirstDay));
    // A LastDay before FirstDay is treated as a range of the first day alone.
    const long last = std::max(first, static_cast<long>(std::lround(dateOf(range.LastDay))));
    // Keyed by date, so many rows of one stray date add a single day.
    std::map<long, std::size_t> outside;
    std::vector<long> rowDay(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rowDay[i] = std::lround(rowDate(model.row(rows[i].Row)));
        if (rowDay[i] < first || rowDay[i] > last)
            outside.emplace(rowDay[i], 0);
    }
    std::vector<long> dates;
    for (long d = first; d <= last; ++d)
        dates.push_back(d);
    for (const auto& entry : outside)
        dates.push_back(entry.first);
    // Stray dates were appended at the end but may precede the range. The automation carry-over
    // compares neighbours and needs date order.
    std::sort(dates.begin(), dates.end());
    std::unordered_map<long, std::size_t> dayIndex;
    for (std::size_t i = 0; i < dates.size(); ++i)
        dayIndex.emplace(dates[i], i);

    // Each day's rows, positions in the time-ordered list.
    std::vector<std::vector<uint32_t>> dayRows(dates.size());
    // Positions are added in rising order, which keeps each day's rows in time order.
    for (std::size_t i = 0; i < rows.size(); ++i)
        dayRows[dayIndex.at(rowDay[i])].push_back(static_cast<uint32_t>(i));

    summary.Total.CategoryRows.assign(categoryCount, 0);
    summary.Total.CategoryLength.assign(categoryCount, 0);
    std::vector<int64_t> allLateness;
    std::unordered_map<uint32_t, std::size_t> categoryCache; // first four cart characters -> category
    std::string scratch;
    bool offAtEndOfPrevious = false;
    summary.Days.reserve(dates.size());

    for (std::size_t d = 0; d < dates.size(); ++d) {
        DaySummary day;
        day.Date = static_cast<DateTime>(dates[d]);
        day.OutsideRange = dates[d] < first || dates[d] > last;
        day.Missing = std::any_of(range.MissingDays.begin(), range.MissingDays.end(),
                                  [&](DateTime m) { return std::lround(dateOf(m)) == dates[d]; });
        // Without DstOfDay, the state of the day's earliest row serves the whole day, and a day
        // without rows keeps the default state.
        DstState dst;
        if (range.DstOfDay)
            dst = range.DstOfDay(day.Date);
        else if (!dayRows[d].empty())
            dst = model.rowDst(rows[dayRows[d].front()].Row);
        day.Hours = hoursOfDay(dst, categoryCount);
        // Where each hour of the clock (and the repeated hour's second pass) sits in Hours.
        std::array<std::array<int, 2>, 24> slot{};
        for (std::size_t h = 0; h < day.Hours.size(); ++h) {
            const SummaryHour& hour = day.Hours[h];
            slot[static_cast<std::size_t>(hour.Hour)][hour.SecondPass ? 1 : 0] = static_cast<int>(h);
            // The first pass fills both places and a second pass, which follows it in Hours, then
            // overwrites the second. With hour 1 repeated, slot[1] is {1, 2} and slot[2] is {3,
            // 3}, so a row marked SecondPass finds an hour even where none is repeated.
            if (!hour.SecondPass)
                slot[static_cast<std::size_t>(hour.Hour)][1] = static_cast<int>(h);
        }
        SummaryFigures& figures = day.Figures;
        figures.CategoryRows.assign(categoryCount, 0);
        figures.CategoryLength.assign(categoryCount, 0);
        std::vector<int64_t> lateness;
        std::vector<std::vector<int64_t>> hourLateness(day.Hours.size());

        // Both midnights are converted to real moments, so a day on which the clocks change by an
        // hour lasts 23 or 25 hours in the durations below.
        const int64_t dayStartMs = localToUnixSecs(day.Date, dst) * 1000;
        const int64_t dayEndMs = localToUnixSecs(day.Date + 1, dst) * 1000;
        // Automation: off at the start when the day before (read, and next to
        // this one) ended off.
        const bool previousAdjacent = d > 0 && dates[d - 1] == dates[d] - 1 && !summary.Days.back().Missing;
        bool off = !day.Missing && previousAdjacent && offAtEndOfPrevious;
        bool seenAutomation = false;
        AutomationOffPeriod open;
        int64_t openMs = dayStartMs;
        if (off) {
            open.Start = day.Date;
            open.FromDayStart = true;
        }
        // The caller sets End and its flags first, and afterwards updates off itself. The duration
        // comes from moments, not from the local Start and End, so a repeated hour is counted in
        // full; an end before the start gives 0.
        const auto closePeriod = [&](int64_t endMs) {
            open.DurationSecs = std::max<int64_t>(0, (endMs - openMs) / 1000);
            figures.AutomationOffSecs += open.DurationSecs;
            ++figures.AutomationOffPeriods;
            day.AutomationOff.push_back(open);
            open = AutomationOffPeriod{};
        };

        for (const uint32_t position : dayRows[d]) {
            const ShownRow& shown = rows[position];
            const ReportRow& row = model.row(shown.Row);
            const StoredAuditRecord& record = model.rowRecord(shown.Row);
            const unsigned status = record.Status;
            const StatusKind kind = statusKindOf(status);

            // The view may point into scratch, so it must be used before scratch is written again.
            const std::string_view cartNo = rowFieldView(row, record, rfCartNo, false, TimePattern::Time, scratch);
            std::size_t category = matcher.otherIndex();
            if (!cartNo.empty()) {
                // Packs the first four characters into one number, padded with zeros: "A12"
                // becomes 0x41313200. The cast to uint8_t keeps a character above 127 from
                // spreading sign bits over the others.
                uint32_t key = 0;
                for (std::size_t i = 0; i < 4; ++i)
                    key = key << 8 | (i < cartNo.size() ? static_cast<uint8_t>(cartNo[i]) : 0u);
                const auto cached = categoryCache.find(key);
                if (cached != categoryCache.end()) {
                    category = cached->second;
                } else {
                    category = matcher.categoryOf(cartNo);
                    categoryCache.emplace(key, category);
                }
            }

            ++figures.Rows;
            ++figures.CategoryRows[category];
            // Every code from kUnknownStatus up shares the last entry, which also keeps the index
            // inside the array.
            ++figures.StatusRows[std::min<unsigned>(status, kUnknownStatus)];
            const auto hourIndex = static_cast<std::size_t>(slot[row.Hour % 24][row.SecondPass ? 1 : 0]);
            SummaryHour& hour = day.Hours[hourIndex];
            ++hour.Rows;
            ++hour.CategoryRows[category];
            switch (kind) {
            case StatusKind::Ok: ++figures.OkRows; break;
            case StatusKind::Other: ++figures.OtherRows; break;
            case StatusKind::Problem:
                ++figures.ProblemRows;
                ++hour.Problems;
                day.ProblemRows.push_back(shown.Row);
                break;
            }
            // Rows of kind Other add their length too; only problem rows and rows without a
            // positive length are left out.
            if (kind != StatusKind::Problem && record.Length > 0)
                figures.CategoryLength[category] += record.Length;
            if (record.LogTime != 0) {
                // Uses the record's own seconds, not local times, so a clock change does not
                // distort it. An item logged for 12:00:00 that ran at 12:01:30 gives 90 and counts
                // as late.
                lateness.push_back(int64_t{record.RealTime} - int64_t{record.LogTime});
                hourLateness[hourIndex].push_back(lateness.back());
            }

            const unsigned type = record.TransactionType;
            if (isAutomationOff(type)) {
                // A further AutoOff while automation is already off does not restart the period.
                if (!off) {
                    off = true;
                    open.Start = row.RealTime;
                    open.StartSecondPass = row.SecondPass;
                    openMs = shown.Moment;
                }
                seenAutomation = true;
            } else if (isAutomationOn(type)) {
                // Only the day's first switch can reach back like this; an AutoOn that follows
                // another AutoOn adds nothing.
                if (!off && !seenAutomation) {
                    // Switched on before anything switched it off today: it was off since the day began.
                    open.Start = day.Date;
                    open.FromDayStart = true;
                    openMs = dayStartMs;
                    off = true;
                }
                if (off) {
                    open.End = row.RealTime;
                    open.EndSecondPass = row.SecondPass;
                    closePeriod(shown.Moment);
                    off = false;
                }
                seenAutomation = true;
            }
        }
        // A period that crosses midnight is split: off from 22:00 to 6:00 gives 7200 seconds on
        // the first day and 21600 on the next, counted as two periods.
        if (off && !day.Missing) {
            open.End = day.Date + 1;
            open.ToDayEnd = true;
            closePeriod(dayEndMs);
        }
        // ToDayEnd is set only just above, so a day that ended switched on, or a missing day,
        // passes nothing on.
        offAtEndOfPrevious = !day.AutomationOff.empty() && day.AutomationOff.back().ToDayEnd;

        for (std::size_t h = 0; h < day.Hours.size(); ++h)
            fillLateness(hourLateness[h], day.Hours[h].Lateness);
        allLateness.insert(allLateness.end(), lateness.begin(), lateness.end());
        fillLateness(lateness, figures.Lateness);
        // figures refers into day, so it must be added before day is moved away.
        addInto(summary.Total, figures);
        summary.Days.push_back(std::move(day));
    }
    fillLateness(allLateness, summary.Total.Lateness);
    return summary;
}

std::function<DstState(DateTime day)> stationDstOfDay(const GeneralDataRecord& station)
{
    // The cache is held by a shared pointer, so copies of the returned function use the same one.
    // Zones are kept per year because the rules of a zone can change between years.
    auto zones = std::make_shared<std::map<int, std::optional<TimeZoneInformation>>>();
    return [key = station.text(scTimeZoneName), observe = station.boolean(scObserveDST), zones](DateTime day) {
        const int year = decodeDateTime(day).Year;
        auto found = zones->find(year);
        if (found == zones->end()) {
            TimeZoneInformation zone;
            std::optional<TimeZoneInformation> entry;
            if (getTimeZoneInfo(key, year, zone))
                entry = zone;
            // A failed lookup is stored as an empty entry too, so it is not tried again for that
            // year.
            found = zones->emplace(year, std::move(entry)).first;
        }
        DstState state;
        if (found->second) {
            state = getDstState(*found->second, dateOf(day));
            // Must follow getDstState, whose result would otherwise replace the station's own
            // choice.
            state.ObserveDST = observe;
        }
        return state;
    };
}

std::string formatDuration(int64_t seconds)
{
    const bool negative = seconds < 0;
    // Negating seconds directly would overflow for the lowest int64_t, so 1 is added before and
    // after: -5 becomes 4, then 5.
    const uint64_t s = negative ? static_cast<uint64_t>(-(seconds + 1)) + 1 : static_cast<uint64_t>(seconds);
    char buf[48];
    // Hours appear only from 3600 seconds on: 3723 gives "1:02:03", while 59 gives "0:59".
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%s%llu:%02llu:%02llu", negative ? "-" : "",
                      static_cast<unsigned long long>(s / 3600), static_cast<unsigned long long>(s / 60 % 60),
                      static_cast<unsigned long long>(s % 60));
    else
        std::snprintf(buf, sizeof buf, "%s%llu:%02llu", negative ? "-" : "", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    return buf;
}

} // namespace tvx
