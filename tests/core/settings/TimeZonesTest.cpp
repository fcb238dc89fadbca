/*
 * Checks the time zone rules that decide which local time a report shows. getTimeZoneInfo turns a
 * zone key and a year into biases and change dates, getDstState works out from them the state of
 * one day, and getBiasAt gives the bias at a moment of that day. The tests follow this chain for
 * days on which clocks change and for a zone that gave up daylight time. The rest covers the zone
 * list: its contents, its order and how the host's own zone is found in it.
 */
#include "core/settings/TimeZones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/engine/LocalTime.h"
#include "core/util/DateTime.h"

using namespace tvx;

namespace {

// A yearly rule: the occurrence (5 = last) of the weekday (0 = Sunday) in the month.
SystemTime yearly(uint16_t month, uint16_t occurrence, uint16_t hour)
{
    // yearly(3, 2, 2) is the second Sunday of March at 02:00, and yearly(10, 5, 2) the last Sunday
    // of October at 02:00.
    SystemTime t;
    t.Month = month;
    t.DayOfWeek = 0;
    t.Day = occurrence;
    t.Hour = hour;
    return t;
}

int64_t unixSecs(int y, int m, int d, int hh, int mm, int ss)
{
    return dateTimeToUnixSecs(encodeDate(y, m, d) + encodeTime(hh, mm, ss));
}

// Local time of a UTC moment in the report of the given day for a station in
// the zone, as the reports show it.
std::string localAt(const TimeZoneInformation& zone, bool observe, DateTime day, int64_t utc,
                    const char* pattern = "hh:nn:ss")
{
    // The state belongs to the day of the report, while the bias is taken at the moment itself,
    // which matters on a day with a change. ObserveDST is set afterwards because getDstState knows
    // the zone and the day but not the station's setting.
    DstState state = getDstState(zone, day);
    state.ObserveDST = observe;
    return formatDateTime(pattern, unixToLocal(utc, getBiasAt(utc, state)));
}

} // namespace

TEST(TimeZonesTest, RulesOfWellKnownZones)
{
    struct Case {
        const char* key;
        int32_t bias, daylightBias;
        SystemTime daylight, standard;
    };
    // Biases are minutes to add to local time to get UTC, so zones west of Greenwich are positive.
    // Eastern time is 300 in winter and 300 - 60 = 240 in summer. The hour of a change is in the
    // local time that applies just before it, hence 2 and 1 for London though both changes fall at
    // 01:00 UTC. In Sydney daylight time begins in October and ends in April, so the daylight date
    // comes later in the year than the standard date.
    const Case cases[] = {
        {"Eastern Standard Time", 300, -60, yearly(3, 2, 2), yearly(11, 1, 2)},
        {"GMT Standard Time", 0, -60, yearly(3, 5, 1), yearly(10, 5, 2)},
        {"AUS Eastern Standard Time", -600, -60, yearly(10, 1, 2), yearly(4, 1, 3)},
        {"US Mountain Standard Time", 420, 0, SystemTime{}, SystemTime{}},
        {"UTC", 0, 0, SystemTime{}, SystemTime{}},
        {"India Standard Time", -330, 0, SystemTime{}, SystemTime{}},
    };
    // All three years must give the same rules, including 2008, which directly follows the rule
    // changes tested in YearSpecificRule.
    for (int year : {2008, 2019, 2024}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " " + std::to_string(year));
            TimeZoneInformation info;
            ASSERT_TRUE(getTimeZoneInfo(c.key, year, info));
            EXPECT_EQ(info.Bias, c.bias);
            EXPECT_EQ(info.StandardBias, 0);
            EXPECT_EQ(info.DaylightBias, c.daylightBias);
            EXPECT_EQ(info.DaylightDate, c.daylight);
            EXPECT_EQ(info.StandardDate, c.standard);
        }
    }
}

TEST(TimeZonesTest, NamesInEnglish)
{
    TimeZoneInformation info;
    ASSERT_TRUE(getTimeZoneInfo("Eastern Standard Time", 2019, info));
    EXPECT_EQ(info.StandardName, "Eastern Standard Time");
    EXPECT_EQ(info.DaylightName, "Eastern Daylight Time");
    ASSERT_TRUE(getTimeZoneInfo("GMT Standard Time", 2019, info));
    // The key and the name are different things: the key says "GMT Standard Time", while the name
    // shown is "Greenwich Mean Time".
    EXPECT_EQ(info.StandardName, "Greenwich Mean Time");
    EXPECT_EQ(info.DaylightName, "British Summer Time");
}

