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

using test::at;
using test::kMar15_2024;
using test::Rec;
using test::shownTexts;
using test::utc;
using Texts = std::vector<std::string>;

// Given to cart 1002 so that one logged row has a status other than "ok".
constexpr uint16_t kCanceled = 3;

// Six rows: carts, channels, statuses and log times to filter and compute on.
ReportModel modelWithViews()
{
    const int32_t d = kMar15_2024;
    ReportModel model;
    // The real time runs behind the log time by 0 s for cart 1001, 30 s for 1002, 10 s for 2001
    // and 60 s for 3001. Cart 1003 and the row without a cart have no log time, so differences are
    // NULL there. The expected results of the tests below rest on these numbers, so changing a row
    // means working them out again.
    model.fillReportView(
        {
            Rec(ttPlayCart, at(d, 9, 0, 0)).ch(1).cart("1001").desc("Morning news").logTime(at(d, 9, 0, 0)),
            Rec(ttPlayCart, at(d, 9, 5, 30)).ch(3).cart("1002").desc("Spot A").logTime(at(d, 9, 5, 0)).status(kCanceled),
            Rec(ttPlayCart, at(d, 10, 0, 10)).ch(2).cart("2001").desc("Spot B").logTime(at(d, 10, 0, 0)),
            Rec(ttPlayCart, at(d, 10, 1, 0)).ch(3).cart("1003").desc("Evening News").status(stCartMissing),
            Rec(ttAutoOn, at(d, 11, 0, 0)).window("auto"),
            Rec(ttPlayCart, at(d, 11, 30, 0)).ch(1).cart("3001").desc("Spot C").logTime(at(d, 11, 29, 0)),
        },
        utc());
    return model;
}

// The view is only built here, with a name of its own from newUserView. The caller has to add it
// to the model, and that is where the expression is checked.
ReportViewDef viewWith(const ReportModel& model, const std::string& filter)
{
    ReportViewDef view = newUserView(model, "Test");
    view.FilterExpression = filter;
    return view;
}

TEST(UserViewExpressions, BadExpressionsAreRefusedWithAMessage)
{
    const ReportModel model = modelWithViews();
    struct Case {
        const char* Expression;
        // Only the start of the message is compared, so a case may leave off the end of a longer
        // text.
        const char* MessageStart;
    };
    // The cases go from empty and incomplete text over plain errors to texts that would close the
    // surrounding SQL and go on with a statement of their own, then to queries, parameters and
    // functions that are not allowed. The position in a syntax error counts from 1 in the text as
    // typed: in "CartNo = 'a' AND AND 1" the second AND begins at character 18.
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
        // A parameter would read what the engine binds for itself (the row number).
        {"printf('%d', :Seq) = '0'", "An expression cannot contain a parameter"},
        {"?1 = 0", "An expression cannot contain a parameter"},
        {"EXISTS (SELECT 1)", "An expression cannot contain a query"},
        {"CartNo IN (SELECT CartNo FROM ReportRows)", "An expression cannot contain a query"},
        {"load_extension('/tmp/x.so') IS NULL", "An expression can only read the report fields and call functions"},
        {"(SELECT name FROM sqlite_master) IS NULL", "An expression"},
        {"nosuchfunction(CartNo)", "Error in the expression: no such function: nosuchfunction"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(model.checkFilterExpression(c.Expression, message)) << c.Expression;
        EXPECT_EQ(message.rfind(c.MessageStart, 0), 0u) << c.Expression << " gave: " << message;
    }
    std::string message;
    // A comment running to the line end is accepted, and the expression goes on in the next line.
    EXPECT_TRUE(model.checkFilterExpression("Status <> 'ok' -- a comment\nAND CartNo GLOB '1*'", message)) << message;
    // Times are counted in days, so a difference times 86400 is in seconds.
    EXPECT_TRUE(model.checkCalcExpression("(RealTime - LogTime) * 86400", message)) << message;
    // Calculated fields are held to the same rule as filters, for each way SQLite has of writing a
    // parameter.
    for (const char* withParameter : {"printf('%d', :Seq)", "?1", "@a + $b"}) {
        EXPECT_FALSE(model.checkCalcExpression(withParameter, message)) << withParameter;
        EXPECT_EQ(message, "An expression cannot contain a parameter (?, :name, @name or $name).");
    }
}

