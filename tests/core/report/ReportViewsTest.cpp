// The built-in data views and the field definitions of both report kinds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/ReportModel.h"
#include "core/report/ReportViews.h"

namespace tvx {
namespace {

// One expected view. Its place in the list counts, since expectViews compares by index. An empty
// Group means an ungrouped view, and that one value also decides whether group counts are expected
// and where the report columns start in the view's field list.
struct ViewCase {
    std::string_view Name;
    const char* Title;
    int FilterNumber;
    std::optional<ReportField> Group;
    // Width and format belong to the first report column, which sits at index 0 of an ungrouped
    // view and at index 1 of a grouped one.
    int RealTimeWidth;
    std::string_view RealTimeFormat;
};

void expectViews(ReportKind kind, const std::vector<ViewCase>& expected)
{
    const std::vector<ReportViewDef> views = builtInViews(kind);
    // The loop indexes both lists with the same i, so a size mismatch has to stop here. ASSERT
    // leaves this helper and not the test that called it.
    ASSERT_EQ(views.size(), expected.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        const ReportViewDef& v = views[i];
        const ViewCase& e = expected[i];
        EXPECT_EQ(v.Name, e.Name);
        EXPECT_EQ(v.Title, e.Title) << e.Name;
        EXPECT_EQ(v.FilterNumber, e.FilterNumber) << e.Name;
        EXPECT_EQ(v.GroupField, e.Group) << e.Name;
        EXPECT_EQ(v.ShowGroupCounts, e.Group.has_value()) << e.Name;
        EXPECT_EQ(v.SortField, rfRealTime) << e.Name;
        EXPECT_FALSE(v.SortDescending) << e.Name;
        // A grouped view carries its group field in front of the report columns. With twelve
        // columns it holds 13 fields and column 0 is at index 1; without a group it holds 12 and
        // column 0 is at index 0.
        const std::size_t first = e.Group ? 1 : 0;
        ASSERT_EQ(v.Fields.size(), first + kReportColumnCount) << e.Name;
        if (e.Group) {
            EXPECT_EQ(v.Fields[0].Field, *e.Group);
            EXPECT_TRUE(v.Fields[0].GroupBy);
        }
        // Field ids of the report columns equal their column index, so the loop counter itself is
        // the expected id. Reordering the default columns or the ids breaks this.
        for (int c = 0; c < kReportColumnCount; ++c)
            EXPECT_EQ(v.Fields[first + static_cast<std::size_t>(c)].Field, c) << e.Name;
        EXPECT_EQ(v.Fields[first].ScreenWidth, e.RealTimeWidth) << e.Name;
        EXPECT_EQ(v.Fields[first].Format, e.RealTimeFormat) << e.Name;
    }
}

// Grouping by hour narrows the time column from 80 to 60 but keeps its format, so the hour still
// shows in each row.
TEST(ReportViews, SingleDayBuiltInViews)
{
    expectViews(ReportKind::SingleDay, {
                                            {kViewDefault, "Default", 0, std::nullopt, 80, "hh:mm:ss"},
                                            {kViewHourGroup, "Group By Hour", 0, rfHourField, 60, "hh:mm:ss"},
                                            {kViewLoggedOnly, "Logged Items Only", 1, std::nullopt, 80, "hh:mm:ss"},
                                            {kViewLoggedByHour, "Logged Items by Hour", 1, rfHourField, 60,
                                             "hh:mm:ss"},
                                        });
}

// Ungrouped views put the date into the time format. The views grouped by day drop it, as the
// group already names the day, while the column keeps its width of 110.
TEST(ReportViews, MultiDayBuiltInViews)
{
    expectViews(ReportKind::MultiDay, {
                                           {kViewDefault, "Default", 0, std::nullopt, 110, "mm-dd-yy hh:nn:ss"},
                                           {kViewDayGroup, "Group By Day", 0, rfDateField, 110, "hh:nn:ss"},
                                           {kViewLoggedOnly, "Logged Items Only", 1, std::nullopt, 110,
                                            "mm-dd-yy hh:nn:ss"},
                                           {kViewLoggedByDay, "Logged Items by Day", 1, rfDateField, 110,
                                            "hh:nn:ss"},
                                       });
    // expectViews checks the width of the first report column, not of the group field in front of
    // it, so the group field's width is checked here.
    EXPECT_EQ(builtInViews(ReportKind::MultiDay)[1].Fields[0].ScreenWidth, 65);
}

TEST(ReportViews, FieldDefinitionsDifferByKindWhereTheReportsDiffer)
{
    const ReportFieldInfo& status = reportFieldInfo(rfStatus, ReportKind::SingleDay);
    EXPECT_EQ(status.Align, FieldAlign::Center);
    EXPECT_EQ(status.Hint, "Status code for item");
    EXPECT_EQ(reportFieldInfo(rfChannel, ReportKind::SingleDay).Caption, "Ch");
    EXPECT_EQ(reportFieldInfo(rfDesc, ReportKind::SingleDay).Caption, "Description");
    // The fields used for grouping, this one and the date field below, have a print width of 0.
    EXPECT_EQ(reportFieldInfo(rfHourField, ReportKind::SingleDay).PrintWidth, 0);
    EXPECT_EQ(reportFieldInfos(ReportKind::SingleDay).size(), 13u);

    // The multi-day report has one definition more than the single-day one, so the two lists
    // cannot share a fixed size.
    ASSERT_EQ(reportFieldInfos(ReportKind::MultiDay).size(), 14u);
    EXPECT_EQ(reportFieldInfo(rfAgency, ReportKind::SingleDay).PrintWidth, 2500);
    // The same field id gives a narrower agency column here than in the single-day report, so a
    // caller must pass the kind of the report it lays out.
    EXPECT_EQ(reportFieldInfo(rfAgency, ReportKind::MultiDay).PrintWidth, 2000);
    EXPECT_EQ(reportFieldInfo(rfChannel, ReportKind::MultiDay).PrintWidth, 350);
    EXPECT_EQ(reportFieldInfo(rfRealTime, ReportKind::MultiDay).PrintWidth, 1600);
    const ReportFieldInfo& date = reportFieldInfo(rfDateField, ReportKind::MultiDay);
    EXPECT_EQ(date.Caption, "Date");
    EXPECT_EQ(date.Hint, "Audit date field - used for grouping");
    EXPECT_EQ(date.PrintWidth, 0);
}

TEST(ReportViews, UserViewsCanBeAddedAndRemovedButBuiltInViewsStay)
{
    ReportModel model;
    ReportViewDef mine;
    mine.Name = "rvMine";
    mine.Title = "My View";
    mine.FilterNumber = 1;
    EXPECT_TRUE(model.addView(mine));
    // View names are unique within a model: adding the same definition a second time is refused.
    EXPECT_FALSE(model.addView(mine));
    EXPECT_EQ(model.viewNameOfTitle("My View"), "rvMine");
    EXPECT_TRUE(model.setActiveView("rvMine"));
    // An unknown name is refused and leaves the active view as it was, which the next line
    // confirms.
    EXPECT_FALSE(model.setActiveView("rvNone"));
    EXPECT_EQ(model.activeView().Name, "rvMine");
    EXPECT_FALSE(model.removeView(kViewHourGroup));
    EXPECT_TRUE(model.removeView("rvMine"));
    // The removed view was the active one, so the model has to fall back to the default view.
    EXPECT_EQ(model.activeView().Name, kViewDefault);
}

} // namespace
} // namespace tvx
