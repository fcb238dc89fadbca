/*
 * Checks date arithmetic on a DateTime, a floating count of days whose fraction is the time of
 * day. Encoding is pinned first at known anchors and then over a long run of days; decoding,
 * formatting and the Unix conversion are then checked against it, mostly at the last moment before
 * a second, hour or day changes. There a tiny rounding error in the fraction would show up as a
 * wrong hour or date.
 */
#include "core/util/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

using namespace tvx;

namespace {

// Plain addition also works before day 0, because the fraction counts forward from midnight: -1 +
// 0.75 is -0.25, or 18:00 on 1899-12-29.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return encodeDate(y, mo, d) + encodeTime(h, mi, s, ms);
}

constexpr const char* kIso = "yyyy-mm-dd hh:nn:ss";

} // namespace

TEST(DateTimeTest, LeapYearsAndMonthLengths) {
    struct Case { int year; bool leap; };
    for (const Case& c : {Case{1900, false}, Case{2000, true}, Case{2019, false}, Case{2020, true},
                          Case{2100, false}, Case{2400, true}}) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(isLeapYear(c.year), c.leap);
        EXPECT_EQ(daysInMonth(c.year, 2), c.leap ? 29 : 28);
        EXPECT_EQ(isValidDate(c.year, 2, 29), c.leap);
        // Starting at -1 shows that a failed encode overwrites the output with 0.0 instead of
        // leaving it alone.
        DateTime v = -1;
        EXPECT_EQ(tryEncodeDate(c.year, 2, 29, v), c.leap);
        EXPECT_EQ(v, c.leap ? encodeDate(c.year, 3, 1) - 1 : 0.0);
    }
    EXPECT_EQ(daysInMonth(2019, 4), 30);
    EXPECT_EQ(daysInMonth(2019, 12), 31);
    EXPECT_EQ(daysInMonth(2019, 0), 0);
    EXPECT_EQ(daysInMonth(2019, 13), 0);
}