TEST(UserViewExpressions, AViewWithABadExpressionIsNeverAdded)
{
    ReportModel model = modelWithViews();
    std::string message;
    ReportViewDef view = viewWith(model, "Status = ");
    EXPECT_FALSE(model.addView(view, message));
    EXPECT_NE(message.find("Error in the expression"), std::string::npos);
    // A refused view leaves nothing behind in the model, not even without its filter.
    EXPECT_EQ(model.findView(view.Name), nullptr);

    view.FilterExpression = "Status = 'ok'";
    ASSERT_TRUE(model.addView(view, message)) << message;
    view.FilterExpression = "Status = 'ok' AND";
    // A refused replacement keeps the stored view with its last good expression.
    EXPECT_FALSE(model.replaceView(view, message));
    EXPECT_EQ(model.findView(view.Name)->FilterExpression, "Status = 'ok'");
}

TEST(UserViewExpressions, FiltersSelectTheRowsTheyDescribe)
{
    struct Case {
        const char* Expression;
        Texts Carts;
    };
    // Some results need a second look. The row without a cart answers to Channel = 0 and shows an
    // empty cart text. LIKE ignores case, so "news" finds both "Morning news" and "Evening News".
    // CartNo = 2001 matches although the cart number is a text. With "> 20" the delays of 30 and
    // 60 s pass and 10 does not, and rows without a log time give NULL, which does not select
    // them. The constant 0 selects nothing.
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
        // Each case gets a model of its own, so no view or active filter is carried over from the
        // case before.
        ReportModel model = modelWithViews();
        std::string message;
        ReportViewDef view = viewWith(model, c.Expression);
        ASSERT_TRUE(model.addView(view, message)) << c.Expression << ": " << message;
        ASSERT_TRUE(model.setActiveView(view.Name));
        EXPECT_EQ(shownTexts(model, rfCartNo), c.Carts) << c.Expression;
        // An empty list alone does not tell a filter that matched nothing from one that failed;
        // the empty error text does.
        EXPECT_TRUE(model.expressionError().empty());
    }
}

TEST(UserViewExpressions, AnExpressionFailingWhileRunningShowsNoRowsAndSaysWhy)
{
    ReportModel model = modelWithViews();
    std::string message;
    // The expression is well formed, so adding the view succeeds. The value passes the length
    // limit only when the filter runs over the rows.
    ReportViewDef view = viewWith(model, "length(zeroblob(2000000)) > 0");
    ASSERT_TRUE(model.addView(view, message)) << message;
    ASSERT_TRUE(model.setActiveView(view.Name));
    EXPECT_EQ(model.countDisplayed(), 0u);
    EXPECT_EQ(model.expressionError(), "Error in the expression: string or blob too big");
    // Switching to a view without an expression brings back the six rows and clears the error of
    // the one before.
    ASSERT_TRUE(model.setActiveView(kViewDefault));
    EXPECT_EQ(model.countDisplayed(), 6u);
    EXPECT_TRUE(model.expressionError().empty());
}

