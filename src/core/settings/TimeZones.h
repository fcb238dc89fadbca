#pragma once
// The time zone catalog: the zones a station can be set to, with their
// daylight-saving rules in the SYSTEMTIME convention (core/util/TimeZoneRule.h).
//
// The catalog comes from ICU. A zone's key name is its Windows time zone
// identifier ("Eastern Standard Time"), so a key name stored in the settings
// file keeps naming the same zone; each key stands for its primary ICU zone
// ("America/New_York"). An ICU zone identifier is accepted as a key name too.
//
// Rules: Bias = -(standard offset from UTC in minutes); DaylightBias =
// -(daylight saving in minutes), normally -60; StandardBias 0. DaylightDate is
// when daylight time starts, in local standard time; StandardDate when standard
// time resumes, in local daylight time. Each is a yearly rule (Year 0, Day the
// occurrence 1 to 4 or 5 for the last of DayOfWeek in Month) when the year's
// transition follows a weekday rule, else the fixed date of the transition. A
// zone without daylight saving in the year has both dates all zero and
// DaylightBias 0. In a year in which daylight saving begins or ends for good,
// the missing transition is given as a fixed date just outside the year (the
// last day of the year before, or the first day of the year after), so that
// every day of the year evaluates correctly.

#include <string>
#include <vector>

#include "core/util/TimeZoneRule.h"

namespace tvx {

struct TimeZoneEntry {
    std::string KeyName;      // the zone's key name, at most 100 characters
    std::string DisplayName;  // "(UTC-05:00) Eastern Time ...", at most 100 characters
    std::string KeyPath;      // the ICU zone the key stands for, "America/New_York"
    TimeZoneInformation Info;
};

// The rule of the zone in force in the given year (1 to 9999), or, for year 0,
// in the current year of the system clock. Names: English long standard and
// daylight names. False (and info all zero) for an unknown key name, a year
// out of range or a failure of ICU.
bool getTimeZoneInfo(const std::string& keyName, int year, TimeZoneInformation& info);

// A daylight-saving transition as text: "M3.2.0/02:00" (month, week 1 to 4
// or 5 for the last, weekday with 0 = Sunday), a fixed date
// "2019-03-31/01:00", or "-" when the zone has none; ":ss" is added when the
// seconds are not 0.
std::string zoneRuleText(const SystemTime& transition);

// Every zone of the catalog, in key name order, with its rule for the year
// (0: the current year). False, with an empty list, only when the catalog
// cannot be read.
bool loadTimeZoneList(std::vector<TimeZoneEntry>& list, int year = 0);

// Zone order: Bias descending (the zone farthest west first), then display
// name ascending, comparing letters without regard to case.
bool timeZoneOrderLess(const TimeZoneEntry& a, const TimeZoneEntry& b);
void sortTimeZoneList(std::vector<TimeZoneEntry>& list);

// The index in list of the machine's zone; -1 when none matches. hostZone names
// the machine's zone (an ICU zone identifier or a key name); empty asks ICU for
// the host's zone. The entry whose key name is the host zone's key wins; failing
// that, the last entry whose standard name equals the host zone's standard name
// (without regard to case).
int localTimeZoneIndex(const std::vector<TimeZoneEntry>& list, const std::string& hostZone = {});

} // namespace tvx
