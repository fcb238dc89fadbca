// Display order: sorting, grouping, finding a time, multi-day reports and the
// row sources the writers read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportModel.h"

namespace tvx {
namespace {

using test::at;
using test::easternOn;
using test::kMar15_2024;
using test::Rec;
using test::shownTexts;
using test::utc;

using Texts = std::vector<std::string>;

// Checks the order in which a ReportModel shows its rows. A test builds records with Rec, loads
// them with fillReportView or, for several days, loadReport, then chooses a sort or view and reads
// the rows back with shownTexts or through a row source. Cart or window texts name the rows, so an
// expected list reads directly as an order. Sort and view settings live in the model and carry
// over between the steps of a test, so those steps cannot be moved freely. modelOf covers the
// plain case of one day in UTC.
ReportModel modelOf(const AuditRecordArray& records)
{
    ReportModel model;
    model.fillReportView(records, utc());
    return model;
}

TEST(ReportModelOrder, TextSortIsStableAndIgnoresCaseBothWays)
{
    const int32_t t = at(kMar15_2024, 10, 0);
    // The window texts number the rows in file order and read back as the Function field. With
    // case ignored the cart texts make two pairs of equals, b2/B2 and A1/a1, plus one empty text.
    ReportModel model = modelOf({Rec(ttAutoOn, t).cart("b2").window("1"), Rec(ttAutoOn, t + 1).cart("A1").window("2"),
                                  Rec(ttAutoOn, t + 2).cart("B2").window("3"), Rec(ttAutoOn, t + 3).window("4"),
                                  Rec(ttAutoOn, t + 4).cart("a1").window("5")});
    EXPECT_EQ(model.sortCaption(), "Real Time");
    model.setSort(rfCartNo, false);
    // The empty cart sorts first, then A1 and a1 in file order (2, 5), then b2 and B2 (1, 3).
    EXPECT_EQ(shownTexts(model, rfFunction), (Texts{"4", "2", "5", "1", "3"}));
    model.setSort(rfCartNo, true);
    // Descending turns the comparison round but leaves equal texts in file order. Reversing the
    // ascending list would give 3, 1, 5, 2, 4 instead.
    EXPECT_EQ(shownTexts(model, rfFunction), (Texts{"1", "3", "2", "5", "4"}));
    EXPECT_EQ(model.sortCaption(), "CartNo (Descending)");
}

TEST(ReportModelOrder, ComputedTextsSortAsShown)
{
    const int32_t t = at(kMar15_2024, 10, 0);
    // The two switcher rows carry no description of their own; the shown text is decoded from the
    // message. The sort must compare the decoded text, or both rows would sort as empty and come
    // first.
    ReportModel model = modelOf({Rec(ttPcToSwitcher, t).switcher("x53"), Rec(ttSwitcherToPc, t + 1).switcher("x31.14"),
                                  Rec(ttAutoOn, t + 2).desc("Morning Show B"), Rec(ttAutoOn, t + 3).desc("zebra"),
                                  Rec(ttAutoOn, t + 4).desc("morning show a"), Rec(ttAutoOn, t + 5).desc("Morning Show")});
    model.setSort(rfDesc, false);
    EXPECT_EQ(shownTexts(model, rfDesc), (Texts{"Morning Show", "morning show a", "Morning Show B", "Query Bus D Status",
                                           "Set Bus B Pulse Timing 20 ms", "zebra"}));
    model.setSort(rfSeq, false); // all empty: file order
    // Rows with equal keys fall back to file order, not to the result of the previous sort, which
    // had Morning Show in front.
    EXPECT_EQ(shownTexts(model, rfDesc).front(), "Query Bus D Status");
}

TEST(ReportModelOrder, GroupingByHourOrdersGroupsAndKeepsTheSortInside)
{
    const int32_t d = kMar15_2024;
    ReportModel model = modelOf({Rec(ttAutoOn, at(d, 14, 5)).cart("C"), Rec(ttAutoOn, at(d, 9, 10)).cart("A"),
                                  Rec(ttAutoOn, at(d, 14, 1)).cart("D"), Rec(ttAutoOn, at(d, 9, 50)).cart("B")});
    ASSERT_TRUE(model.setActiveView(kViewHourGroup));
    // The sort works inside the groups and does not turn the groups round: hour 9 stays ahead of
    // 14 although the carts run downwards.
    model.setSort(rfCartNo, true);
    EXPECT_EQ(shownTexts(model, rfCartNo), (Texts{"B", "A", "D", "C"}));
    ASSERT_EQ(model.groups().size(), 2u);
    EXPECT_EQ(model.groups()[0].Key, 9);
    // First is a display position, not a record number. The groups adjoin: 9 covers positions 0
    // and 1, 14 covers 2 and 3.
    EXPECT_EQ(model.groups()[0].First, 0u);
    EXPECT_EQ(model.groups()[0].Count, 2u);
    EXPECT_EQ(model.groups()[1].Key, 14);
    EXPECT_EQ(model.groups()[1].First, 2u);
    EXPECT_EQ(model.groups()[1].Count, 2u);

    // Each view keeps its own sort; the default view still sorts on RealTime.
    model.setActiveView(kViewDefault);
    EXPECT_TRUE(model.groups().empty());
    EXPECT_EQ(shownTexts(model, rfCartNo), (Texts{"A", "B", "D", "C"}));
}

TEST(ReportModelOrder, FindTimeGivesTheFirstShownRowAtOrAfterTheTarget)
{
    const int32_t d = kMar15_2024;
    ReportModel model = modelOf({Rec(ttAutoOn, at(d, 6, 0)), Rec(ttAutoOn, at(d, 7, 30)), Rec(ttAutoOn, at(d, 9, 0))});
    const DateTime day = encodeDate(2024, 3, 15);
    // No row stands at 07:00, so the 07:30 row at display position 1 is the answer, and the search
    // also makes it the current position.
    EXPECT_EQ(model.findTime(day + encodeTime(7, 0, 0)), 1);
    EXPECT_EQ(model.currentPosition(), 1);
    EXPECT_EQ(model.findTime(day + encodeTime(7, 30, 0)), 1);
    // One second past the last row finds nothing. The failed search returns -1 and leaves the
    // current position where the last successful one put it.
    EXPECT_EQ(model.findTime(day + encodeTime(9, 0, 1)), -1);
    EXPECT_EQ(model.currentPosition(), 1);
    // The search runs from the top of the display and does not look for the nearest time: 07:30 is
    // closer to the target but now stands second.
    model.setSort(rfRealTime, true);
    EXPECT_EQ(model.findTime(day + encodeTime(7, 0, 0)), 0); // 09:00, first in descending order
}

TEST(ReportModelOrder, RepeatedHourAtDaylightSavingEndStaysInTimeOrder)
{
    const int32_t d = 1572739200; // 2019-11-03 00:00 UTC; Eastern daylight time ends at 06:00 UTC
    ReportModel model;
    // 05:10 and 05:50 UTC are still daylight time (UTC-4), 06:20 and 06:40 already standard time
    // (UTC-5), so the four rows share the clock hour 1.
    model.fillReportView({Rec(ttAutoOn, at(d, 5, 10)).cart("EDT1"), Rec(ttAutoOn, at(d, 5, 50)).cart("EDT2"),
                           Rec(ttAutoOn, at(d, 6, 20)).cart("EST1"), Rec(ttAutoOn, at(d, 6, 40)).cart("EST2")},
                          easternOn(2019, 11, 3));
    // Sorting by the shown clock time would put 01:20 and 01:40 before 01:50. The order has to
    // come from the real moment, which the text alone no longer tells.
    EXPECT_EQ(shownTexts(model, rfRealTime), (Texts{"01:10:00", "01:50:00", "01:20:00", "01:40:00"}));
    EXPECT_EQ(shownTexts(model, rfCartNo), (Texts{"EDT1", "EDT2", "EST1", "EST2"}));
    model.setSort(rfRealTime, true);
    EXPECT_EQ(shownTexts(model, rfCartNo), (Texts{"EST2", "EST1", "EDT2", "EDT1"}));

    // Grouped by hour: one group for 1 o'clock, still in time order.
    model.setActiveView(kViewHourGroup);
    // The descending sort set above belongs to the default view, so this view still sorts upwards.
    // Its key is the clock hour, which both passes share.
    ASSERT_EQ(model.groups().size(), 1u);
    EXPECT_EQ(model.groups()[0].Key, 1);
    EXPECT_EQ(shownTexts(model, rfCartNo), (Texts{"EDT1", "EDT2", "EST1", "EST2"}));
}

// The second pass of the repeated hour is marked for people (copied text:
// "01:20:00 (2)", the column widened so the others stay in line) and never
// in the report rows the files are written from.
TEST(ReportModelOrder, SecondPassOfTheRepeatedHourIsMarkedForPeople)
{
    const int32_t d = 1572739200; // 2019-11-03 00:00 UTC; Eastern daylight time ends at 06:00 UTC
    const DstState state = easternOn(2019, 11, 3);
    struct Case { int32_t t; bool second; };
    // The cases sit on both sides of the boundaries: the second pass begins at 06:00 UTC sharp and
    // is over at 07:00.
    const Case cases[] = {
        {at(d, 4, 59, 59), false}, // 00:59:59 EDT
        {at(d, 5, 0), false},      // 01:00:00 EDT, the first pass
        {at(d, 5, 59, 59), false}, // 01:59:59 EDT
        {at(d, 6, 0), true},       // 01:00:00 EST, the second pass
        {at(d, 6, 59, 59), true},  // 01:59:59 EST
        {at(d, 7, 0), false},      // 02:00:00 EST
    };
    for (const Case& c : cases)
        EXPECT_EQ(inRepeatedHourSecondPass(c.t, state), c.second) << c.t;
    DstState ignored = state;
    // Without daylight saving the clock does not go back, so no hour repeats even on the date of
    // the change.
    ignored.ObserveDST = false;
    EXPECT_FALSE(inRepeatedHourSecondPass(at(d, 6, 20), ignored));
    // The clocks do not change on 9 March 2019, so 06:20 UTC is simply 01:20 standard time.
    EXPECT_FALSE(inRepeatedHourSecondPass(at(1552089600, 6, 20), easternOn(2019, 3, 9)));

    ReportModel model;
    model.fillReportView({Rec(ttAutoOn, at(d, 5, 50)).cart("EDT2"), Rec(ttAutoOn, at(d, 6, 20)).cart("EST1")}, state);
    const ReportViewRowSource source(model);
    EXPECT_FALSE(source.rowInSecondPass(0));
    EXPECT_TRUE(source.rowInSecondPass(1));
    ColumnTexts texts;
    source.rowTexts(1, texts);
    EXPECT_EQ(texts[rfRealTime], "01:20:00"); // what the report files are written from

    std::string copied;
    ASSERT_TRUE(copyRecordsText(source, {0, 1}, copied));
    // Lines end in CR LF. Adding 2 steps over the pair, so first is the start of the line after
    // the header and second the start of the one after that.
    const std::size_t first = copied.find("\r\n") + 2;
    const std::size_t second = copied.find("\r\n", first) + 2;
    const std::string line1 = copied.substr(first, copied.find("\r\n", first) - first);
    const std::string line2 = copied.substr(second, copied.find("\r\n", second) - second);
    // Both prefixes are 13 characters long. The mark takes 4, so the unmarked time is followed by
    // 5 blanks: 4 in place of the mark and 1 between the columns.
    EXPECT_EQ(line1.substr(0, 13), "01:50:00     ");
    EXPECT_EQ(line2.substr(0, 13), "01:20:00 (2) ");
    EXPECT_EQ(line1.find("AutoOn"), line2.find("AutoOn"));
    const std::string header = copied.substr(0, copied.find("\r\n"));
    // The header has to widen along with the rows, or its captions would no longer stand above
    // their columns.
    EXPECT_EQ(header.find("Action"), line2.find("AutoOn")) << header;
    // Without a second-pass row the copied text is as before.
    std::string plain;
    ASSERT_TRUE(copyRecordsText(source, {0}, plain));
    EXPECT_EQ(plain.substr(plain.find("\r\n") + 2, 9), "01:50:00 ");
}

TEST(ReportModelOrder, MultiDayRowsUseEachDaysStateAndGroupByDate)
{
    const int32_t mar9 = 1552089600;  // Eastern standard time
    const int32_t mar11 = 1552262400; // Eastern daylight time
    ReportModel model(ReportKind::MultiDay);
    // The second argument chooses between starting a new report (false) and adding a day to it
    // (true). Each call passes the state of its own day: 12:00 UTC is 07:00 on 9 March and 08:00
    // on 11 March.
    ASSERT_TRUE(model.loadReport({Rec(ttAutoOn, at(mar9, 12, 0)).cart("D1A"), Rec(ttAutoOn, at(mar9, 12, 0)).cart("D1B")},
                              false, easternOn(2019, 3, 9)));
    ASSERT_TRUE(model.loadReport({Rec(ttAutoOn, at(mar11, 12, 0)).cart("D2A").logTime(at(mar11, 11, 59))}, true,
                              easternOn(2019, 3, 11)));
    EXPECT_EQ(model.dayCount(), 2u);
    EXPECT_EQ(model.recordCount(), 3u);
    EXPECT_EQ(shownTexts(model, rfRealTime), (Texts{"03-09-19 07:00:00", "03-09-19 07:00:00", "03-11-19 08:00:00"}));
    EXPECT_EQ(shownTexts(model, rfLogTime), (Texts{"", "", "07:59:00"}));
    EXPECT_EQ(shownTexts(model, rfDateField), (Texts{"03-09-19", "03-09-19", "03-11-19"}));

    ASSERT_TRUE(model.setActiveView(kViewDayGroup));
    // Grouped by day, the rows drop the date that the ungrouped list has to show with the time.
    EXPECT_EQ(shownTexts(model, rfRealTime), (Texts{"07:00:00", "07:00:00", "08:00:00"}));
    ASSERT_EQ(model.groups().size(), 2u);
    // The key is the whole day number of the date, so rows of one date share it whatever their
    // time.
    EXPECT_EQ(model.groups()[0].Key, static_cast<int64_t>(encodeDate(2019, 3, 9)));
    EXPECT_EQ(model.groups()[0].Count, 2u);
    EXPECT_EQ(model.groups()[1].Key, static_cast<int64_t>(encodeDate(2019, 3, 11)));

    ASSERT_TRUE(model.setActiveView(kViewLoggedByDay));
    EXPECT_EQ(shownTexts(model, rfCartNo), Texts{"D2A"});
    // A cart filter change keeps the view's own logged-items filter.
    model.setCartFilter(std::string(kAllCartsEntry));
    EXPECT_EQ(shownTexts(model, rfCartNo), Texts{"D2A"});

    // A new generation starts from nothing.
    model.loadReport({Rec(ttAutoOn, at(mar11, 13, 0))}, false, easternOn(2019, 3, 11));
    // False discards the two days loaded before, so the counts are those of this one call.
    EXPECT_EQ(model.dayCount(), 1u);
    EXPECT_EQ(model.rowCount(), 1u);
}

TEST(ReportModelOrder, DuplicateRuleStartsAfreshWithEachDay)
{
    const int32_t t = at(kMar15_2024, 23, 59, 59);
    ReportModel model(ReportKind::MultiDay);
    model.loadReport({Rec(ttAutoOn, t), Rec(ttAutoOn, t)}, false, utc());
    // The same second again, but as a new day: the offset restarts at 0, where counting on across
    // the loads would give 2.
    model.loadReport({Rec(ttAutoOn, t)}, true, utc());
    std::vector<uint32_t> offsets;
    for (uint32_t r = 0; r < model.rowCount(); ++r)
        offsets.push_back(model.row(r).DupOffsetMs);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 1, 0}));
}

