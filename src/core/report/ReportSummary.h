#pragma once
// The day at a glance: what a report's shown rows add up to, per hour of the
// station's local day and per day of a range. Every count is taken from the
// rows the report shows (the same template, filters, cart filter and view),
// so the summary always agrees with the list. The program's summary panel and
// the command-line tool's summary command both print what summarizeReport
// returns.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/report/ReportModel.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx {

// The name of the category of rows that no cart category matches.
inline constexpr std::string_view kOtherCategoryName = "other";
// Lateness above this many seconds counts as running late.
inline constexpr int64_t kLateThresholdSecs = 60;

// How a status reads at a glance: "ok", something that went wrong, or a
// state that is neither (a recording's start or stop, a log edit, a
// transaction still running, a status this program does not know).
enum class StatusKind : uint8_t { Ok, Problem, Other };
StatusKind statusKindOf(unsigned status);

// The kind of the transaction types that switch automation off and on.
inline constexpr bool isAutomationOff(unsigned type) { return type == ttAutoOff; }
inline constexpr bool isAutomationOn(unsigned type) { return type == ttAutoOn; }

// RealTime minus LogTime over the rows that have a log time, in seconds;
// negative when an item ran early.
struct LatenessFigures {
    std::size_t Rows = 0;       // rows with a log time
    double MedianSecs = 0;
    int64_t Percentile95Secs = 0;
    int64_t WorstSecs = 0;
    std::size_t LateRows = 0;   // more than kLateThresholdSecs late
};

// One hour of a local day. The day the clocks go forward has its skipped
// hour (no rows can fall in it); the day they go back has its repeated hour
// twice, the second time with SecondPass.
struct SummaryHour {
    int Hour = 0;
    bool SecondPass = false;
    bool Skipped = false;
    std::size_t Rows = 0;
    std::size_t Problems = 0;
    std::vector<std::size_t> CategoryRows; // per category, "other" last
    LatenessFigures Lateness;
};

// A stretch of a day while automation was off: from an AutoOff row (or the
// start of the day, when automation was already off) to the next AutoOn row
// (or the end of the day). Times are local, as the report shows them.
struct AutomationOffPeriod {
    DateTime Start = 0;
    DateTime End = 0;
    bool StartSecondPass = false;
    bool EndSecondPass = false;
    bool FromDayStart = false;
    bool ToDayEnd = false;
    int64_t DurationSecs = 0;
};

struct SummaryFigures {
    std::size_t Rows = 0;
    std::vector<std::size_t> CategoryRows;   // per category, "other" last
    // Sum of Length (hundredths of a second) of the rows without a problem,
    // per category: the time on air.
    std::vector<int64_t> CategoryLength;
    // Rows per status code; the last entry counts every unknown status.
    std::array<std::size_t, kUnknownStatus + 1> StatusRows{};
    std::size_t OkRows = 0, ProblemRows = 0, OtherRows = 0;
    LatenessFigures Lateness;
    int64_t AutomationOffSecs = 0;
    std::size_t AutomationOffPeriods = 0;
};

struct DaySummary {
    DateTime Date = 0;
    // No audit file could be read for the day: nothing is known of it.
    bool Missing = false;
    // The day lies outside the report's range (rows of another date in an
    // audit file, e.g. just after midnight).
    bool OutsideRange = false;
    std::vector<SummaryHour> Hours;
    SummaryFigures Figures;
    std::vector<AutomationOffPeriod> AutomationOff;
    std::vector<uint32_t> ProblemRows; // report row numbers, in time order
};

struct ReportSummary {
    std::vector<std::string> Categories; // the cart categories, then "other"
    std::vector<DaySummary> Days;        // one per day of the range, in date order
    SummaryFigures Total;
    // False when the report's transaction types leave out AutoOff or AutoOn:
    // the automation periods are unknown then, not absent.
    bool AutomationShown = true;
};

struct SummaryRange {
    DateTime FirstDay = 0;
    DateTime LastDay = 0;
    // Days of the range without a readable audit file.
    std::vector<DateTime> MissingDays;
    // The station's daylight-saving state of a day (hours, day bounds). When
    // empty, the state the report's rows were made with is used.
    std::function<DstState(DateTime day)> DstOfDay;
};

// The category of a cart number: the index of the first category (in list
// order) with a mask that matches its first four characters; the index of
// "other" (the category count) when none does or the row has no cart number.
class CartCategoryMatcher final {
public:
    explicit CartCategoryMatcher(const GeneralDataSet& categories);
    std::size_t categoryOf(std::string_view cartNo) const;
    std::size_t otherIndex() const { return m_masks.size(); }

private:
    std::vector<std::vector<std::string>> m_masks;
};

// The summary of the rows the model shows, over a range of days.
ReportSummary summarizeReport(const ReportModel& model, const GeneralDataSet& categories, const SummaryRange& range);

// The station's daylight-saving state for any day, from its time zone and
// its "observe daylight saving" choice; a zone that cannot be read gives
// standard time with the zone's bias unknown (0).
std::function<DstState(DateTime day)> stationDstOfDay(const GeneralDataRecord& station);

// Lengths and durations as people read them: "1:02:03" or "12:05".
std::string formatDuration(int64_t seconds);

} // namespace tvx
