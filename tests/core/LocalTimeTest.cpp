/*
 * Checks how a time zone record becomes the bias for a moment and from there a local time.
 * getDstState classifies a local day and works out the two changeover moments of its year; the
 * caller then sets ObserveDST, and getBiasAt or a DayBias made from that state answers for any
 * Unix second. unixToLocal applies the bias. Three sample zones cover daylight time inside one
 * year, across New Year, and on fixed dates.
 */
#include "core/engine/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tvx;

namespace {

// Year is left at its default, which makes this a yearly rule: the given occurrence of a weekday
// in a month. DayOfWeek counts from 0 for Sunday, unlike the 1 to 7 that nthWeekdayOfMonth takes.
SystemTime rule(uint16_t month, uint16_t dayOfWeek, uint16_t occurrence, uint16_t hour) {
    SystemTime t;
    t.Month = month;
    t.DayOfWeek = dayOfWeek;
    t.Day = occurrence;
    t.Hour = hour;
    return t;
}

// With a year set, Day is a day of the month and DayOfWeek plays no part.
SystemTime fixed(uint16_t year, uint16_t month, uint16_t day, uint16_t hour) {
    SystemTime t;
    t.Year = year;
    t.Month = month;
    t.Day = day;
    t.Hour = hour;
    return t;
}

// Biases are minutes to add to local time to reach UTC, so zones to the west are positive.
// DaylightBias is added on top: 300 becomes 240, and -600 becomes -660. The daylight date comes
// before the standard one in the arguments.
TimeZoneInformation zone(int32_t bias, SystemTime daylight, SystemTime standard) {
    TimeZoneInformation z;
    z.Bias = bias;
    z.DaylightBias = -60;
    z.DaylightDate = daylight;
    z.StandardDate = standard;
    return z;
}

// Five hours west; daylight time from the second Sunday of March 02:00 to the
// first Sunday of November 02:00.
const TimeZoneInformation kEastern = zone(300, rule(3, 0, 2, 2), rule(11, 0, 1, 2));
// Ten hours east; daylight time from the first Sunday of October 02:00 to the
// first Sunday of April 03:00.
const TimeZoneInformation kSouthern = zone(-600, rule(10, 0, 1, 2), rule(4, 0, 1, 3));
// Daylight time on fixed dates of 2019: March 31 01:00 to October 27 02:00.
const TimeZoneInformation kFixed = zone(0, fixed(2019, 3, 31, 1), fixed(2019, 10, 27, 2));

DateTime day(int y, int m, int d) { return encodeDate(y, m, d); }

} // namespace

TEST(LocalTimeTest, nthWeekdayOfMonth) {
    struct Case { int year, month, n, weekday; DateTime expected; };
    // An n of 5 means the last such weekday, even when the month has only four: February 2019 has
    // Sundays on 3, 10, 17 and 24, so the answer is the 24th. When all five exist, as in September
    // 2019, it is the fifth. Any argument out of range gives 0.
    const Case cases[] = {
        {2019, 2, 5, 1, day(2019, 2, 24)},   // last Sunday of February
        {2019, 3, 2, 1, day(2019, 3, 10)},   // second Sunday of March
        {2019, 11, 1, 1, day(2019, 11, 3)},  // first Sunday of November
        {2019, 9, 1, 1, day(2019, 9, 1)},    // the first of the month is that weekday
        {2019, 6, 5, 1, day(2019, 6, 30)},   // the last day of the month is that weekday
        {2019, 9, 5, 1, day(2019, 9, 29)},
        {2020, 2, 5, 7, day(2020, 2, 29)},   // last Saturday of a leap February
        {2019, 12, 4, 3, day(2019, 12, 24)}, // fourth Tuesday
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
        EXPECT_EQ(nthWeekdayOfMonth(c.year, c.month, c.n, c.weekday), c.expected);
    }
}

