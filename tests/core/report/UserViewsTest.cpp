// User-defined views: filter expressions and calculated fields evaluated by
// SQLite, sorting and grouping on them, and the Data Views helpers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportPrintTexts.h"
#include "core/report/UserViews.h"

namespace tvx {
namespace {

using test::At;
using test::kMar15_2024;
using test::Rec;
using test::Shown;
using test::Utc;
using Texts = std::vector<std::string>;

constexpr uint16_t kCanceled = 3;

// Six rows: carts, channels, statuses and log times to filter and compute on.
TReportModel Fixture()
{
    const int32_t d = kMar15_2024;
    TReportModel model;
    model.pFillReportView(
        {
            Rec(ttPlayCart, At(d, 9, 0, 0)).Ch(1).Cart("1001").Desc("Morning news").LogTime(At(d, 9, 0, 0)),
            Rec(ttPlayCart, At(d, 9, 5, 30)).Ch(3).Cart("1002").Desc("Spot A").LogTime(At(d, 9, 5, 0)).Status(kCanceled),
            Rec(ttPlayCart, At(d, 10, 0, 10)).Ch(2).Cart("2001").Desc("Spot B").LogTime(At(d, 10, 0, 0)),
            Rec(ttPlayCart, At(d, 10, 1, 0)).Ch(3).Cart("1003").Desc("Evening News").Status(stCartMissing),
            Rec(ttAutoOn, At(d, 11, 0, 0)).Window("auto"),
            Rec(ttPlayCart, At(d, 11, 30, 0)).Ch(1).Cart("3001").Desc("Spot C").LogTime(At(d, 11, 29, 0)),
        },
        Utc());
    return model;
}

TReportViewDef ViewWith(const TReportModel& model, const std::string& filter)
{
    TReportViewDef view = NewUserView(model, "Test");
    view.FilterExpression = filter;
    return view;
}

TEST(UserViewExpressions, BadExpressionsAreRefusedWithAMessage)
{
    const TReportModel model = Fixture();
    struct Case {
        const char* Expression;
        const char* MessageStart;
    };
    const Case cases[] = {
        {"", "The expression is empty."},
        {"   ", "The expression is empty."},
        {"Status = ", "Error in the expression: the expression is incomplete."},
        {"CartNo = 'a' AND AND 1", "Error in the expression: near \"AND\": syntax error (at character 18)"},
        {"Stauts = 'ok'", "Error in the expression: no such column: Stauts"},
        {"1; DROP TABLE x", "The expression must be a single expression"},
        {"1) FROM ReportRows UNION SELECT (2", "The expression must be a single expression"},
        {"1), (2", "The expression must be a single expression"},
        {"(SELECT count(*) FROM ReportRows) > 0", "An expression cannot contain a query"},
        {"EXISTS (SELECT 1)", "An expression cannot contain a query"},
        {"CartNo IN (SELECT CartNo FROM ReportRows)", "An expression cannot contain a query"},
        {"load_extension('/tmp/x.so') IS NULL", "An expression can only read the report fields and call functions"},
        {"(SELECT name FROM sqlite_master) IS NULL", "An expression"},
        {"nosuchfunction(CartNo)", "Error in the expression: no such function: nosuchfunction"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(model.CheckFilterExpression(c.Expression, message)) << c.Expression;
        EXPECT_EQ(message.rfind(c.MessageStart, 0), 0u) << c.Expression << " gave: " << message;
    }
    std::string message;
    EXPECT_TRUE(model.CheckFilterExpression("Status <> 'ok' -- a comment\nAND CartNo GLOB '1*'", message)) << message;
    EXPECT_TRUE(model.CheckCalcExpression("(RealTime - LogTime) * 86400", message)) << message;
}

TEST(UserViewExpressions, AViewWithABadExpressionIsNeverAdded)
{
    TReportModel model = Fixture();
    std::string message;
    TReportViewDef view = ViewWith(model, "Status = ");
    EXPECT_FALSE(model.AddView(view, message));
    EXPECT_NE(message.find("Error in the expression"), std::string::npos);
    EXPECT_EQ(model.FindView(view.Name), nullptr);

    view.FilterExpression = "Status = 'ok'";
    ASSERT_TRUE(model.AddView(view, message)) << message;
    view.FilterExpression = "Status = 'ok' AND";
    EXPECT_FALSE(model.ReplaceView(view, message));
    EXPECT_EQ(model.FindView(view.Name)->FilterExpression, "Status = 'ok'");
}

TEST(UserViewExpressions, FiltersSelectTheRowsTheyDescribe)
{
    struct Case {
        const char* Expression;
        Texts Carts;
    };
    const Case cases[] = {
        {"Status <> 'ok' AND CartNo GLOB '1*'", {"1002", "1003"}},
        {"Channel = 3", {"1002", "1003"}},
        {"Channel = 0", {""}},
        {"LogTime IS NULL", {"1003", ""}},
        {"Desc LIKE '%news%'", {"1001", "1003"}},
        {"CartNo = 2001", {"2001"}},
        {"(RealTime - LogTime) * 86400 > 20", {"1002", "3001"}},
        {"HourField = 10", {"2001", "1003"}},
        {"Action = 'AutoOn' OR Seq > 0", {""}},
        {"0", {}},
    };
    for (const Case& c : cases) {
        TReportModel model = Fixture();
        std::string message;
        TReportViewDef view = ViewWith(model, c.Expression);
        ASSERT_TRUE(model.AddView(view, message)) << c.Expression << ": " << message;
        ASSERT_TRUE(model.SetActiveView(view.Name));
        EXPECT_EQ(Shown(model, rfCartNo), c.Carts) << c.Expression;
        EXPECT_TRUE(model.ExpressionError().empty());
    }
}

TEST(UserViewExpressions, AnExpressionFailingWhileRunningShowsNoRowsAndSaysWhy)
{
    TReportModel model = Fixture();
    std::string message;
    TReportViewDef view = ViewWith(model, "length(zeroblob(2000000)) > 0");
    ASSERT_TRUE(model.AddView(view, message)) << message;
    ASSERT_TRUE(model.SetActiveView(view.Name));
    EXPECT_EQ(model.pCountDisplayed(), 0u);
    EXPECT_EQ(model.ExpressionError(), "Error in the expression: string or blob too big");
    ASSERT_TRUE(model.SetActiveView(kViewDefault));
    EXPECT_EQ(model.pCountDisplayed(), 6u);
    EXPECT_TRUE(model.ExpressionError().empty());
}

TEST(UserViewExpressions, AFilterExpressionTakesThePlaceOfTheCartFilter)
{
    TReportModel model = Fixture();
    TGeneralDataSet categories;
    model.SetCategories(&categories);
    std::string message;
    TReportViewDef view = ViewWith(model, "CartNo GLOB '2*' OR CartNo GLOB '3*'");
    view.FilterNumber = kFilterLoggedRows;
    ASSERT_TRUE(model.AddView(view, message)) << message;
    model.pSetCartFilter("Nothing Known");
    EXPECT_TRUE(model.CartFilterEnabled());
    ASSERT_TRUE(model.SetActiveView(view.Name));
    EXPECT_FALSE(model.CartFilterEnabled());
    EXPECT_EQ(Shown(model, rfCartNo), (Texts{"2001", "3001"}));
}

TEST(UserViewExpressions, ACalculatedFieldSortsGroupsAndShows)
{
    TReportModel model = Fixture();
    std::string message;
    ASSERT_TRUE(model.SetCalcFields({{"Late", "Late (s)", "round((RealTime - LogTime) * 86400)"},
                                     {"Lateness", "", "CASE WHEN LogTime IS NULL THEN 'unlogged' WHEN "
                                                      "(RealTime - LogTime) * 86400 > 20 THEN 'late' ELSE 'on time' END"}},
                                    message))
        << message;
    const TReportField late = *model.FieldByName("late");
    const TReportField lateness = *model.FieldByName("Lateness");
    EXPECT_EQ(model.FieldInfo(late).Caption, "Late (s)");
    EXPECT_EQ(model.FieldInfo(lateness).Caption, "Lateness");

    TReportViewDef view = NewUserView(model, "By lateness");
    view.Fields.push_back({late, 80, 1200, {}, false});
    view.SortField = late;
    view.SortDescending = true;
    view.GroupField = lateness;
    view.ShowGroupCounts = true;
    view.FilterExpression = "Late >= 0 OR Lateness = 'unlogged'";
    ASSERT_TRUE(model.AddView(view, message)) << message;
    ASSERT_TRUE(model.SetActiveView(view.Name));

    // Groups in text order, the sort on Late (descending) inside each.
    EXPECT_EQ(Shown(model, rfCartNo), (Texts{"3001", "1002", "2001", "1001", "1003", ""}));
    EXPECT_EQ(Shown(model, late), (Texts{"60", "30", "10", "0", "", ""}));
    const std::vector<TReportGroup>& groups = model.Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Text, "late");
    EXPECT_EQ(groups[0].Count, 2u);
    EXPECT_EQ(groups[1].Text, "on time");
    EXPECT_EQ(groups[1].Count, 2u);
    EXPECT_EQ(groups[2].Text, "unlogged");
    EXPECT_EQ(groups[2].First, 4u);
    EXPECT_EQ(model.SortCaption(), "Late (s) (Descending)");

    // The writers and the copy read the same rows in the same order.
    const TReportViewRowSource source(model);
    std::string text;
    ASSERT_TRUE(fCopyRecsText(source, {0, 1}, text));
    EXPECT_NE(text.find("3001"), std::string::npos);
    EXPECT_LT(text.find("3001"), text.find("1002"));
    EXPECT_FALSE(fIsBuiltInView(model.ActiveView().Name, false));
}

TEST(UserViewExpressions, CalculatedFieldsAreCheckedAndViewsFollowTheirChanges)
{
    TReportModel model = Fixture();
    std::string message;
    EXPECT_FALSE(model.SetCalcFields({{"Status", "", "1"}}, message));
    EXPECT_FALSE(model.SetCalcFields({{"2fast", "", "1"}}, message));
    EXPECT_FALSE(model.SetCalcFields({{"Select", "", "1"}}, message));
    EXPECT_FALSE(model.SetCalcFields({{"A", "", "1"}, {"a", "", "2"}}, message));
    EXPECT_FALSE(model.SetCalcFields({{"A", "", "1"}, {"B", "", "A + 1"}}, message)); // report fields only
    EXPECT_NE(message.find("no such column: A"), std::string::npos);
    EXPECT_TRUE(model.CalcFields().empty());

    ASSERT_TRUE(model.SetCalcFields({{"One", "", "1"}, {"Two", "", "2"}}, message)) << message;
    TReportViewDef view = NewUserView(model, "Calc");
    const TReportField two = *model.FieldByName("Two");
    view.Fields = {{rfCartNo, 60, 1000, {}, false}, {two, 80, 1200, {}, false}};
    view.SortField = two;
    view.FilterExpression = "One = 1";
    ASSERT_TRUE(model.AddView(view, message)) << message;

    // "Two" moves to the front; "One" goes, taking the filter with it.
    ASSERT_TRUE(model.SetCalcFields({{"Two", "", "2"}}, message)) << message;
    const TReportViewDef& after = *model.FindView(view.Name);
    ASSERT_EQ(after.Fields.size(), 2u);
    EXPECT_EQ(after.Fields[1].Field, CalcFieldId(0));
    EXPECT_EQ(after.SortField, CalcFieldId(0));
    EXPECT_TRUE(after.FilterExpression.empty());
    ASSERT_TRUE(model.SetCalcFields({}, message));
    EXPECT_EQ(model.FindView(view.Name)->Fields.size(), 1u);
    EXPECT_EQ(model.FindView(view.Name)->SortField, rfRealTime);
}

TEST(UserViewCommands, NewAndDuplicatedViewsAndTheirTexts)
{
    TReportModel model;
    const TReportViewDef first = NewUserView(model, "Mine");
    EXPECT_EQ(first.Name.rfind("rvUser", 0), 0u);
    EXPECT_EQ(first.Fields.size(), 12u);
    std::string message;
    ASSERT_TRUE(model.AddView(first, message)) << message;
    const TReportViewDef copy = DuplicateView(model, first);
    EXPECT_EQ(copy.Name.rfind("rvUser", 0), 0u);
    EXPECT_NE(copy.Name, first.Name);
    EXPECT_NE(NewViewName(TReportModel()), copy.Name); // unique across models too
    EXPECT_EQ(copy.Title, "Copy of Mine");
    EXPECT_FALSE(fActiveViewIsUserView(model));
    model.SetActiveView(first.Name);
    EXPECT_TRUE(fActiveViewIsUserView(model));
    EXPECT_EQ(fLayoutItemCaption(kMnuEditLayout, "Mine"), "Edit Current Layout (Mine)");
    EXPECT_EQ(fViewCreatedLogLine("frmAuditRV", "rvUser1"),
              "frmAuditRV: New View rvUser1 created. Changes will be saved on close.");
    EXPECT_EQ(fViewCopiedLogLine("frmAuditRV", "rvUser1", "rvUser2"),
              "frmAuditRV: New View created by copying rvUser1 to rvUser2. Changes will be saved on close.");
    EXPECT_EQ(fViewDeletedLogLine("frmAuditRV", "rvUser1"),
              "frmAuditRV: View rvUser1 deleted. Changes will be saved on close.");
    EXPECT_EQ(fCalcFieldsLogLine("frmAuditRV_1"),
              "frmAuditRV_1: Calculated fields created/edited. Changes will be saved on close.");
}

} // namespace
} // namespace tvx
