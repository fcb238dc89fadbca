// The day at a glance: counts per hour, category and status, on-air time,
// lateness and automation-off periods of the rows a report shows.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/report/ReportSummary.h"
#include "core/settings/CartMasks.h"

namespace tvx {
namespace {

using test::at;
using test::easternOn;
using test::kMar15_2024;
using test::Rec;
using test::utc;

// Checks the figures that summarizeReport draws from the rows a ReportModel shows. Each summary
// test loads records, describes the days in a SummaryRange and compares days, hours and totals
// with numbers worked out by hand. The summary reads the model as it stands, so filters and
// loading have to come first. spotsAndMusic gives the categories that the rows are counted under:
// carts starting with 5 are Music, those starting with 3 are Spots.
GeneralDataSet spotsAndMusic()
{
    GeneralDataSet categories;
    categories.add(makeCategoryRow("Music", "5###"));
    categories.add(makeCategoryRow("Spots", "3###"));
    return categories;
}

// A play needs a channel, since the report filter drops a PlayCart on channel 0. The length is in
// hundredths of a second, so 3000 is half a minute.
Rec play(int32_t realTime, const char* cart, int32_t length)
{
    return Rec(ttPlayCart, realTime).ch(1).cart(cart).length(length);
}

// Returns a reference into the given day, so the day must outlive it. A missing hour throws, which
// fails the test at once. On a day with a repeated hour the default finds the first pass.
const SummaryHour& hourOf(const DaySummary& day, int hour, bool secondPass = false)
{
    for (const SummaryHour& h : day.Hours)
        if (h.Hour == hour && h.SecondPass == secondPass)
            return h;
    throw std::runtime_error("no such hour");
}

// Eight rows of a day in UTC with counts worked out by hand.
AuditRecordArray knownDay()
{
    // By hour: two rows each in 0, 1 and 2, one each in 3 and 23. The automation is off from 01:30
    // to 02:15 and again from 23:59.
    const int32_t d = kMar15_2024;
    return {
        play(at(d, 0, 10, 30), "3001", 3000).logTime(at(d, 0, 10)),            // late 30 s
        play(at(d, 0, 20, 0), "5001", 20000).logTime(at(d, 0, 18)),             // late 120 s
        play(at(d, 1, 5, 0), "3002", 3000).status(stCartMissing).logTime(at(d, 1, 4, 55)), // late 5 s
        Rec(ttAutoOff, at(d, 1, 30)),
        play(at(d, 2, 0), "5002", 1000).status(16),                              // RecStartedNow: neither
        Rec(ttAutoOn, at(d, 2, 15)),
        Rec(ttPcToSwitcher, at(d, 3, 0)).switcher("x0"),
        Rec(ttAutoOff, at(d, 23, 59)),
    };
}

SummaryRange oneDay(DateTime day)
{
    SummaryRange range;
    // Both ends belong to the range, so one day is the same date twice.
    range.FirstDay = range.LastDay = day;
    return range;
}

TEST(ReportSummary, CountsAKnownDay)
{
    const GeneralDataSet categories = spotsAndMusic();
    ReportModel model;
    model.fillReportView(knownDay(), utc());
    const ReportSummary s = summarizeReport(model, categories, oneDay(encodeDate(2024, 3, 15)));

    // An entry for carts that match no category follows the named ones, so the lists below have
    // one place more than there are categories.
    EXPECT_EQ(s.Categories, (std::vector<std::string>{"Music", "Spots", "other"}));
    ASSERT_EQ(s.Days.size(), 1u);
    const DaySummary& day = s.Days[0];
    EXPECT_FALSE(day.Missing);
    EXPECT_EQ(day.Hours.size(), 24u);
    const SummaryFigures& f = s.Total;
    EXPECT_EQ(f.Rows, 8u);
    // 5001 and 5002 are Music, 3001 and 3002 Spots, and the four rows that are not plays fall
    // under other. Music airs 20000 + 1000; Spots keep only the 3000 of cart 3001.
    EXPECT_EQ(f.CategoryRows, (std::vector<std::size_t>{2, 2, 4}));
    // The missing cart did not air.
    EXPECT_EQ(f.CategoryLength, (std::vector<int64_t>{21000, 3000, 0}));
    // The three kinds share out the rows without overlap: 6 + 1 + 1 = 8.
    EXPECT_EQ(f.OkRows, 6u);
    EXPECT_EQ(f.ProblemRows, 1u);
    EXPECT_EQ(f.OtherRows, 1u);
    EXPECT_EQ(f.StatusRows[stOk], 6u);
    EXPECT_EQ(f.StatusRows[stCartMissing], 1u);
    EXPECT_EQ(f.StatusRows[16], 1u);

    EXPECT_EQ(hourOf(day, 0).Rows, 2u);
    EXPECT_EQ(hourOf(day, 1).Rows, 2u);
    EXPECT_EQ(hourOf(day, 1).Problems, 1u);
    EXPECT_EQ(hourOf(day, 2).CategoryRows, (std::vector<std::size_t>{1, 0, 1}));
    EXPECT_EQ(hourOf(day, 23).Rows, 1u);
    EXPECT_EQ(hourOf(day, 12).Rows, 0u);

    // Lateness is real time minus log time, here 5, 30 and 120 seconds, so the median is 30. Being
    // 30 seconds behind does not yet count as late; 120 does.
    EXPECT_EQ(f.Lateness.Rows, 3u);
    EXPECT_DOUBLE_EQ(f.Lateness.MedianSecs, 30.0);
    EXPECT_EQ(f.Lateness.Percentile95Secs, 120);
    EXPECT_EQ(f.Lateness.WorstSecs, 120);
    EXPECT_EQ(f.Lateness.LateRows, 1u);
    EXPECT_EQ(hourOf(day, 0).Lateness.Rows, 2u);
    // With an even count the two middle values are averaged: (30 + 120) / 2.
    EXPECT_DOUBLE_EQ(hourOf(day, 0).Lateness.MedianSecs, 75.0);
    EXPECT_EQ(hourOf(day, 1).Lateness.WorstSecs, 5);

    ASSERT_EQ(day.AutomationOff.size(), 2u);
    EXPECT_EQ(day.AutomationOff[0].DurationSecs, 45 * 60);
    EXPECT_FALSE(day.AutomationOff[0].FromDayStart);
    EXPECT_EQ(formatDateTime("hh:nn", day.AutomationOff[0].Start), "01:30");
    EXPECT_EQ(formatDateTime("hh:nn", day.AutomationOff[0].End), "02:15");
    // No AutoOn follows 23:59, so the period is closed at midnight, 60 seconds later.
    EXPECT_TRUE(day.AutomationOff[1].ToDayEnd);
    EXPECT_EQ(day.AutomationOff[1].DurationSecs, 60);
    EXPECT_EQ(f.AutomationOffSecs, 45 * 60 + 60);
    EXPECT_TRUE(s.AutomationShown);

    ASSERT_EQ(day.ProblemRows.size(), 1u);
    // ProblemRows holds row numbers of the model, so they mean something only with the model they
    // came from.
    EXPECT_EQ(model.fieldText(day.ProblemRows[0], rfCartNo), "3002");
}

TEST(ReportSummary, FollowsTheReportsFilters)
{
    GeneralDataSet categories = spotsAndMusic();
    ReportModel model;
    model.setCategories(&categories);
    model.fillReportView(knownDay(), utc());
    // The filter names a category, so the model needs the categories set above to know which carts
    // belong to it.
    model.setCartFilter("Spots");
    TransactionTypeSet types = allTransactionTypes();
    types.exclude(ttAutoOff);
    model.setFilterSets(types, allStatusTypes(), allChannels());

    const ReportSummary s = summarizeReport(model, categories, oneDay(encodeDate(2024, 3, 15)));
    EXPECT_EQ(s.Total.Rows, model.countDisplayed());
    EXPECT_EQ(s.Total.CategoryRows[1], 2u);
    // Without the AutoOff rows the periods cannot be worked out, and the flag keeps a reader from
    // taking their absence for a day without any.
    EXPECT_FALSE(s.AutomationShown);
}

TEST(ReportSummary, RowsWithoutLogTimeLeaveLatenessEmpty)
{
    const int32_t d = kMar15_2024;
    ReportModel model;
    model.fillReportView({play(at(d, 9, 0), "3001", 100), Rec(ttAutoOn, at(d, 9, 5))}, utc());
    const ReportSummary s = summarizeReport(model, spotsAndMusic(), oneDay(encodeDate(2024, 3, 15)));
    // With no log times to compare, the figures stay at zero and the row count of 0 tells that
    // they carry no meaning.
    EXPECT_EQ(s.Total.Lateness.Rows, 0u);
    EXPECT_EQ(s.Total.Lateness.WorstSecs, 0);
    EXPECT_EQ(s.Total.Lateness.LateRows, 0u);

    // Two early and two late items: the median lies between the middle two.
    model.fillReportView({play(at(d, 9, 0), "3001", 100).logTime(at(d, 9, 0, 10)),
                          play(at(d, 9, 1), "3001", 100).logTime(at(d, 9, 1, 20)),
                          play(at(d, 9, 2, 40), "3001", 100).logTime(at(d, 9, 2)),
                          play(at(d, 9, 10), "3001", 100).logTime(at(d, 9, 5))},
                         utc());
    const LatenessFigures late = summarizeReport(model, spotsAndMusic(), oneDay(encodeDate(2024, 3, 15))).Total.Lateness;
    EXPECT_EQ(late.Rows, 4u);
    EXPECT_DOUBLE_EQ(late.MedianSecs, 15.0); // (-10 + 40) / 2
    EXPECT_EQ(late.WorstSecs, 300);
    // Being 40 seconds behind is not counted as late, 300 seconds is.
    EXPECT_EQ(late.LateRows, 1u);
}

TEST(ReportSummary, SpringDaySkipsAnHour)
{
    // 2024-03-10, US Eastern: 02:00 EST becomes 03:00 EDT (07:00 UTC); the day has 23 hours.
    const int32_t midnightUtc = 1710046800; // 2024-03-10 05:00 UTC = 00:00 EST
    const DstState dst = easternOn(2024, 3, 10);
    ReportModel model;
    // The first automation record of the day switches it on, which implies that it was off from
    // midnight until then.
    model.fillReportView({Rec(ttAutoOn, midnightUtc + 3600),                // 01:00 EST, on: off since midnight
                          play(midnightUtc + 2 * 3600 + 1800, "3001", 100), // 03:30 EDT
                          Rec(ttAutoOff, midnightUtc + 21 * 3600)},         // 22:00 EDT
                         dst);
    SummaryRange range = oneDay(encodeDate(2024, 3, 10));
    // The summary needs the daylight state to know which hours the day has. The lambda refers to
    // dst, which must live as long as range is used.
    range.DstOfDay = [&](DateTime) { return dst; };
    // The day is copied out, because the summary it belongs to is a temporary that ends with this
    // statement.
    const DaySummary day = summarizeReport(model, spotsAndMusic(), range).Days.at(0);

    // The list keeps a place for the skipped hour and marks it, so there are 24 entries although
    // 23 hours passed.
    ASSERT_EQ(day.Hours.size(), 24u);
    EXPECT_TRUE(hourOf(day, 2).Skipped);
    EXPECT_EQ(hourOf(day, 2).Rows, 0u);
    EXPECT_EQ(hourOf(day, 3).Rows, 1u);
    ASSERT_EQ(day.AutomationOff.size(), 2u);
    EXPECT_TRUE(day.AutomationOff[0].FromDayStart);
    EXPECT_EQ(day.AutomationOff[0].DurationSecs, 3600);
    EXPECT_TRUE(day.AutomationOff[1].ToDayEnd);
    // The day ends 23 hours after its start, and 23 - 21 leaves 2 hours. Taking a day as 24 hours
    // would give 3.
    EXPECT_EQ(day.AutomationOff[1].DurationSecs, 2 * 3600); // 22:00 EDT to midnight
}

TEST(ReportSummary, AutumnDayHasTheRepeatedHourTwice)
{
    // 2024-11-03, US Eastern: 02:00 EDT becomes 01:00 EST (06:00 UTC); the day has 25 hours.
    const int32_t firstPass = 1730611800;   // 05:30 UTC = 01:30 EDT
    const int32_t secondPass = firstPass + 3600; // 06:30 UTC = 01:30 EST
    const DstState dst = easternOn(2024, 11, 3);
    ReportModel model;
    // The AutoOn stands last in the file but happened at 06:15 UTC, before the play at 06:30, so
    // the periods must come out right with records out of time order.
    model.fillReportView({play(firstPass, "3001", 100), Rec(ttAutoOff, firstPass + 900), // 01:45 EDT
                          play(secondPass, "5001", 100), Rec(ttAutoOn, secondPass - 900)}, // 01:15 EST
                         dst);
    SummaryRange range = oneDay(encodeDate(2024, 11, 3));
    range.DstOfDay = [&](DateTime) { return dst; };
    const DaySummary day = summarizeReport(model, spotsAndMusic(), range).Days.at(0);

    // The second pass gets an entry of its own right after the first, at index 2, which moves the
    // later hours up by one.
    ASSERT_EQ(day.Hours.size(), 25u);
    EXPECT_EQ(day.Hours[1].Hour, 1);
    EXPECT_FALSE(day.Hours[1].SecondPass);
    EXPECT_EQ(day.Hours[2].Hour, 1);
    EXPECT_TRUE(day.Hours[2].SecondPass);
    // The 01:30 play of the first pass is a spot and that of the second is music, so rows put into
    // the wrong pass would show here.
    EXPECT_EQ(day.Hours[1].CategoryRows, (std::vector<std::size_t>{0, 1, 1}));
    EXPECT_EQ(day.Hours[2].CategoryRows, (std::vector<std::size_t>{1, 0, 1}));
    // 01:45 EDT to 01:15 EST is half an hour, though the clock reads earlier.
    ASSERT_EQ(day.AutomationOff.size(), 1u);
    EXPECT_EQ(day.AutomationOff[0].DurationSecs, 1800);
    // The flag marks the end as second pass, since a clock reading of 01:15 alone would seem to
    // come before the start at 01:45.
    EXPECT_TRUE(day.AutomationOff[0].EndSecondPass);
}

TEST(ReportSummary, RangeWithAMissingDay)
{
    // 15, 17 and 18 March read; the 16th has no audit file.
    const int32_t d15 = kMar15_2024, d17 = kMar15_2024 + 2 * 86400, d18 = kMar15_2024 + 3 * 86400;
    ReportModel model(ReportKind::MultiDay);
    // False starts the report and true adds to it, so these loads have to stay in this order.
    model.loadReport({play(at(d15, 8, 0), "3001", 100), Rec(ttAutoOff, at(d15, 23, 0))}, false, utc());
    model.loadReport({play(at(d17, 8, 0), "5001", 100), Rec(ttAutoOff, at(d17, 22, 0))}, true, utc());
    model.loadReport({play(at(d18, 8, 0), "5002", 100).status(3)}, true, utc());
    SummaryRange range;
    range.FirstDay = encodeDate(2024, 3, 15);
    range.LastDay = encodeDate(2024, 3, 18);
    range.MissingDays = {encodeDate(2024, 3, 16)};
    const ReportSummary s = summarizeReport(model, spotsAndMusic(), range);

    // The range has one entry per date, the missing one included, so the index is the number of
    // days after the 15th.
    ASSERT_EQ(s.Days.size(), 4u);
    EXPECT_TRUE(s.Days[1].Missing);
    EXPECT_EQ(s.Days[1].Figures.Rows, 0u);
    EXPECT_TRUE(s.Days[1].AutomationOff.empty()); // nothing is known of the missing day
    EXPECT_EQ(s.Days[0].Figures.AutomationOffSecs, 3600);
    // The 15th ended with the automation off, but the gap breaks the chain: the 17th counts from
    // its own AutoOff at 22:00, not from midnight.
    EXPECT_EQ(s.Days[2].Figures.AutomationOffSecs, 2 * 3600);
    // Still off from the day before, which was read: off all day.
    ASSERT_EQ(s.Days[3].AutomationOff.size(), 1u);
    EXPECT_TRUE(s.Days[3].AutomationOff[0].FromDayStart);
    EXPECT_EQ(s.Days[3].AutomationOff[0].DurationSecs, 86400);

    EXPECT_EQ(s.Total.Rows, model.countDisplayed());
    std::size_t dayRows = 0;
    for (const DaySummary& day : s.Days)
        dayRows += day.Figures.Rows;
    // The days together account for each row exactly once, so none is lost or counted twice at a
    // day boundary.
    EXPECT_EQ(dayRows, s.Total.Rows);
    EXPECT_EQ(s.Total.AutomationOffSecs, 3600 + 2 * 3600 + 86400);
    EXPECT_EQ(s.Total.ProblemRows, 1u);
    EXPECT_EQ(s.Days[3].ProblemRows.size(), 1u);
}

TEST(ReportSummary, RowsOfAnotherDateGetADayOfTheirOwn)
{
    // An audit file that runs past midnight: its last row belongs to the next date.
    const int32_t d = kMar15_2024;
    ReportModel model;
    // Hour 24 makes the second play 00:00:05 on the 16th, although both come from one load.
    model.fillReportView({play(at(d, 23, 50), "3001", 100), play(at(d, 24, 0, 5), "3002", 100)}, utc());
    const ReportSummary s = summarizeReport(model, spotsAndMusic(), oneDay(encodeDate(2024, 3, 15)));
    ASSERT_EQ(s.Days.size(), 2u);
    EXPECT_FALSE(s.Days[0].OutsideRange);
    // The date outside the range gets a marked day instead of being dropped, so the total still
    // covers both rows.
    EXPECT_TRUE(s.Days[1].OutsideRange);
    EXPECT_EQ(s.Days[1].Figures.Rows, 1u);
    EXPECT_EQ(s.Total.Rows, 2u);
}

TEST(ReportSummary, StatusKinds)
{
    const struct {
        unsigned Status;
        StatusKind Kind;
    } cases[] = {
        {stOk, StatusKind::Ok},           {stTransactionStarted, StatusKind::Other},
        {3, StatusKind::Problem},         {7, StatusKind::Problem},
        {stCartMissing, StatusKind::Problem}, {16, StatusKind::Other},
        {30, StatusKind::Other},          {kUnknownStatus, StatusKind::Other},
        {200, StatusKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusKindOf(c.Status), c.Kind) << c.Status;
}

TEST(ReportSummary, CategoryMatcherTakesTheFirstMatchingCategory)
{
    GeneralDataSet categories;
    categories.add(makeCategoryRow("Jingles", "30##"));
    categories.add(makeCategoryRow("Spots", "3###"));
    const CartCategoryMatcher matcher(categories);
    // 3012 fits both masks and goes to the category added first, so the order of adding is the
    // order of priority.
    EXPECT_EQ(matcher.categoryOf("3012"), 0u);
    EXPECT_EQ(matcher.categoryOf("3112"), 1u);
    // Index 2, the number of categories, stands for no match and is the place of the other entry
    // in the summary.
    EXPECT_EQ(matcher.categoryOf("311"), 2u); // shorter than a mask
    EXPECT_EQ(matcher.categoryOf(""), 2u);
}

TEST(ReportSummary, DurationTexts)
{
    EXPECT_EQ(formatDuration(0), "0:00");
    EXPECT_EQ(formatDuration(75), "1:15");
    // 3723 is 3600 + 2 * 60 + 3. The hour appears only when there is one, and the minutes then
    // take two digits.
    EXPECT_EQ(formatDuration(3723), "1:02:03");
    // The sign stands once in front of the whole text, as an early item has a negative lateness.
    EXPECT_EQ(formatDuration(-30), "-0:30");
}

} // namespace
} // namespace tvx