TEST(DateTimeTest, EncodeDateAnchorsAndInvalidDates) {
    EXPECT_EQ(encodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(encodeDate(1970, 1, 1), kUnixEpochDateTime);
    EXPECT_EQ(encodeDate(2000, 1, 1), 36526.0);
    // Years 1 and 9999 are the ends of the accepted range; the list below rejects 0 and 10000.
    EXPECT_EQ(encodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(encodeDate(9999, 12, 31), 2958465.0);
    for (auto [y, m, d] : {std::tuple{2019, 0, 1}, std::tuple{2019, 13, 1}, std::tuple{2019, 4, 31},
                           std::tuple{2019, 1, 0}, std::tuple{0, 1, 1}, std::tuple{10000, 1, 1}}) {
        SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
        EXPECT_FALSE(isValidDate(y, m, d));
        // An invalid date gives the same 0.0 as the valid 1899-12-30, so the value alone cannot
        // tell a caller that encoding failed.
        EXPECT_EQ(encodeDate(y, m, d), 0.0);
    }
}

// Every day of eight centuries encodes to the next count and decodes back to itself.
TEST(DateTimeTest, EveryDayRoundTripsThroughTheDayCount) {
    // The range takes in century years of both kinds, such as 1900 without a leap day and 2000
    // with one. The checks assert because one wrong day would put all later counts off.
    DateTime expected = encodeDate(1600, 1, 1);
    int expectedWeekday = dayOfWeek(expected);
    for (int y = 1600; y <= 2400; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= daysInMonth(y, m); ++d) {
                const DateTime v = encodeDate(y, m, d);
                ASSERT_EQ(v, expected) << y << "-" << m << "-" << d;
                // Decoding at noon keeps the date check well away from the rounding at midnight.
                const DateTimeParts p = decodeDateTime(v + 0.5);
                ASSERT_EQ(p.Year, y);
                ASSERT_EQ(p.Month, m);
                ASSERT_EQ(p.Day, d);
                ASSERT_EQ(p.Hour, 12);
                ASSERT_EQ(dayOfWeek(v), expectedWeekday);
                expected += 1;
                // Weekdays run from 1 to 7, so 7 % 7 + 1 wraps Saturday back to Sunday.
                expectedWeekday = expectedWeekday % 7 + 1;
            }
}

TEST(DateTimeTest, DayOfWeekAndDateOf) {
    EXPECT_EQ(dayOfWeek(encodeDate(1899, 12, 30)), 7); // Saturday
    // Day -1 needs a remainder that wraps upward; a negative one would fall outside 1 to 7.
    EXPECT_EQ(dayOfWeek(encodeDate(1899, 12, 29)), 6); // Friday, before day 0
    EXPECT_EQ(dayOfWeek(encodeDate(1970, 1, 1)), 5);   // Thursday
    EXPECT_EQ(dayOfWeek(at(2019, 3, 10, 23, 59, 59)), 1); // Sunday, late in the day
    EXPECT_EQ(dateOf(at(2019, 3, 10, 23, 59, 59, 999)), encodeDate(2019, 3, 10));
    // Less than half a millisecond before midnight already counts as the next day.
    EXPECT_EQ(dateOf(encodeDate(2019, 3, 11) - 0.4 / 86400000.0), encodeDate(2019, 3, 11));
    // The day is found by rounding down, not toward zero, which would give 0.
    EXPECT_EQ(dateOf(-0.25), -1.0);
}

TEST(DateTimeTest, DecodeIsExactAtSecondAndDayBoundaries) {
    struct Case { DateTime value; const char* text; int millisecond; };
    // Decoding rounds to the nearest millisecond before splitting the value. A quantity like 86399
    // / 86400 has no exact binary form, so cutting it off could read 23:59:58.999. At 0.4 ms
    // before midnight the rounding carries into the next year, while at 0.6 ms it yields .999 of
    // the old day.
    const Case cases[] = {
        {encodeDate(2019, 12, 31) + 86399.0 / 86400.0, "2019-12-31 23:59:59", 0},
        {at(2019, 12, 31, 23, 59, 59, 999), "2019-12-31 23:59:59", 999},
        {at(2019, 7, 1, 10, 59, 59, 999), "2019-07-01 10:59:59", 999},
        {encodeDate(2020, 1, 1) - 0.4 / 86400000.0, "2020-01-01 00:00:00", 0},
        {encodeDate(2020, 1, 1) - 0.6 / 86400000.0, "2019-12-31 23:59:59", 999},
        {at(2020, 2, 29, 12), "2020-02-29 12:00:00", 0},
        {-0.25, "1899-12-29 18:00:00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatDateTime(kIso, c.value), c.text);
        EXPECT_EQ(decodeDateTime(c.value).Millisecond, c.millisecond);
    }
}

TEST(DateTimeTest, UnusableValuesDecodeToNothing) {
    const DateTimeParts p = decodeDateTime(1e300);
    EXPECT_EQ(p.Year, 0);
    EXPECT_EQ(p.Month, 0);
    // Not-a-number decodes to zeros as well. Month 0 has no name, so mmmm adds nothing and the two
    // spaces around it stay.
    EXPECT_EQ(formatDateTime("yyyy mmmm hh:nn:ss", std::nan("")), "0000  00:00:00");
}

TEST(DateTimeTest, UnixSecondsRoundTripExactly) {
    struct Case { int64_t secs; const char* text; };
    // The values reach before the epoch and past the 32-bit limit of 2147483647.
    const Case cases[] = {
        {0, "1970-01-01 00:00:00"},
        {-1, "1969-12-31 23:59:59"},
        {86399, "1970-01-01 23:59:59"},
        {951868799, "2000-02-29 23:59:59"},
        {1552201199, "2019-03-10 06:59:59"},
        {2147483647, "2038-01-19 03:14:07"},
        {4102444799, "2099-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DateTime v = unixSecsToDateTime(c.secs);
        EXPECT_EQ(formatDateTime(kIso, v), c.text);
    }
}

// Every hour's last second from 1970 to 2100 stays in its own hour.
TEST(DateTimeTest, LastSecondOfEveryHourStaysInItsHour) {
    // Starting at 3599 and stepping by 3600 keeps each value one second short of the hour, where
    // an error upward would change the hour and one downward the second.
    for (int64_t s = 3599; s < 4102444800; s += 3600) {
        const DateTimeParts p = decodeDateTime(unixSecsToDateTime(s));
        ASSERT_EQ(p.Minute, 59) << s;
        ASSERT_EQ(p.Second, 59) << s;
        ASSERT_EQ(p.Millisecond, 0) << s;
        ASSERT_EQ(p.Hour, (s / 3600) % 24) << s;
    }
}

TEST(DateTimeTest, FormatPatterns) {
    // Month 3, day 5, minute 7 and second 9 all differ and have one digit, so a mixed-up field or
    // missing zero shows.
    const DateTime tue = at(2019, 3, 5, 14, 7, 9, 45);
    const DateTime midnight = encodeDate(2019, 12, 31);
    const DateTime noon = at(2019, 12, 31, 12);
    const DateTime morning = at(2005, 1, 2, 9, 30);
    struct Case { const char* pattern; DateTime value; const char* text; };
    // An m run of one or two letters means minutes only when it follows the hour with nothing but
    // punctuation or quoted text between; otherwise it is the month. An AM/PM marker anywhere
    // switches the hour to the 12-hour clock, even when it comes first, as in "ampm hh". Inside
    // quotes it does not, and an unclosed quote runs to the end of the pattern.
    const Case cases[] = {
        {"mmddyy", tue, "030519"},
        {"yymmdd", tue, "190305"},
        {"mm/dd/yyyy", tue, "03/05/2019"},
        {"mm/dd/yy", tue, "03/05/19"},
        {"m/d/y", tue, "3/5/19"},
        {"m/d/y", morning, "1/2/05"},
        {"yyy", at(987, 6, 7), "0987"},
        {"mmm d, yyyy", tue, "Mar 5, 2019"},
        {"mmmm dd,yyyy", tue, "March 05,2019"},
        {"mmmm dd,yyyy", midnight, "December 31,2019"},
        {"ddd dddd", tue, "Tue Tuesday"},
        {"hh:mm:ss", tue, "14:07:09"},
        {"hh:nn:ss", tue, "14:07:09"},
        {"hh:nn:ss", at(2019, 3, 5, 10, 59, 59, 999), "10:59:59"},
        {"hh:nn:ss", midnight, "00:00:00"},
        {"h:n:s", morning, "9:30:0"},
        {"mm-dd-yy hh:nn:ss", tue, "03-05-19 14:07:09"},
        {"mm/dd/yyyy h:mm ampm", tue, "03/05/2019 2:07 PM"},
        {"mm/dd/yyyy h:mm ampm", midnight, "12/31/2019 12:00 AM"},
        {"mm/dd/yyyy h:mm ampm", noon, "12/31/2019 12:00 PM"},
        {"mm/dd/yyyy h:mm ampm", morning, "01/02/2005 9:30 AM"},
        {"hh:nn:ss.zzz", tue, "14:07:09.045"},
        {"s.z", tue, "9.45"},
        {"h:nn am/pm", tue, "2:07 pm"},
        {"h:nn AM/PM", morning, "9:30 AM"},
        {"h a/p", tue, "2 p"},
        {"h A/P", midnight, "12 A"},
        {"ampm hh", tue, "PM 02"},
        // Letters in any case; minutes only right after the hour.
        {"MM/DD/YYYY HH:MM", tue, "03/05/2019 14:07"},
        {"hh'h'mm", tue, "14h07"},
        {"h:nn:mm", tue, "14:07:03"},
        {"hh x mm", tue, "14 x 03"},
        {"hh mmm", tue, "14 Mar"},
        // Quoted text is literal; other characters are copied.
        {"'mm' mm \"hh\"", tue, "mm 03 hh"},
        {"dd 'de' mmmm", tue, "05 de March"},
        {"hh 'ampm", tue, "14 ampm"},
        {"[yyyy]#-q", tue, "[2019]#-q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(c.pattern, c.value), c.text);
    }
}

TEST(DateTimeTest, parseIsoDate) {
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(parseIsoDate("2019-03-10", y, m, d));
    EXPECT_EQ(y, 2019);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 10);
    ASSERT_TRUE(parseIsoDate("2020-02-29", y, m, d));
    EXPECT_EQ(d, 29);
    // The form is strict: ten characters, hyphens in place, digits elsewhere, a real date and no
    // trimming. "-019" shows that a sign does not pass as a digit.
    for (const char* bad : {"2019-02-29", "2019-13-01", "0000-01-01", "2019-3-10", "2019/03/10",
                            "20190310", "", "2019-03-1x", " 2019-03-10", "2019-03-10 ", "-019-03-10"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseIsoDate(bad, y, m, d));
    }
}
