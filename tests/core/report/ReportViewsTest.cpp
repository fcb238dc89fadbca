// The built-in data views and the field definitions of both report kinds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/ReportModel.h"
#include "core/report/ReportViews.h"

namespace tvx {
namespace {

struct ViewCase {
    std::string_view Name;
    const char* Title;
    int FilterNumber;
    std::optional<TReportField> Group;
    int RealTimeWidth;
    std::string_view RealTimeFormat;
};

void ExpectViews(TReportKind kind, const std::vector<ViewCase>& expected)
{
    const std::vector<TReportViewDef> views = BuiltInViews(kind);
    ASSERT_EQ(views.size(), expected.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        const TReportViewDef& v = views[i];
        const ViewCase& e = expected[i];
        EXPECT_EQ(v.Name, e.Name);
        EXPECT_EQ(v.Title, e.Title) << e.Name;
        EXPECT_EQ(v.FilterNumber, e.FilterNumber) << e.Name;
        EXPECT_EQ(v.GroupField, e.Group) << e.Name;
        EXPECT_EQ(v.ShowGroupCounts, e.Group.has_value()) << e.Name;
        EXPECT_EQ(v.SortField, rfRealTime) << e.Name;
        EXPECT_FALSE(v.SortDescending) << e.Name;
        const std::size_t first = e.Group ? 1 : 0;
        ASSERT_EQ(v.Fields.size(), first + kReportColumnCount) << e.Name;
        if (e.Group) {
            EXPECT_EQ(v.Fields[0].Field, *e.Group);
            EXPECT_TRUE(v.Fields[0].GroupBy);
        }
        for (int c = 0; c < kReportColumnCount; ++c)
            EXPECT_EQ(v.Fields[first + static_cast<std::size_t>(c)].Field, c) << e.Name;
        EXPECT_EQ(v.Fields[first].ScreenWidth, e.RealTimeWidth) << e.Name;
        EXPECT_EQ(v.Fields[first].Format, e.RealTimeFormat) << e.Name;
    }
}

TEST(ReportViews, SingleDayBuiltInViews)
{
    ExpectViews(TReportKind::SingleDay, {
                                            {kViewDefault, "Default", 0, std::nullopt, 80, "hh:mm:ss"},
                                            {kViewHourGroup, "Group By Hour", 0, rfHourField, 60, "hh:mm:ss"},
                                            {kViewLoggedOnly, "Logged Items Only", 1, std::nullopt, 80, "hh:mm:ss"},
                                            {kViewLoggedByHour, "Logged Items by Hour", 1, rfHourField, 60,
                                             "hh:mm:ss"},
                                        });
}

TEST(ReportViews, MultiDayBuiltInViews)
{
    ExpectViews(TReportKind::MultiDay, {
                                           {kViewDefault, "Default", 0, std::nullopt, 110, "mm-dd-yy hh:nn:ss"},
                                           {kViewDayGroup, "Group By Day", 0, rfDateField, 110, "hh:nn:ss"},
                                           {kViewLoggedOnly, "Logged Items Only", 1, std::nullopt, 110,
                                            "mm-dd-yy hh:nn:ss"},
                                           {kViewLoggedByDay, "Logged Items by Day", 1, rfDateField, 110,
                                            "hh:nn:ss"},
                                       });
    EXPECT_EQ(BuiltInViews(TReportKind::MultiDay)[1].Fields[0].ScreenWidth, 65);
}

TEST(ReportViews, FieldDefinitionsDifferByKindWhereTheReportsDiffer)
{
    const TReportFieldInfo& status = ReportFieldInfo(rfStatus, TReportKind::SingleDay);
    EXPECT_EQ(status.Align, TFieldAlign::Center);
    EXPECT_EQ(status.Hint, "Status code for item");
    EXPECT_EQ(ReportFieldInfo(rfChannel, TReportKind::SingleDay).Caption, "Ch");
    EXPECT_EQ(ReportFieldInfo(rfDesc, TReportKind::SingleDay).Caption, "Description");
    EXPECT_EQ(ReportFieldInfo(rfHourField, TReportKind::SingleDay).PrintWidth, 0);
    EXPECT_EQ(ReportFieldInfos(TReportKind::SingleDay).size(), 13u);

    ASSERT_EQ(ReportFieldInfos(TReportKind::MultiDay).size(), 14u);
    EXPECT_EQ(ReportFieldInfo(rfAgency, TReportKind::SingleDay).PrintWidth, 2500);
    EXPECT_EQ(ReportFieldInfo(rfAgency, TReportKind::MultiDay).PrintWidth, 2000);
    EXPECT_EQ(ReportFieldInfo(rfChannel, TReportKind::MultiDay).PrintWidth, 350);
    EXPECT_EQ(ReportFieldInfo(rfRealTime, TReportKind::MultiDay).PrintWidth, 1600);
    const TReportFieldInfo& date = ReportFieldInfo(rfDateField, TReportKind::MultiDay);
    EXPECT_EQ(date.Caption, "Date");
    EXPECT_EQ(date.Hint, "Audit date field - used for grouping");
    EXPECT_EQ(date.PrintWidth, 0);
}

TEST(ReportViews, UserViewsCanBeAddedAndRemovedButBuiltInViewsStay)
{
    TReportModel model;
    TReportViewDef mine;
    mine.Name = "rvMine";
    mine.Title = "My View";
    mine.FilterNumber = 1;
    EXPECT_TRUE(model.AddView(mine));
    EXPECT_FALSE(model.AddView(mine));
    EXPECT_EQ(model.ViewNameOfTitle("My View"), "rvMine");
    EXPECT_TRUE(model.SetActiveView("rvMine"));
    EXPECT_FALSE(model.SetActiveView("rvNone"));
    EXPECT_EQ(model.ActiveView().Name, "rvMine");
    EXPECT_FALSE(model.RemoveView(kViewHourGroup));
    EXPECT_TRUE(model.RemoveView("rvMine"));
    EXPECT_EQ(model.ActiveView().Name, kViewDefault);
}

} // namespace
} // namespace tvx