TEST(TimeZonesTest, YearSpecificRule)
{
    TimeZoneInformation info;
    // The United States moved its changes in 2007, so two neighbouring years must give different
    // dates for the same key. A rule kept from one year for another would fail here.
    ASSERT_TRUE(getTimeZoneInfo("Eastern Standard Time", 2006, info));
    EXPECT_EQ(info.Bias, 300);
    EXPECT_EQ(info.DaylightDate, yearly(4, 1, 2));   // first Sunday of April
    EXPECT_EQ(info.StandardDate, yearly(10, 5, 2));  // last Sunday of October
    ASSERT_TRUE(getTimeZoneInfo("Eastern Standard Time", 2007, info));
    EXPECT_EQ(info.DaylightDate, yearly(3, 2, 2));
    EXPECT_EQ(info.StandardDate, yearly(11, 1, 2));

    // Eastern Australia kept its older rule until 2007: standard time from the
    // last Sunday of March, daylight time from the last Sunday of October.
    ASSERT_TRUE(getTimeZoneInfo("AUS Eastern Standard Time", 2007, info));
    EXPECT_EQ(info.StandardDate, yearly(3, 5, 3));
    EXPECT_EQ(info.DaylightDate, yearly(10, 5, 2));
}

TEST(TimeZonesTest, EasternStationOnTheDaysOfChange)
{
    TimeZoneInformation zone;
    ASSERT_TRUE(getTimeZoneInfo("Eastern Standard Time", 2019, zone));
    const DateTime march10 = encodeDate(2019, 3, 10);
    const DateTime november3 = encodeDate(2019, 11, 3);
    EXPECT_EQ(localAt(zone, true, march10, unixSecs(2019, 3, 10, 6, 59, 59)), "01:59:59");
    // 07:00 UTC less 300 minutes would be 02:00, the moment of the change. From there the bias is
    // 240, so the clock goes from 01:59:59 straight to 03:00:00.
    EXPECT_EQ(localAt(zone, true, march10, unixSecs(2019, 3, 10, 7, 0, 0)), "03:00:00");
    EXPECT_EQ(localAt(zone, true, november3, unixSecs(2019, 11, 3, 5, 59, 59)), "01:59:59");
    // The second before is 05:59:59 less 240 minutes, or 01:59:59. At 06:00 the bias is 300 again
    // and the clock returns to 01:00:00, so this local hour occurs twice in the report.
    EXPECT_EQ(localAt(zone, true, november3, unixSecs(2019, 11, 3, 6, 0, 0)), "01:00:00");
    // A station that doesn't observe daylight time stays at 300 minutes, so the same moment reads
    // 02:00:00.
    EXPECT_EQ(localAt(zone, false, march10, unixSecs(2019, 3, 10, 7, 0, 0)), "02:00:00");
    EXPECT_EQ(localAt(zone, true, encodeDate(2019, 7, 1), unixSecs(2019, 7, 1, 16, 0, 0)), "12:00:00");
}

TEST(TimeZonesTest, YearInWhichDaylightSavingEndsForGood)
{
    // Brasilia time: daylight time ended on 2019-02-17 and did not come back
    // that November. Every day of 2019 must come out right, including the
    // first hours of the year, which were still daylight time.
    TimeZoneInformation zone;
    ASSERT_TRUE(getTimeZoneInfo("E. South America Standard Time", 2019, zone));
    EXPECT_EQ(zone.Bias, 180);
    EXPECT_EQ(zone.DaylightBias, -60);
    EXPECT_EQ(getDstState(zone, encodeDate(2019, 1, 1)).State, DstState::Daylight);
    EXPECT_EQ(getDstState(zone, encodeDate(2019, 1, 15)).State, DstState::Daylight);
    // The day of the change has a state of its own, because its bias depends on the hour. The days
    // on either side have one bias throughout.
    EXPECT_EQ(getDstState(zone, encodeDate(2019, 2, 17)).State, DstState::StandardResumes);
    EXPECT_EQ(getDstState(zone, encodeDate(2019, 6, 1)).State, DstState::Standard);
    EXPECT_EQ(getDstState(zone, encodeDate(2019, 12, 15)).State, DstState::Standard);
    // 02:30 UTC less 120 minutes is 00:30 on the same day. With the standard bias of 180 it would
    // be 23:30 on the day before, so the pattern shows the date too.
    EXPECT_EQ(localAt(zone, true, encodeDate(2019, 1, 1), unixSecs(2019, 1, 1, 2, 30, 0), "yyyy-mm-dd hh:nn"),
              "2019-01-01 00:30");
    // 15:00 less 180 minutes is 12:00. Had daylight time come back in November, this would read
    // 13:00.
    EXPECT_EQ(localAt(zone, true, encodeDate(2019, 12, 31), unixSecs(2019, 12, 31, 15, 0, 0), "hh:nn"), "12:00");

    // The year before still has both changes as weekday rules.
    ASSERT_TRUE(getTimeZoneInfo("E. South America Standard Time", 2018, zone));
    // These changes fall at midnight, hence hour 0: the first Sunday of November and the third
    // Sunday of February.
    EXPECT_EQ(zone.DaylightDate, yearly(11, 1, 0));
    EXPECT_EQ(zone.StandardDate, yearly(2, 3, 0));

    ASSERT_TRUE(getTimeZoneInfo("E. South America Standard Time", 2020, zone));
    // A year without changes has blank dates and no daylight bias, as a zone that knows no
    // daylight time does.
    EXPECT_EQ(zone.DaylightDate, SystemTime{});
    EXPECT_EQ(zone.StandardDate, SystemTime{});
    EXPECT_EQ(zone.DaylightBias, 0);
}

