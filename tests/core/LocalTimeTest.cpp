#include "core/engine/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tvx;

namespace {

TSystemTime Rule(uint16_t month, uint16_t dayOfWeek, uint16_t occurrence, uint16_t hour) {
    TSystemTime t;
    t.Month = month;
    t.DayOfWeek = dayOfWeek;
    t.Day = occurrence;
    t.Hour = hour;
    return t;
}

TSystemTime Fixed(uint16_t year, uint16_t month, uint16_t day, uint16_t hour) {
    TSystemTime t;
    t.Year = year;
    t.Month = month;
    t.Day = day;
    t.Hour = hour;
    return t;
}

TTimeZoneInformation Zone(int32_t bias, TSystemTime daylight, TSystemTime standard) {
    TTimeZoneInformation z;
    z.Bias = bias;
    z.DaylightBias = -60;
    z.DaylightDate = daylight;
    z.StandardDate = standard;
    return z;
}

// Five hours west; daylight time from the second Sunday of March 02:00 to the
// first Sunday of November 02:00.
const TTimeZoneInformation kEastern = Zone(300, Rule(3, 0, 2, 2), Rule(11, 0, 1, 2));
// Ten hours east; daylight time from the first Sunday of October 02:00 to the
// first Sunday of April 03:00.
const TTimeZoneInformation kSouthern = Zone(-600, Rule(10, 0, 1, 2), Rule(4, 0, 1, 3));
// Daylight time on fixed dates of 2019: March 31 01:00 to October 27 02:00.
const TTimeZoneInformation kFixed = Zone(0, Fixed(2019, 3, 31, 1), Fixed(2019, 10, 27, 2));

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

} // namespace

TEST(LocalTimeTest, NthWeekdayOfMonth) {
    struct Case { int year, month, n, weekday; TDateTime expected; };
    const Case cases[] = {
        {2019, 2, 5, 1, Day(2019, 2, 24)},   // last Sunday of February
        {2019, 3, 2, 1, Day(2019, 3, 10)},   // second Sunday of March
        {2019, 11, 1, 1, Day(2019, 11, 3)},  // first Sunday of November
        {2019, 9, 1, 1, Day(2019, 9, 1)},    // the first of the month is that weekday
        {2019, 6, 5, 1, Day(2019, 6, 30)},   // the last day of the month is that weekday
        {2019, 9, 5, 1, Day(2019, 9, 29)},
        {2020, 2, 5, 7, Day(2020, 2, 29)},   // last Saturday of a leap February
        {2019, 12, 4, 3, Day(2019, 12, 24)}, // fourth Tuesday
        {2019, 2, 6, 1, 0},
        {2019, 2, 0, 1, 0},
        {2019, 0, 1, 1, 0},
        {2019, 13, 1, 1, 0},
        {2019, 2, 1, 0, 0},
        {2019, 2, 1, 8, 0},
        {0, 2, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + " n=" +
                     std::to_string(c.n) + " weekday=" + std::to_string(c.weekday));
        EXPECT_EQ(NthWeekdayOfMonth(c.year, c.month, c.n, c.weekday), c.expected);
    }
}

