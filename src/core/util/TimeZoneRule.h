#pragma once
// A time zone's rule in the SYSTEMTIME convention: what the time zone catalog
// (core/settings/TimeZones.h) reads from ICU and the local-time rules
// (core/engine/LocalTime.h) evaluate for each report day.

#include <cstdint>
#include <string>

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

} // namespace tvx