TEST(TimeZonesTest, keyNames)
{
    TimeZoneInformation byKey, other;
    ASSERT_TRUE(getTimeZoneInfo("Eastern Standard Time", 2019, byKey));
    ASSERT_TRUE(getTimeZoneInfo("eastern standard time", 2019, other));  // key names ignore case
    EXPECT_EQ(other.DaylightDate, byKey.DaylightDate);
    ASSERT_TRUE(getTimeZoneInfo("America/New_York", 2019, other));       // an ICU zone identifier
    EXPECT_EQ(other.Bias, byKey.Bias);
    EXPECT_EQ(other.DaylightDate, byKey.DaylightDate);
    EXPECT_EQ(other.StandardDate, byKey.StandardDate);

    for (const char* bad : {"", "Nowhere Standard Time", "Etc/Unknown", "Mars/Olympus_Mons"}) {
        SCOPED_TRACE(bad);
        // The value is set beforehand to show that a failed lookup clears the result and doesn't
        // leave the previous zone in it.
        other.Bias = 123;
        EXPECT_FALSE(getTimeZoneInfo(bad, 2019, other));
        EXPECT_EQ(other.Bias, 0);
        EXPECT_EQ(other.StandardName, "");
    }
    // Years outside the range are refused. 0 is accepted and has a meaning of its own, shown in
    // the next test.
    EXPECT_FALSE(getTimeZoneInfo("Eastern Standard Time", 10000, other));
    EXPECT_FALSE(getTimeZoneInfo("Eastern Standard Time", -1, other));
}

TEST(TimeZonesTest, YearZeroIsTheStandingRule)
{
    TimeZoneInformation info;
    // This zone has no daylight time, so the expected bias doesn't depend on the year in which the
    // test runs.
    ASSERT_TRUE(getTimeZoneInfo("US Mountain Standard Time", 0, info));
    EXPECT_EQ(info.Bias, 420);
    EXPECT_EQ(info.StandardName, "Mountain Standard Time");
}