TEST(LocalTimeTest, StateOfEachDay) {
    struct Case { const char* name; const TTimeZoneInformation* zone; TDateTime day; uint8_t state; };
    const Case cases[] = {
        {"eastern Jan 15", &kEastern, Day(2019, 1, 15), TDstState::Standard},
        {"eastern Mar 9", &kEastern, Day(2019, 3, 9), TDstState::Standard},
        {"eastern Mar 10", &kEastern, Day(2019, 3, 10), TDstState::DaylightStarts},
        {"eastern Mar 10 evening", &kEastern, Day(2019, 3, 10) + 0.9, TDstState::DaylightStarts},
        {"eastern Mar 11", &kEastern, Day(2019, 3, 11), TDstState::Daylight},
        {"eastern Jul 1", &kEastern, Day(2019, 7, 1) + 0.5, TDstState::Daylight},
        {"eastern Nov 2", &kEastern, Day(2019, 11, 2), TDstState::Daylight},
        {"eastern Nov 3", &kEastern, Day(2019, 11, 3), TDstState::StandardResumes},
        {"eastern Nov 4", &kEastern, Day(2019, 11, 4), TDstState::Standard},
        {"eastern Dec 31", &kEastern, Day(2019, 12, 31), TDstState::Standard},
        {"southern Jan 15", &kSouthern, Day(2019, 1, 15), TDstState::Daylight},
        {"southern Apr 7", &kSouthern, Day(2019, 4, 7), TDstState::StandardResumes},
        {"southern Jun 15", &kSouthern, Day(2019, 6, 15), TDstState::Standard},
        {"southern Oct 6", &kSouthern, Day(2019, 10, 6), TDstState::DaylightStarts},
        {"southern Dec 31", &kSouthern, Day(2019, 12, 31), TDstState::Daylight},
        {"fixed Mar 31", &kFixed, Day(2019, 3, 31), TDstState::DaylightStarts},
        {"fixed Jun 1", &kFixed, Day(2019, 6, 1), TDstState::Daylight},
        {"fixed Oct 27", &kFixed, Day(2019, 10, 27), TDstState::StandardResumes},
        {"fixed Dec 1", &kFixed, Day(2019, 12, 1), TDstState::Standard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDstState s = GetDstState(*c.zone, c.day);
        EXPECT_EQ(s.State, c.state);
        EXPECT_EQ(s.Bias, c.zone->Bias);
        EXPECT_EQ(s.DaylightBias, -60);
        EXPECT_FALSE(s.ObserveDST);
    }
}

TEST(LocalTimeTest, TransitionMomentsOfTheDaysYear) {
    struct Case { const TTimeZoneInformation* zone; TDateTime day; TDateTime daylight, standard; };
    const Case cases[] = {
        {&kEastern, Day(2019, 7, 1), Day(2019, 3, 10) + 2 / 24.0, Day(2019, 11, 3) + 2 / 24.0},
        {&kEastern, Day(2020, 7, 1), Day(2020, 3, 8) + 2 / 24.0, Day(2020, 11, 1) + 2 / 24.0},
        {&kSouthern, Day(2019, 1, 15), Day(2019, 10, 6) + 2 / 24.0, Day(2019, 4, 7) + 3 / 24.0},
        {&kFixed, Day(2019, 6, 1), Day(2019, 3, 31) + 1 / 24.0, Day(2019, 10, 27) + 2 / 24.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.day));
        const TDstState s = GetDstState(*c.zone, c.day);
        EXPECT_EQ(DateTimeToUnixSecs(s.DaylightStart), DateTimeToUnixSecs(c.daylight));
        EXPECT_EQ(DateTimeToUnixSecs(s.StandardStart), DateTimeToUnixSecs(c.standard));
    }
}

