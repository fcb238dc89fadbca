// Records added to a loaded day become rows in the places a build of the
// whole day gives them, under every kind of view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/report/UserViews.h"

namespace tvx {
namespace {

using test::at;
using test::kMar15_2024;
using test::Rec;
using test::utc;

// A day whose records arrive out of time order now and then, with repeated
// seconds, carts of every case and records the report filter leaves out.
AuditRecordArray dayRecords()
{
    AuditRecordArray records;
    const char* carts[] = {"b100", "A200", "a200", "C300", "", "B100", "zz", "0042"};
    for (int i = 0; i < 40; ++i) {
        const int32_t second = (i * 37) % 23; // not ascending
        int32_t t = at(kMar15_2024, 6 + i % 5, i % 3 == 0 ? 0 : 10, second % 4 == 0 ? 0 : second);
        if (i % 7 == 3 || i % 7 == 4) // runs of three records in one second
            t = records.back().RealTime;
        Rec r(i % 9 == 4 ? ttRcrdCart : ttPlayCart, t);
        r.ch(static_cast<uint8_t>(1 + i % 3)).cart(carts[i % 8]).desc("Item " + std::to_string(i)).status(i % 6 == 5 ? stCartMissing : stOk);
        if (i % 4 != 1)
            r.logTime(t);
        records.push_back(r);
    }
    return records;
}

struct ViewCase {
    const char* Name;
    void (*Setup)(ReportModel& model);
};

void setUpFilters(ReportModel& model)
{
    model.setFilterSets(allTransactionTypes().exclude(ttRcrdCart), allStatusTypes(), allChannels());
}

// The rows shown, as cart, time and description of each position.
std::vector<std::string> shown(const ReportModel& model)
{
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < model.countDisplayed(); ++p)
        lines.push_back(model.displayText(p, rfCartNo) + "|" + model.displayText(p, rfRealTime) + "|" +
                        model.displayText(p, rfDesc));
    return lines;
}

const ViewCase kViews[] = {
    {"default", [](ReportModel&) {}},
    {"filtered, descending time", [](ReportModel& m) { setUpFilters(m); m.setSort(rfRealTime, true); }},
    {"cart ascending", [](ReportModel& m) { m.setSort(rfCartNo, false); }},
    {"cart descending", [](ReportModel& m) { m.setSort(rfCartNo, true); }},
    {"description descending", [](ReportModel& m) { m.setSort(rfDesc, true); }},
    {"logged only", [](ReportModel& m) { m.setActiveView(kViewLoggedOnly); }},
    {"grouped by hour, cart sort", [](ReportModel& m) {
         m.setActiveView(kViewHourGroup);
         m.setSort(rfCartNo, false);
     }},
    {"expression view and extra filter", [](ReportModel& m) {
         ReportViewDef view = newUserView(m, "Expr");
         view.FilterExpression = "CartNo GLOB '[AaBb]*'";
         std::string message;
         ASSERT_TRUE(m.addView(view, message)) << message;
         ASSERT_TRUE(m.setActiveView(view.Name));
         ASSERT_TRUE(m.setExtraFilter("Desc <> 'Item 2'", message)) << message;
         m.setSort(rfLogTime, false);
     }},
};

TEST(ReportModelAppend, RowsAddedInStepsShowAsAWholeDayBuildShowsThem)
{
    const AuditRecordArray all = dayRecords();
    for (const ViewCase& view : kViews) {
        ReportModel whole;
        view.Setup(whole);
        whole.fillReportView(all, utc());
        const std::vector<std::string> expected = shown(whole);
        ASSERT_FALSE(expected.empty()) << view.Name;

        for (std::size_t step : {1u, 7u, 40u}) {
            ReportModel model;
            view.Setup(model);
            model.fillReportView(AuditRecordArray(all.begin(), all.begin() + 3), utc());
            model.countDisplayed(); // the order exists before the records come
            for (std::size_t first = 3; first < all.size(); first += step) {
                const std::size_t last = std::min(all.size(), first + step);
                ReportAppend result;
                ASSERT_TRUE(model.appendRecords(AuditRecordArray(all.begin() + first, all.begin() + last), &result));
                EXPECT_EQ(result.Records, last - first);
            }
            EXPECT_EQ(model.recordCount(), all.size());
            EXPECT_EQ(model.rowCount(), whole.rowCount()) << view.Name;
            EXPECT_EQ(shown(model), expected) << view.Name << ", " << step << " at a time";
            // The duplicate-time offsets go on across the steps.
            for (uint32_t r = 0; r < model.rowCount(); ++r)
                ASSERT_EQ(model.row(r).DupOffsetMs, whole.row(r).DupOffsetMs) << view.Name << " row " << r;
        }
    }
}

TEST(ReportModelAppend, SaysWhetherTheNewRowsFollowThoseShown)
{
    ReportModel model;
    model.fillReportView({Rec(ttPlayCart, at(kMar15_2024, 9, 0)).ch(1).cart("B")}, utc());
    ASSERT_EQ(model.countDisplayed(), 1u);
    ReportAppend result;

    // Later times under the time sort: at the end.
    ASSERT_TRUE(model.appendRecords({Rec(ttPlayCart, at(kMar15_2024, 9, 1)).ch(1).cart("A"),
                                     Rec(ttRcrdCart, at(kMar15_2024, 9, 2)).cart("C")},
                                    &result));
    EXPECT_TRUE(result.ShownAtEnd);
    EXPECT_EQ(result.Rows, 2u);

    // An earlier time goes between.
    ASSERT_TRUE(model.appendRecords({Rec(ttPlayCart, at(kMar15_2024, 8, 0)).ch(1).cart("D")}, &result));
    EXPECT_FALSE(result.ShownAtEnd);
    EXPECT_EQ(test::shownTexts(model, rfCartNo), (std::vector<std::string>{"D", "B", "A", "C"}));

    // Records the report filter leaves out add records but no rows.
    model.setFilterSets(allTransactionTypes().exclude(ttRcrdCart), allStatusTypes(), allChannels());
    ASSERT_EQ(model.countDisplayed(), 3u);
    ASSERT_TRUE(model.appendRecords({Rec(ttRcrdCart, at(kMar15_2024, 10, 0))}, &result));
    EXPECT_EQ(result.Rows, 0u);
    EXPECT_TRUE(result.ShownAtEnd);
    EXPECT_EQ(model.recordCount(), 5u);
    EXPECT_EQ(model.countDisplayed(), 3u);

    // Grouped views are ordered anew.
    ASSERT_TRUE(model.setActiveView(kViewHourGroup));
    ASSERT_TRUE(model.appendRecords({Rec(ttPlayCart, at(kMar15_2024, 11, 0)).ch(1).cart("E")}, &result));
    EXPECT_FALSE(result.ShownAtEnd);
    EXPECT_EQ(model.groups().size(), 3u);

    ReportModel empty;
    EXPECT_FALSE(empty.appendRecords({Rec(ttPlayCart, 0)}));
}

} // namespace
} // namespace tvx