TEST(TimeZonesTest, ListOfZones)
{
    std::vector<TimeZoneEntry> list;
    ASSERT_TRUE(loadTimeZoneList(list, 2019));
    // Only a lower bound, because the number of zones follows the zone data in use.
    ASSERT_GT(list.size(), 100u);

    std::set<std::string> keys, displays;
    for (const TimeZoneEntry& e : list) {
        keys.insert(e.KeyName);
        displays.insert(e.DisplayName);
        EXPECT_LE(e.KeyName.size(), 100u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with "(UTC".
        EXPECT_EQ(e.DisplayName.rfind("(UTC", 0), 0u) << e.DisplayName;
    }
    // Sets drop repeated values, so equal sizes mean that no key and no display name occurs twice.
    EXPECT_EQ(keys.size(), list.size());
    EXPECT_EQ(displays.size(), list.size()) << "display names must tell the zones apart";

    const auto eastern = std::find_if(list.begin(), list.end(),
                                      [](const TimeZoneEntry& e) { return e.KeyName == "Eastern Standard Time"; });
    ASSERT_NE(eastern, list.end());
    EXPECT_EQ(eastern->DisplayName.rfind("(UTC-05:00) Eastern Time", 0), 0u) << eastern->DisplayName;
    EXPECT_EQ(eastern->KeyPath, "America/New_York");
    TimeZoneInformation direct;
    ASSERT_TRUE(getTimeZoneInfo("Eastern Standard Time", 2019, direct));
    // An entry carries the rules of the year the list was loaded for, and they must agree with a
    // direct lookup.
    EXPECT_EQ(eastern->Info.DaylightDate, direct.DaylightDate);
    EXPECT_EQ(eastern->Info.StandardName, direct.StandardName);

    for (const char* key : {"GMT Standard Time", "AUS Eastern Standard Time", "Dateline Standard Time", "UTC"}) {
        EXPECT_TRUE(keys.count(key)) << key;
    }
    const auto india = std::find_if(list.begin(), list.end(),
                                    [](const TimeZoneEntry& e) { return e.KeyName == "India Standard Time"; });
    ASSERT_NE(india, list.end());
    EXPECT_EQ(india->DisplayName.rfind("(UTC+05:30) ", 0), 0u) << india->DisplayName;
}

TEST(TimeZonesTest, ZoneOrder)
{
    auto entry = [](const char* display, int32_t bias) {
        TimeZoneEntry e;
        e.DisplayName = display;
        e.Info.Bias = bias;
        return e;
    };
    std::vector<TimeZoneEntry> list = {entry("(UTC+01:00) b", -60), entry("(UTC-05:00) beta", 300),
                                        entry("(UTC) z", 0), entry("(UTC-05:00) Alpha", 300),
                                        entry("(UTC-05:00) alpha 2", 300)};
    // The largest bias comes first, which puts the west before the east: 300, then 0, then -60.
    // The three entries with 300 are put in order by their display names.
    sortTimeZoneList(list);
    std::vector<std::string> order;
    for (const TimeZoneEntry& e : list)
        order.push_back(e.DisplayName);
    EXPECT_EQ(order, (std::vector<std::string>{"(UTC-05:00) Alpha", "(UTC-05:00) alpha 2", "(UTC-05:00) beta",
                                               "(UTC) z", "(UTC+01:00) b"}));

    std::vector<TimeZoneEntry> zones;
    ASSERT_TRUE(loadTimeZoneList(zones, 2019));
    sortTimeZoneList(zones);
    EXPECT_TRUE(std::is_sorted(zones.begin(), zones.end(), timeZoneOrderLess));
    EXPECT_EQ(zones.front().KeyName, "Dateline Standard Time");  // the farthest west
}

TEST(TimeZonesTest, LocalZone)
{
    std::vector<TimeZoneEntry> zones;
    ASSERT_TRUE(loadTimeZoneList(zones, 2019));
    sortTimeZoneList(zones);
    const auto eastern = std::find_if(zones.begin(), zones.end(),
                                      [](const TimeZoneEntry& e) { return e.KeyName == "Eastern Standard Time"; });
    ASSERT_NE(eastern, zones.end());
    // The result is a position in the list as passed, so it holds only until the list is sorted
    // again or reloaded.
    const int expected = static_cast<int>(eastern - zones.begin());

    // Several zones share the standard name "Eastern Standard Time": the
    // host's own key decides.
    EXPECT_EQ(localTimeZoneIndex(zones, "America/New_York"), expected);
    // The Eastern entry's path is America/New_York, so comparing paths alone would not find it.
    // Detroit has to be led to the same key.
    EXPECT_EQ(localTimeZoneIndex(zones, "America/Detroit"), expected);
    EXPECT_EQ(localTimeZoneIndex(zones, "Eastern Standard Time"), expected);
    EXPECT_EQ(localTimeZoneIndex(zones, "Nowhere/Zone"), -1);

    // Without the host's key in the list: the last entry with its standard name.
    TimeZoneEntry a, b, c;
    a.KeyName = "First";
    a.Info.StandardName = "EASTERN STANDARD TIME";
    b.KeyName = "Second";
    b.Info.StandardName = "Eastern Standard Time";
    c.KeyName = "Third";
    c.Info.StandardName = "Central Standard Time";
    // The entry at 0 has the name too, in capitals, and the answer is the later one at 1. With no
    // match at all the result is -1, which must not be used as an index.
    EXPECT_EQ(localTimeZoneIndex({a, b, c}, "America/New_York"), 1);
    EXPECT_EQ(localTimeZoneIndex({c}, "America/New_York"), -1);
}