TEST(LocalTimeTest, StateOfEachDay) {
    struct Case { const char* name; const TimeZoneInformation* zone; DateTime day; uint8_t state; };
    // A changeover day has a state of its own that holds for the whole day, evening included,
    // since the bias differs within it. In the southern zone daylight time starts later in the
    // year than it ends, so January and December are both daylight and June is standard.
    const Case cases[] = {
        {"eastern Jan 15", &kEastern, day(2019, 1, 15), DstState::Standard},
        {"eastern Mar 9", &kEastern, day(2019, 3, 9), DstState::Standard},
        {"eastern Mar 10", &kEastern, day(2019, 3, 10), DstState::DaylightStarts},
        {"eastern Mar 10 evening", &kEastern, day(2019, 3, 10) + 0.9, DstState::DaylightStarts},
        {"eastern Mar 11", &kEastern, day(2019, 3, 11), DstState::Daylight},
        {"eastern Jul 1", &kEastern, day(2019, 7, 1) + 0.5, DstState::Daylight},
        {"eastern Nov 2", &kEastern, day(2019, 11, 2), DstState::Daylight},
        {"eastern Nov 3", &kEastern, day(2019, 11, 3), DstState::StandardResumes},
        {"eastern Nov 4", &kEastern, day(2019, 11, 4), DstState::Standard},
        {"eastern Dec 31", &kEastern, day(2019, 12, 31), DstState::Standard},
        {"southern Jan 15", &kSouthern, day(2019, 1, 15), DstState::Daylight},
        {"southern Apr 7", &kSouthern, day(2019, 4, 7), DstState::StandardResumes},
        {"southern Jun 15", &kSouthern, day(2019, 6, 15), DstState::Standard},
        {"southern Oct 6", &kSouthern, day(2019, 10, 6), DstState::DaylightStarts},
        {"southern Dec 31", &kSouthern, day(2019, 12, 31), DstState::Daylight},
        {"fixed Mar 31", &kFixed, day(2019, 3, 31), DstState::DaylightStarts},
        {"fixed Jun 1", &kFixed, day(2019, 6, 1), DstState::Daylight},
        {"fixed Oct 27", &kFixed, day(2019, 10, 27), DstState::StandardResumes},
        {"fixed Dec 1", &kFixed, day(2019, 12, 1), DstState::Standard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DstState s = getDstState(*c.zone, c.day);
        EXPECT_EQ(s.State, c.state);
        // Bias stays the standard one even on a daylight day; the daylight part is kept apart in
        // DaylightBias.
        EXPECT_EQ(s.Bias, c.zone->Bias);
        EXPECT_EQ(s.DaylightBias, -60);
        // Observing daylight time is a choice of the caller, so it starts switched off and must be
        // set before asking for a bias.
        EXPECT_FALSE(s.ObserveDST);
    }
}

TEST(LocalTimeTest, TransitionMomentsOfTheDaysYear) {
    struct Case { const TimeZoneInformation* zone; DateTime day; DateTime daylight, standard; };
    // The rules are worked out for the year of the given day, so the eastern start moves from
    // March 10 in 2019 to March 8 in 2020. Both moments belong to that one year, which puts the
    // southern standard start before its daylight start.
    const Case cases[] = {
        {&kEastern, day(2019, 7, 1), day(2019, 3, 10) + 2 / 24.0, day(2019, 11, 3) + 2 / 24.0},
        {&kEastern, day(2020, 7, 1), day(2020, 3, 8) + 2 / 24.0, day(2020, 11, 1) + 2 / 24.0},
        {&kSouthern, day(2019, 1, 15), day(2019, 10, 6) + 2 / 24.0, day(2019, 4, 7) + 3 / 24.0},
        {&kFixed, day(2019, 6, 1), day(2019, 3, 31) + 1 / 24.0, day(2019, 10, 27) + 2 / 24.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatDateTime("yyyy-mm-dd", c.day));
        const DstState s = getDstState(*c.zone, c.day);
        // Comparing whole seconds keeps the last bits of fractions such as 2 / 24.0 out of the
        // result.
        EXPECT_EQ(dateTimeToUnixSecs(s.DaylightStart), dateTimeToUnixSecs(c.daylight));
        EXPECT_EQ(dateTimeToUnixSecs(s.StandardStart), dateTimeToUnixSecs(c.standard));
    }
}

TEST(LocalTimeTest, BiasAndLocalTimeAroundTransitions) {
    struct Case {
        const char* name;
        const TimeZoneInformation* zone;
        DateTime day;
        int64_t utc;
        int32_t bias;
        const char* local;
    };
    // Each changeover hour is read on the clock in force just before it. The eastern start at
    // 02:00 standard time is 02:00 + 300 minutes, or 07:00 UTC; its end at 02:00 daylight time is
    // 02:00 + 240 minutes, or 06:00 UTC. One second therefore takes the local clock from 01:59:59
    // to 03:00:00 in March, and from 01:59:59 back to 01:00:00 in November.
    const Case cases[] = {
        {"eastern starts, before", &kEastern, day(2019, 3, 10), 1552201199, 300, "01:59:59"},
        {"eastern starts, at", &kEastern, day(2019, 3, 10), 1552201200, 240, "03:00:00"},
        {"eastern ends, before", &kEastern, day(2019, 11, 3), 1572760799, 240, "01:59:59"},
        {"eastern ends, at", &kEastern, day(2019, 11, 3), 1572760800, 300, "01:00:00"},
        {"southern starts, before", &kSouthern, day(2019, 10, 6), 1570291199, -600, "01:59:59"},
        {"southern starts, at", &kSouthern, day(2019, 10, 6), 1570291200, -660, "03:00:00"},
        {"southern ends, before", &kSouthern, day(2019, 4, 7), 1554566399, -660, "02:59:59"},
        {"southern ends, at", &kSouthern, day(2019, 4, 7), 1554566400, -600, "02:00:00"},
        {"fixed starts, before", &kFixed, day(2019, 3, 31), 1553993999, 0, "00:59:59"},
        {"fixed starts, at", &kFixed, day(2019, 3, 31), 1553994000, -60, "02:00:00"},
        {"fixed ends, before", &kFixed, day(2019, 10, 27), 1572137999, -60, "01:59:59"},
        {"fixed ends, at", &kFixed, day(2019, 10, 27), 1572138000, 0, "01:00:00"},
        {"eastern summer", &kEastern, day(2019, 7, 1), 1561982400, 240, "08:00:00"},
        {"eastern winter", &kEastern, day(2019, 1, 15), 1547560800, 300, "09:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DstState s = getDstState(*c.zone, c.day);
        // Without this getBiasAt would return the standard bias in each case, as the last check in
        // the loop shows.
        s.ObserveDST = true;
        const int32_t bias = getBiasAt(c.utc, s);
        EXPECT_EQ(bias, c.bias);
        EXPECT_EQ(formatDateTime("hh:nn:ss", unixToLocal(c.utc, bias)), c.local);
        // Without daylight saving the standard bias holds all day.
        s.ObserveDST = false;
        EXPECT_EQ(getBiasAt(c.utc, s), c.zone->Bias);
    }
}

TEST(LocalTimeTest, DayBiasAgreesWithTheBiasOfEachMoment) {
    // Days of each state, the transition days among them, with and without
    // daylight saving observed: every minute of the day and the seconds
    // either side of each transition read the bias getBiasAt gives.
    struct Case {
        const TimeZoneInformation* zone;
        DateTime day;
    };
    const Case cases[] = {
        {&kEastern, day(2019, 3, 10)}, {&kEastern, day(2019, 11, 3)}, {&kEastern, day(2019, 7, 1)},
        {&kEastern, day(2019, 1, 15)}, {&kSouthern, day(2019, 10, 6)}, {&kSouthern, day(2019, 4, 7)},
        {&kSouthern, day(2019, 7, 1)}, {&kFixed, day(2019, 3, 31)},    {&kFixed, day(2019, 10, 27)},
    };
    for (const Case& c : cases) {
        for (const bool observe : {true, false}) {
            SCOPED_TRACE(formatDateTime("yyyy-mm-dd", c.day) + (observe ? " observed" : " not observed"));
            DstState s = getDstState(*c.zone, c.day);
            s.ObserveDST = observe;
            // The flag must be set before this call, because the DayBias is built from the state
            // as it stands here.
            const DayBias bias = dayBiasOf(s);
            // Three days are scanned from the UTC midnight before the date, since a local day does
            // not line up with the UTC one. The southern change on October 6 at 02:00 falls at
            // 16:00 UTC on October 5, which a scan of the date alone would miss.
            const int64_t start = dateTimeToUnixSecs(c.day) - 86400;
            // The changeovers fall on whole minutes, so a step of 60 with one second either side
            // meets both edges of each.
            for (int64_t t = start; t < start + 3 * 86400; t += 60)
                for (int64_t near = -1; near <= 1; ++near)
                    ASSERT_EQ(bias.at(t + near), getBiasAt(t + near, s)) << t + near;
        }
    }
}

TEST(LocalTimeTest, ZoneWithoutDaylightSavingIsStandardAllYear) {
    // Neither changeover date is set, so there is nothing to switch between. The local name hides
    // the zone helper in this test.
    TimeZoneInformation zone;
    zone.Bias = -330;
    // The list is evaluated before the loop variable comes into scope, so day still names the
    // helper there; inside the body it is the value.
    for (DateTime day : {day(2019, 1, 1), day(2019, 3, 10), day(2019, 7, 1), day(2019, 11, 3)}) {
        SCOPED_TRACE(formatDateTime("yyyy-mm-dd", day));
        DstState s = getDstState(zone, day);
        s.ObserveDST = true;
        EXPECT_EQ(s.State, DstState::Standard);
        // A moment of 0.0 stands for no changeover.
        EXPECT_EQ(s.DaylightStart, 0.0);
        EXPECT_EQ(s.StandardStart, 0.0);
        EXPECT_EQ(getBiasAt(dateTimeToUnixSecs(day), s), -330);
    }
}

TEST(LocalTimeTest, GarbageZoneRecordsGiveNoDate) {
    const SystemTime garbage[] = {
        rule(0, 0, 1, 2),        // month 0
        rule(13, 0, 1, 2),       // month 13
        rule(3, 9, 2, 2),        // day-of-week 9
        rule(3, 0, 7, 2),        // occurrence 7
        fixed(2019, 2, 30, 2),   // no such date
        fixed(2019, 0, 1, 2),
    };
    // Every pairing is tried, so both dates are unusable in each zone, whether for the same reason
    // or for different ones.
    for (const SystemTime& a : garbage)
        for (const SystemTime& b : garbage) {
            DstState s = getDstState(zone(300, a, b), day(2019, 7, 1));
            s.ObserveDST = true;
            EXPECT_EQ(s.State, DstState::Standard);
            EXPECT_EQ(s.DaylightStart, 0.0);
            EXPECT_EQ(s.StandardStart, 0.0);
            // This second is noon UTC on July 1, when the eastern zone with valid rules gives 240;
            // 300 shows that no daylight time was applied.
            EXPECT_EQ(getBiasAt(1561982400, s), 300);
        }
    DstState unknown;
    // A state outside the known values falls back to the standard bias, even with daylight time
    // observed.
    unknown.State = 7;
    unknown.Bias = 120;
    unknown.DaylightBias = -60;
    unknown.ObserveDST = true;
    EXPECT_EQ(getBiasAt(1561982400, unknown), 120);
}

TEST(LocalTimeTest, UnixToLocalAndBack) {
    // Zero seconds is taken as no time and gives 0.0, not 19:00 on the last day of 1969. One
    // second later the conversion is the ordinary one.
    EXPECT_EQ(unixToLocal(0, 300), 0.0);
    EXPECT_EQ(formatDateTime("yyyy-mm-dd hh:nn:ss", unixToLocal(1, 300)), "1969-12-31 19:00:01");
    // Moving the largest 32-bit second ten hours ahead goes past the 32-bit range, so the sum
    // needs a wider type.
    EXPECT_EQ(formatDateTime("yyyy-mm-dd hh:nn:ss", unixToLocal(2147483647, -600)),
              "2038-01-19 13:14:07");
    EXPECT_EQ(dateTimeToUnixSecs(unixToLocal(1552201199, 0)), 1552201199);
}

TEST(LocalTimeTest, DateTimeToUnixSecsRoundsToTheNearestSecond) {
    struct Case { DateTime value; int64_t secs; };
    // Rounding to the nearest second matters because day fractions are inexact and could land just
    // below the second meant. It also means 06:59:59.999 counts as 07:00:00, while 06:59:59.400
    // stays at 06:59:59. Times before the epoch are negative: half a day earlier is -43200.
    const Case cases[] = {
        {kUnixEpochDateTime, 0},
        {kUnixEpochDateTime + 0.4 / 86400, 0},
        {kUnixEpochDateTime + 0.6 / 86400, 1},
        {kUnixEpochDateTime - 0.5, -43200},
        {encodeDate(2038, 1, 19) + encodeTime(3, 14, 7), 2147483647},
        {encodeDate(2019, 3, 10) + encodeTime(6, 59, 59, 999), 1552201200},
        {encodeDate(2019, 3, 10) + encodeTime(6, 59, 59, 400), 1552201199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secs);
        EXPECT_EQ(dateTimeToUnixSecs(c.value), c.secs);
    }
    // A value too large to be a date gives 0, the same result as the epoch itself.
    EXPECT_EQ(dateTimeToUnixSecs(1e300), 0);
}
