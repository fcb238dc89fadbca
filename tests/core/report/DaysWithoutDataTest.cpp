// The sentences that name the days of a range without audit data.

#include <gtest/gtest.h>

#include "core/report/DaysWithoutData.h"

namespace tvx {
namespace {

DateTime dec(int day) { return encodeDate(2026, 12, day); }

TEST(DaysWithoutData, NamesSingleDaysAndRunsOfDays)
{
    struct Case {
        const char* Name;
        std::vector<DateTime> Days;
        std::vector<std::string> Texts;
    };
    // Two neighbouring days keep a sentence each, while 20 to 31 December, all twelve of them
    // given, fold into one sentence with the count. The days arrive unsorted and 3 December comes
    // twice, yet the sentences come out by date and name it once.
    const Case cases[] = {
        {"none", {}, {}},
        {"one day", {dec(15)}, {"No audit data for KTVX on 12/15/2026."}},
        {"two days in a row stay two sentences",
         {dec(16), dec(15)},
         {"No audit data for KTVX on 12/15/2026.", "No audit data for KTVX on 12/16/2026."}},
        {"a run to the end of the range, and a day before it, given twice and out of order",
         {dec(31), dec(3), dec(20), dec(21), dec(22), dec(23), dec(24), dec(25), dec(26), dec(27), dec(28), dec(29),
          dec(30), dec(3)},
         {"No audit data for KTVX on 12/03/2026.",
          "No audit data for KTVX from 12/20/2026 to 12/31/2026 (12 days)."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noAuditDataTexts("KTVX", c.Days), c.Texts) << c.Name;
}

TEST(DaysWithoutData, IsoListIsSortedWholeDaysOnce)
{
    // Adding 0.5 gives noon of the 16th, which falls on the same day as the plain 16th, so three
    // values leave two entries.
    EXPECT_EQ(isoDayList({dec(16) + 0.5, dec(15), dec(16)}), (std::vector<std::string>{"2026-12-15", "2026-12-16"}));
}

} // namespace
} // namespace tvx