// One function call cannot run past the budget: a width or a "%c" repeat
// past the longest value fails at once with SQLite's own message, however the
// format gets there; what fits is formatted as SQLite formats it.
TEST(UserViewExpressions, FormattingIsHeldToTheLongestValue)
{
    struct Case {
        const char* Expression;
        const char* Error; // empty: the filter runs and selects Carts
        Texts Carts;
    };
    // The first five reach an excessive size by different routes: a count taken from an argument,
    // the other name of the function, a negative count behind other format parts, a count written
    // in the format itself, and a field width. The last three fit and must be formatted: with
    // '1001', '%.*c' and a count of 3 repeats the first character to "111", and '%5.2f' turns 1.5
    // into " 1.50".
    const Case cases[] = {
        {"length(printf('%.*c', 2147483647, CartNo)) > 0", "string or blob too big", {}},
        {"length(format('%.*c', 2147483647, CartNo)) > 0", "string or blob too big", {}},
        {"length(printf('%%%n%-.*c', -2147483647, CartNo)) > 0", "string or blob too big", {}},
        {"length(printf('%d%.2000000c', Seq, CartNo)) > 0", "string or blob too big", {}},
        {"length(printf('%*d', 1000001, Seq)) > 0", "string or blob too big", {}},
        {"printf('%.*c|%5.2f|%s', 3, CartNo, 1.5, CartNo) = '111| 1.50|1001'", "", {"1001"}},
        {"printf('%%%-4s|', 'ab') = '%ab  |' AND CartNo = '1001'", "", {"1001"}},
        {"length(printf('%.*c', 1000, CartNo)) = 1000 AND CartNo = '1001'", "", {"1001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expression);
        ReportModel model = modelWithViews();
        std::string message;
        ReportViewDef view = viewWith(model, c.Expression);
        ASSERT_TRUE(model.addView(view, message)) << message;
        ASSERT_TRUE(model.setActiveView(view.Name));
        // An empty Error means the filter is expected to run; the first character is enough to
        // tell.
        if (*c.Error) {
            EXPECT_EQ(model.countDisplayed(), 0u);
            EXPECT_EQ(model.expressionError(), std::string("Error in the expression: ") + c.Error);
        } else {
            EXPECT_EQ(model.expressionError(), "");
            EXPECT_EQ(shownTexts(model, rfCartNo), c.Carts);
        }
    }
}

// Expressions nested past the depth limit, or calls with too many arguments,
// are refused with SQLite's message before they run.
TEST(UserViewExpressions, DeepOrWideExpressionsAreRefused)
{
    // Each "+ 1" wraps the sum before it as its left operand, so 150 of them nest about 150 levels
    // deep although no parenthesis is written.
    std::string deep = "Seq";
    for (int i = 0; i < 150; ++i)
        deep += " + 1";
    // One NULL here and 40 from the loop make 41 arguments in a single call.
    std::string wide = "coalesce(NULL";
    for (int i = 0; i < 40; ++i)
        wide += ",NULL";
    wide += ") IS NULL";
    for (const std::string& expression : {deep, wide}) {
        ReportModel model = modelWithViews();
        std::string message;
        ReportViewDef view = viewWith(model, expression);
        EXPECT_FALSE(model.addView(view, message)) << expression;
        EXPECT_TRUE(message.starts_with("Error in the expression: ")) << message;
        // Either wording is accepted for both expressions: the first speaks of the size of the
        // expression, the second of the argument count.
        EXPECT_TRUE(message.find("too large") != std::string::npos || message.find("too many arguments") != std::string::npos)
            << message;
    }
}

TEST(UserViewExpressions, AFilterExpressionTakesThePlaceOfTheCartFilter)
{
    ReportModel model = modelWithViews();
    GeneralDataSet categories;
    model.setCategories(&categories);
    std::string message;
    ReportViewDef view = viewWith(model, "CartNo GLOB '2*' OR CartNo GLOB '3*'");
    // The view sets a numbered filter besides its expression. Both expected carts have a log time.
    view.FilterNumber = kFilterLoggedRows;
    ASSERT_TRUE(model.addView(view, message)) << message;
    model.setCartFilter("Nothing Known");
    // With the default view active, which has no filter expression, the cart filter is in force.
    // The check after setActiveView shows the view's expression switching it off, though
    // setCartFilter is not called again.
    EXPECT_TRUE(model.cartFilterEnabled());
    ASSERT_TRUE(model.setActiveView(view.Name));
    EXPECT_FALSE(model.cartFilterEnabled());
    EXPECT_EQ(shownTexts(model, rfCartNo), (Texts{"2001", "3001"}));
}

TEST(UserViewExpressions, ACalculatedFieldSortsGroupsAndShows)
{
    ReportModel model = modelWithViews();
    std::string message;
    // Late gives 0, 30, 10 and 60 for the logged carts and NULL for the two rows without a log
    // time. Lateness turns the same difference into a text, testing for NULL first because a
    // comparison with NULL is not true and such rows would end up as 'on time'.
    ASSERT_TRUE(model.setCalcFields({{"Late", "Late (s)", "round((RealTime - LogTime) * 86400)"},
                                     {"Lateness", "", "CASE WHEN LogTime IS NULL THEN 'unlogged' WHEN "
                                                      "(RealTime - LogTime) * 86400 > 20 THEN 'late' ELSE 'on time' END"}},
                                    message))
        << message;
    // Fields are found by name without regard to case.
    const ReportField late = *model.fieldByName("late");
    const ReportField lateness = *model.fieldByName("Lateness");
    EXPECT_EQ(model.fieldInfo(late).Caption, "Late (s)");
    // An empty caption falls back to the field's name.
    EXPECT_EQ(model.fieldInfo(lateness).Caption, "Lateness");

    ReportViewDef view = newUserView(model, "By lateness");
    view.Fields.push_back({late, 80, 1200, {}, false});
    view.SortField = late;
    view.SortDescending = true;
    view.GroupField = lateness;
    view.ShowGroupCounts = true;
    // A filter may name calculated fields. Here it keeps all six rows: four by Late >= 0, and the
    // two with a NULL Late by the second condition.
    view.FilterExpression = "Late >= 0 OR Lateness = 'unlogged'";
    ASSERT_TRUE(model.addView(view, message)) << message;
    ASSERT_TRUE(model.setActiveView(view.Name));

    // Groups in text order, the sort on Late (descending) inside each.
    EXPECT_EQ(shownTexts(model, rfCartNo), (Texts{"3001", "1002", "2001", "1001", "1003", ""}));
    // Late falls within each group, 60 and 30, then 10 and 0. Descending order does not turn the
    // groups themselves round. Whole numbers show without decimals, and NULL as an empty text.
    EXPECT_EQ(shownTexts(model, late), (Texts{"60", "30", "10", "0", "", ""}));
    const std::vector<ReportGroup>& groups = model.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Text, "late");
    EXPECT_EQ(groups[0].Count, 2u);
    EXPECT_EQ(groups[1].Text, "on time");
    EXPECT_EQ(groups[1].Count, 2u);
    EXPECT_EQ(groups[2].Text, "unlogged");
    // First is a position in the displayed rows: the two groups before hold 2 rows each, so the
    // third starts at 4.
    EXPECT_EQ(groups[2].First, 4u);
    EXPECT_EQ(model.sortCaption(), "Late (s) (Descending)");

    // The writers and the copy read the same rows in the same order.
    const ReportViewRowSource source(model);
    std::string text;
    // Positions 0 and 1 count in the sorted view, where they are carts 3001 and 1002, and not in
    // the order in which the rows were filled in.
    ASSERT_TRUE(copyRecordsText(source, {0, 1}, text));
    EXPECT_NE(text.find("3001"), std::string::npos);
    EXPECT_LT(text.find("3001"), text.find("1002"));
    EXPECT_FALSE(isBuiltInViewName(model.activeView().Name, false));
}

TEST(UserViewExpressions, CalculatedFieldsAreCheckedAndViewsFollowTheirChanges)
{
    ReportModel model = modelWithViews();
    std::string message;
    // The names refused in turn are that of a report field, one beginning with a digit, an SQL
    // keyword, and two that differ only in case.
    EXPECT_FALSE(model.setCalcFields({{"Status", "", "1"}}, message));
    EXPECT_FALSE(model.setCalcFields({{"2fast", "", "1"}}, message));
    EXPECT_FALSE(model.setCalcFields({{"Select", "", "1"}}, message));
    EXPECT_FALSE(model.setCalcFields({{"A", "", "1"}, {"a", "", "2"}}, message));
    EXPECT_FALSE(model.setCalcFields({{"A", "", "1"}, {"B", "", "A + 1"}}, message)); // report fields only
    EXPECT_NE(message.find("no such column: A"), std::string::npos);
    // A refused list is dropped as a whole; in the last two calls a valid first field was not kept
    // either.
    EXPECT_TRUE(model.calcFields().empty());

    ASSERT_TRUE(model.setCalcFields({{"One", "", "1"}, {"Two", "", "2"}}, message)) << message;
    ReportViewDef view = newUserView(model, "Calc");
    // The id of a calculated field follows from its place in the list, so this one holds only
    // until the list is changed.
    const ReportField two = *model.fieldByName("Two");
    view.Fields = {{rfCartNo, 60, 1000, {}, false}, {two, 80, 1200, {}, false}};
    view.SortField = two;
    view.FilterExpression = "One = 1";
    ASSERT_TRUE(model.addView(view, message)) << message;

    // "Two" moves to the front; "One" goes, taking the filter with it.
    ASSERT_TRUE(model.setCalcFields({{"Two", "", "2"}}, message)) << message;
    const ReportViewDef& after = *model.findView(view.Name);
    ASSERT_EQ(after.Fields.size(), 2u);
    // "Two" had the second place and now has the first, so the view's column and sort field must
    // be moved to the new id. Left as they were, they would point past the end of the list.
    EXPECT_EQ(after.Fields[1].Field, calcFieldId(0));
    EXPECT_EQ(after.SortField, calcFieldId(0));
    // The filter named the removed field and could no longer run, so it is cleared while the view
    // itself stays.
    EXPECT_TRUE(after.FilterExpression.empty());
    ASSERT_TRUE(model.setCalcFields({}, message));
    // With the last calculated field gone, its column leaves the view and the cart number remains.
    // The sort goes back to the real time, as its field no longer exists.
    EXPECT_EQ(model.findView(view.Name)->Fields.size(), 1u);
    EXPECT_EQ(model.findView(view.Name)->SortField, rfRealTime);
}

TEST(UserViewCommands, NewAndDuplicatedViewsAndTheirTexts)
{
    ReportModel model;
    const ReportViewDef first = newUserView(model, "Mine");
    EXPECT_EQ(first.Name.rfind("rvUser", 0), 0u);
    EXPECT_EQ(first.Fields.size(), 12u);
    std::string message;
    ASSERT_TRUE(model.addView(first, message)) << message;
    // The copy is returned and not added to the model, yet it already has a name different from
    // that of its source.
    const ReportViewDef copy = duplicateView(model, first);
    EXPECT_EQ(copy.Name.rfind("rvUser", 0), 0u);
    EXPECT_NE(copy.Name, first.Name);
    // The name is asked of a fresh model that holds neither view, so a generator looking just at
    // the names in its own model could repeat one.
    EXPECT_NE(newViewName(ReportModel()), copy.Name); // unique across models too
    EXPECT_EQ(copy.Title, "Copy of Mine");
    // Adding a view does not make it the active one; that takes the call below.
    EXPECT_FALSE(activeViewIsUserView(model));
    model.setActiveView(first.Name);
    EXPECT_TRUE(activeViewIsUserView(model));
    EXPECT_EQ(layoutItemCaption(kMnuEditLayout, "Mine"), "Edit Current Layout (Mine)");
    // The log texts start with the name of the form that is passed in, and name views by their
    // internal name, not their title. In the copy text the source comes before the new view.
    EXPECT_EQ(viewCreatedLogLine("frmAuditRV", "rvUser1"),
              "frmAuditRV: New View rvUser1 created. Changes will be saved on close.");
    EXPECT_EQ(viewCopiedLogLine("frmAuditRV", "rvUser1", "rvUser2"),
              "frmAuditRV: New View created by copying rvUser1 to rvUser2. Changes will be saved on close.");
    EXPECT_EQ(viewDeletedLogLine("frmAuditRV", "rvUser1"),
              "frmAuditRV: View rvUser1 deleted. Changes will be saved on close.");
    EXPECT_EQ(calcFieldsLogLine("frmAuditRV_1"),
              "frmAuditRV_1: Calculated fields created/edited. Changes will be saved on close.");
}

} // namespace
} // namespace tvx