TEST(LocalTimeTest, BiasAndLocalTimeAroundTransitions) {
    struct Case {
        const char* name;
        const TTimeZoneInformation* zone;
        TDateTime day;
        int64_t utc;
        int32_t bias;
        const char* local;
    };
    const Case cases[] = {
        {"eastern starts, before", &kEastern, Day(2019, 3, 10), 1552201199, 300, "01:59:59"},
        {"eastern starts, at", &kEastern, Day(2019, 3, 10), 1552201200, 240, "03:00:00"},
        {"eastern ends, before", &kEastern, Day(2019, 11, 3), 1572760799, 240, "01:59:59"},
        {"eastern ends, at", &kEastern, Day(2019, 11, 3), 1572760800, 300, "01:00:00"},
        {"southern starts, before", &kSouthern, Day(2019, 10, 6), 1570291199, -600, "01:59:59"},
        {"southern starts, at", &kSouthern, Day(2019, 10, 6), 1570291200, -660, "03:00:00"},
        {"southern ends, before", &kSouthern, Day(2019, 4, 7), 1554566399, -660, "02:59:59"},
        {"southern ends, at", &kSouthern, Day(2019, 4, 7), 1554566400, -600, "02:00:00"},
        {"fixed starts, before", &kFixed, Day(2019, 3, 31), 1553993999, 0, "00:59:59"},
        {"fixed starts, at", &kFixed, Day(2019, 3, 31), 1553994000, -60, "02:00:00"},
        {"fixed ends, before", &kFixed, Day(2019, 10, 27), 1572137999, -60, "01:59:59"},
        {"fixed ends, at", &kFixed, Day(2019, 10, 27), 1572138000, 0, "01:00:00"},
        {"eastern summer", &kEastern, Day(2019, 7, 1), 1561982400, 240, "08:00:00"},
        {"eastern winter", &kEastern, Day(2019, 1, 15), 1547560800, 300, "09:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDstState s = GetDstState(*c.zone, c.day);
        s.ObserveDST = true;
        const int32_t bias = GetBiasAt(c.utc, s);
        EXPECT_EQ(bias, c.bias);
        EXPECT_EQ(FormatDateTime("hh:nn:ss", UnixToLocal(c.utc, bias)), c.local);
        // Without daylight saving the standard bias holds all day.
        s.ObserveDST = false;
        EXPECT_EQ(GetBiasAt(c.utc, s), c.zone->Bias);
    }
}

TEST(LocalTimeTest, ZoneWithoutDaylightSavingIsStandardAllYear) {
    TTimeZoneInformation zone;
    zone.Bias = -330;
    for (TDateTime day : {Day(2019, 1, 1), Day(2019, 3, 10), Day(2019, 7, 1), Day(2019, 11, 3)}) {
        SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", day));
        TDstState s = GetDstState(zone, day);
        s.ObserveDST = true;
        EXPECT_EQ(s.State, TDstState::Standard);
        EXPECT_EQ(s.DaylightStart, 0.0);
        EXPECT_EQ(s.StandardStart, 0.0);
        EXPECT_EQ(GetBiasAt(DateTimeToUnixSecs(day), s), -330);
    }
}

TEST(LocalTimeTest, GarbageZoneRecordsGiveNoDate) {
    const TSystemTime garbage[] = {
        Rule(0, 0, 1, 2),        // month 0
        Rule(13, 0, 1, 2),       // month 13
        Rule(3, 9, 2, 2),        // day-of-week 9
        Rule(3, 0, 7, 2),        // occurrence 7
        Fixed(2019, 2, 30, 2),   // no such date
        Fixed(2019, 0, 1, 2),
    };
    for (const TSystemTime& a : garbage)
        for (const TSystemTime& b : garbage) {
            TDstState s = GetDstState(Zone(300, a, b), Day(2019, 7, 1));
            s.ObserveDST = true;
            EXPECT_EQ(s.State, TDstState::Standard);
            EXPECT_EQ(s.DaylightStart, 0.0);
            EXPECT_EQ(s.StandardStart, 0.0);
            EXPECT_EQ(GetBiasAt(1561982400, s), 300);
        }
    TDstState unknown;
    unknown.State = 7;
    unknown.Bias = 120;
    unknown.DaylightBias = -60;
    unknown.ObserveDST = true;
    EXPECT_EQ(GetBiasAt(1561982400, unknown), 120);
}

TEST(LocalTimeTest, UnixToLocalAndBack) {
    EXPECT_EQ(UnixToLocal(0, 300), 0.0);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixToLocal(1, 300)), "1969-12-31 19:00:01");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixToLocal(2147483647, -600)),
              "2038-01-19 13:14:07");
    EXPECT_EQ(DateTimeToUnixSecs(UnixToLocal(1552201199, 0)), 1552201199);
}

TEST(LocalTimeTest, DateTimeToUnixSecsRoundsToTheNearestSecond) {
    struct Case { TDateTime value; int64_t secs; };
    const Case cases[] = {
        {kUnixEpochDateTime, 0},
        {kUnixEpochDateTime + 0.4 / 86400, 0},
        {kUnixEpochDateTime + 0.6 / 86400, 1},
        {kUnixEpochDateTime - 0.5, -43200},
        {EncodeDate(2038, 1, 19) + EncodeTime(3, 14, 7), 2147483647},
        {EncodeDate(2019, 3, 10) + EncodeTime(6, 59, 59, 999), 1552201200},
        {EncodeDate(2019, 3, 10) + EncodeTime(6, 59, 59, 400), 1552201199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secs);
        EXPECT_EQ(DateTimeToUnixSecs(c.value), c.secs);
    }
    EXPECT_EQ(DateTimeToUnixSecs(1e300), 0);
}
