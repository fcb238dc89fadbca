// Display order: sorting, grouping, finding a time, multi-day reports and the
// row sources the writers read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/report/ReportModel.h"

namespace tvx {
namespace {

using test::At;
using test::EasternOn;
using test::kMar15_2024;
using test::Rec;
using test::Shown;
using test::Utc;

using Texts = std::vector<std::string>;

TReportModel ModelOf(const TAuditRecordArray& records)
{
    TReportModel model;
    model.pFillReportView(records, Utc());
    return model;
}

TEST(ReportModelOrder, TextSortIsStableAndIgnoresCaseBothWays)
{
    const int32_t t = At(kMar15_2024, 10, 0);
    TReportModel model = ModelOf({Rec(ttAutoOn, t).Cart("b2").Window("1"), Rec(ttAutoOn, t + 1).Cart("A1").Window("2"),
                                  Rec(ttAutoOn, t + 2).Cart("B2").Window("3"), Rec(ttAutoOn, t + 3).Window("4"),
                                  Rec(ttAutoOn, t + 4).Cart("a1").Window("5")});
    EXPECT_EQ(model.SortCaption(), "Real Time");
    model.SetSort(rfCartNo, false);
    EXPECT_EQ(Shown(model, rfFunction), (Texts{"4", "2", "5", "1", "3"}));
    model.SetSort(rfCartNo, true);
    EXPECT_EQ(Shown(model, rfFunction), (Texts{"1", "3", "2", "5", "4"}));
    EXPECT_EQ(model.SortCaption(), "CartNo (Descending)");
}

TEST(ReportModelOrder, ComputedTextsSortAsShown)
{
    const int32_t t = At(kMar15_2024, 10, 0);
    TReportModel model = ModelOf({Rec(ttPcToSw, t).Sw("x53"), Rec(ttSwToPc, t + 1).Sw("x31.14"),
                                  Rec(ttAutoOn, t + 2).Desc("Morning Show B"), Rec(ttAutoOn, t + 3).Desc("zebra"),
                                  Rec(ttAutoOn, t + 4).Desc("morning show a"), Rec(ttAutoOn, t + 5).Desc("Morning Show")});
    model.SetSort(rfDesc, false);
    EXPECT_EQ(Shown(model, rfDesc), (Texts{"Morning Show", "morning show a", "Morning Show B", "Query Bus D Status",
                                           "Set Bus B Pulse Timing 20 ms", "zebra"}));
    model.SetSort(rfSeq, false); // all empty: file order
    EXPECT_EQ(Shown(model, rfDesc).front(), "Query Bus D Status");
}

TEST(ReportModelOrder, GroupingByHourOrdersGroupsAndKeepsTheSortInside)
{
    const int32_t d = kMar15_2024;
    TReportModel model = ModelOf({Rec(ttAutoOn, At(d, 14, 5)).Cart("C"), Rec(ttAutoOn, At(d, 9, 10)).Cart("A"),
                                  Rec(ttAutoOn, At(d, 14, 1)).Cart("D"), Rec(ttAutoOn, At(d, 9, 50)).Cart("B")});
    ASSERT_TRUE(model.SetActiveView(kViewHourGroup));
    model.SetSort(rfCartNo, true);
    EXPECT_EQ(Shown(model, rfCartNo), (Texts{"B", "A", "D", "C"}));
    ASSERT_EQ(model.Groups().size(), 2u);
    EXPECT_EQ(model.Groups()[0].Key, 9);
    EXPECT_EQ(model.Groups()[0].First, 0u);
    EXPECT_EQ(model.Groups()[0].Count, 2u);
    EXPECT_EQ(model.Groups()[1].Key, 14);
    EXPECT_EQ(model.Groups()[1].First, 2u);
    EXPECT_EQ(model.Groups()[1].Count, 2u);

    // Each view keeps its own sort; the default view still sorts on RealTime.
    model.SetActiveView(kViewDefault);
    EXPECT_TRUE(model.Groups().empty());
    EXPECT_EQ(Shown(model, rfCartNo), (Texts{"A", "B", "D", "C"}));
}

TEST(ReportModelOrder, FindTimeGivesTheFirstShownRowAtOrAfterTheTarget)
{
    const int32_t d = kMar15_2024;
    TReportModel model = ModelOf({Rec(ttAutoOn, At(d, 6, 0)), Rec(ttAutoOn, At(d, 7, 30)), Rec(ttAutoOn, At(d, 9, 0))});
    const TDateTime day = EncodeDate(2024, 3, 15);
    EXPECT_EQ(model.pFindTime(day + EncodeTime(7, 0, 0)), 1);
    EXPECT_EQ(model.CurrentPosition(), 1);
    EXPECT_EQ(model.pFindTime(day + EncodeTime(7, 30, 0)), 1);
    EXPECT_EQ(model.pFindTime(day + EncodeTime(9, 0, 1)), -1);
    EXPECT_EQ(model.CurrentPosition(), 1);
    model.SetSort(rfRealTime, true);
    EXPECT_EQ(model.pFindTime(day + EncodeTime(7, 0, 0)), 0); // 09:00, first in descending order
}

TEST(ReportModelOrder, RepeatedHourAtDaylightSavingEndStaysInTimeOrder)
{
    const int32_t d = 1572739200; // 2019-11-03 00:00 UTC; Eastern daylight time ends at 06:00 UTC
    TReportModel model;
    model.pFillReportView({Rec(ttAutoOn, At(d, 5, 10)).Cart("EDT1"), Rec(ttAutoOn, At(d, 5, 50)).Cart("EDT2"),
                           Rec(ttAutoOn, At(d, 6, 20)).Cart("EST1"), Rec(ttAutoOn, At(d, 6, 40)).Cart("EST2")},
                          EasternOn(2019, 11, 3));
    EXPECT_EQ(Shown(model, rfRealTime), (Texts{"01:10:00", "01:50:00", "01:20:00", "01:40:00"}));
    EXPECT_EQ(Shown(model, rfCartNo), (Texts{"EDT1", "EDT2", "EST1", "EST2"}));
    model.SetSort(rfRealTime, true);
    EXPECT_EQ(Shown(model, rfCartNo), (Texts{"EST2", "EST1", "EDT2", "EDT1"}));

    // Grouped by hour: one group for 1 o'clock, still in time order.
    model.SetActiveView(kViewHourGroup);
    ASSERT_EQ(model.Groups().size(), 1u);
    EXPECT_EQ(model.Groups()[0].Key, 1);
    EXPECT_EQ(Shown(model, rfCartNo), (Texts{"EDT1", "EDT2", "EST1", "EST2"}));
}

TEST(ReportModelOrder, MultiDayRowsUseEachDaysStateAndGroupByDate)
{
    const int32_t mar9 = 1552089600;  // Eastern standard time
    const int32_t mar11 = 1552262400; // Eastern daylight time
    TReportModel model(TReportKind::MultiDay);
    ASSERT_TRUE(model.pLoadRV({Rec(ttAutoOn, At(mar9, 12, 0)).Cart("D1A"), Rec(ttAutoOn, At(mar9, 12, 0)).Cart("D1B")},
                              false, EasternOn(2019, 3, 9)));
    ASSERT_TRUE(model.pLoadRV({Rec(ttAutoOn, At(mar11, 12, 0)).Cart("D2A").LogTime(At(mar11, 11, 59))}, true,
                              EasternOn(2019, 3, 11)));
    EXPECT_EQ(model.DayCount(), 2u);
    EXPECT_EQ(model.RecordCount(), 3u);
    EXPECT_EQ(Shown(model, rfRealTime), (Texts{"03-09-19 07:00:00", "03-09-19 07:00:00", "03-11-19 08:00:00"}));
    EXPECT_EQ(Shown(model, rfLogTime), (Texts{"", "", "07:59:00"}));
    EXPECT_EQ(Shown(model, rfDateField), (Texts{"03-09-19", "03-09-19", "03-11-19"}));

    ASSERT_TRUE(model.SetActiveView(kViewDayGroup));
    EXPECT_EQ(Shown(model, rfRealTime), (Texts{"07:00:00", "07:00:00", "08:00:00"}));
    ASSERT_EQ(model.Groups().size(), 2u);
    EXPECT_EQ(model.Groups()[0].Key, static_cast<int64_t>(EncodeDate(2019, 3, 9)));
    EXPECT_EQ(model.Groups()[0].Count, 2u);
    EXPECT_EQ(model.Groups()[1].Key, static_cast<int64_t>(EncodeDate(2019, 3, 11)));

    ASSERT_TRUE(model.SetActiveView(kViewLoggedByDay));
    EXPECT_EQ(Shown(model, rfCartNo), Texts{"D2A"});
    // A cart filter change keeps the view's own logged-items filter.
    model.pSetCartFilter(std::string(kAllCartsEntry));
    EXPECT_EQ(Shown(model, rfCartNo), Texts{"D2A"});

    // A new generation starts from nothing.
    model.pLoadRV({Rec(ttAutoOn, At(mar11, 13, 0))}, false, EasternOn(2019, 3, 11));
    EXPECT_EQ(model.DayCount(), 1u);
    EXPECT_EQ(model.RowCount(), 1u);
}

TEST(ReportModelOrder, DuplicateRuleStartsAfreshWithEachDay)
{
    const int32_t t = At(kMar15_2024, 23, 59, 59);
    TReportModel model(TReportKind::MultiDay);
    model.pLoadRV({Rec(ttAutoOn, t), Rec(ttAutoOn, t)}, false, Utc());
    model.pLoadRV({Rec(ttAutoOn, t)}, true, Utc());
    std::vector<uint32_t> offsets;
    for (uint32_t r = 0; r < model.RowCount(); ++r)
        offsets.push_back(model.Row(r).DupOffsetMs);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 1, 0}));
}

TEST(ReportModelOrder, RowSourcesFollowTheDisplayOrder)
{
    const int32_t d = kMar15_2024;
    TReportModel model(TReportKind::MultiDay);
    model.pLoadRV({Rec(ttAutoOn, At(d, 9, 0)).Cart("LATE"), Rec(ttAutoOn, At(d, 8, 0)).Cart("EARLY")}, false, Utc());

    const TReportViewRowSource all(model);
    ASSERT_EQ(all.RowCount(), 2u);
    TColumnTexts texts;
    all.RowTexts(0, texts);
    EXPECT_EQ(texts[rfRealTime], "08:00:00"); // writers read the time alone
    EXPECT_EQ(texts[rfCartNo], "EARLY");
    EXPECT_DOUBLE_EQ(all.RowRealTime(1), EncodeDate(2024, 3, 15) + EncodeTime(9, 0, 0));

    const TReportSelectionRowSource selected(model, {1, 7});
    ASSERT_EQ(selected.RowCount(), 1u);
    selected.RowTexts(0, texts);
    EXPECT_EQ(texts[rfCartNo], "LATE");
}

} // namespace
} // namespace tvx
