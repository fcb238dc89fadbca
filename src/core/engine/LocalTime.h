#pragma once
// Local time and daylight saving: a time zone's rule is evaluated once per
// report day into a DstState; each record time of that day is then shown as
// unixToLocal(t, getBiasAt(t, state)).

#include <cstdint>
#include <string>

#include "core/util/DateTime.h"

namespace tvx {

// Date-and-time record in the SYSTEMTIME convention. Year 0 means a yearly
// rule: Day holds the occurrence (1 to 4, 5 = last) of dayOfWeek (0 = Sunday)
// in Month. A non-zero year means the fixed date Year-Month-Day.
struct SystemTime {
    uint16_t Year = 0, Month = 0, DayOfWeek = 0, Day = 0;
    uint16_t Hour = 0, Minute = 0, Second = 0, Milliseconds = 0;
    bool operator==(const SystemTime&) const = default;
};

// A time zone's rule. Biases in minutes: UTC = local standard time + Bias.
struct TimeZoneInformation {
    int32_t Bias = 0;
    std::string StandardName;
    SystemTime StandardDate;   // daylight time ends (local daylight time)
    int32_t StandardBias = 0;
    std::string DaylightName;
    SystemTime DaylightDate;   // daylight time starts (local standard time)
    int32_t DaylightBias = 0;
};

// The daylight-saving state of one day for one zone.
struct DstState {
    enum : uint8_t { Standard = 0, Daylight = 1, DaylightStarts = 2, StandardResumes = 3 };
    uint8_t State = Standard;
    int32_t Bias = 0;
    int32_t DaylightBias = 0;
    DateTime StandardStart = 0;  // local daylight time; 0 when the zone has no rule
    DateTime DaylightStart = 0;  // local standard time; 0 when the zone has no rule
    bool ObserveDST = false;      // set by the caller from the station
};

// The n-th (1 to 4, 5 = last) weekday (1 = Sunday to 7 = Saturday) of a month;
// 0 when n, the weekday, the month or the year is out of range.
DateTime nthWeekdayOfMonth(int year, int month, int n, int weekday);
DstState getDstState(const TimeZoneInformation& zone, DateTime day);
int32_t getBiasAt(int64_t unixSecs, const DstState& state);
DateTime unixToLocal(int64_t unixSecs, int32_t biasMinutes);
int64_t dateTimeToUnixSecs(DateTime value);

} // namespace tvx