TEST(ReportModelOrder, RowSourcesFollowTheDisplayOrder)
{
    const int32_t d = kMar15_2024;
    ReportModel model(ReportKind::MultiDay);
    // File order is the reverse of display order here, so a source that read the records as stored
    // would fail.
    model.loadReport({Rec(ttAutoOn, at(d, 9, 0)).cart("LATE"), Rec(ttAutoOn, at(d, 8, 0)).cart("EARLY")}, false, utc());

    const ReportViewRowSource all(model);
    ASSERT_EQ(all.rowCount(), 2u);
    ColumnTexts texts;
    all.rowTexts(0, texts);
    EXPECT_EQ(texts[rfRealTime], "08:00:00"); // writers read the time alone
    EXPECT_EQ(texts[rfCartNo], "EARLY");
    // The numeric time keeps its date although the text above drops it.
    EXPECT_DOUBLE_EQ(all.rowRealTime(1), encodeDate(2024, 3, 15) + encodeTime(9, 0, 0));

    // Selections are display positions: 1 is LATE, which is the first record of the file. Position
    // 7 is past the end and is dropped, not kept as an empty row.
    const ReportSelectionRowSource selected(model, {1, 7});
    ASSERT_EQ(selected.rowCount(), 1u);
    selected.rowTexts(0, texts);
    EXPECT_EQ(texts[rfCartNo], "LATE");
}

} // namespace
} // namespace tvx
