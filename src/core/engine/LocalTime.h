#pragma once
// Local time and daylight saving: a time zone's rule is evaluated once per
// report day into a DstState; each record time of that day is then shown as
// unixToLocal(t, getBiasAt(t, state)).

#include <cstdint>
#include <string>

#include "core/util/DateTime.h"
#include "core/util/TimeZoneRule.h"

namespace tvx {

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

DstState getDstState(const TimeZoneInformation& zone, DateTime day);
int32_t getBiasAt(int64_t unixSecs, const DstState& state);

// getBiasAt for the moments of one day, its change of clocks (if any) turned
// into a Unix moment once instead of for every record: the bias is Before
// until SwitchAt and After from it on.
struct DayBias {
    int64_t SwitchAt = 0;
    int32_t Before = 0;
    int32_t After = 0;
    int32_t at(int64_t unixSecs) const { return unixSecs < SwitchAt ? Before : After; }
};
DayBias dayBiasOf(const DstState& state);
DateTime unixToLocal(int64_t unixSecs, int32_t biasMinutes);

} // namespace tvx
