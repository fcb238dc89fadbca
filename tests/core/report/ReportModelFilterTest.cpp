// The row filter with the cart filter, templates and the log lines of the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/eventlog/EventLog.h"
#include "core/eventlog/EventLogThread.h"
#include "core/report/ReportModel.h"
#include "core/settings/CartMasks.h"
#include "eventlog/LogTestSupport.h"

namespace tvx {
namespace {

using test::at;
using test::kMar15_2024;
using test::Rec;
using test::shownTexts;
using test::utc;

// Checks which rows a report model shows under cart masks, views and templates, and which lines it
// writes to the event log. The first fixture fills one model with six rows; its tests then change
// the cart filter, view or template and compare what is shown. The model keeps a pointer to the
// fixture's categories, so a category added during a test can be chosen without handing the set
// over again. The second fixture runs the event log into a temporary file, which is read back once
// the log has stopped.
class ReportModelFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_categories.add(makeCategoryRow("Spots", "1234,AB##"));
        m_categories.add(makeCategoryRow("Music", "M???"));
        m_model.setCategories(&m_categories);
        const int32_t t = at(kMar15_2024, 8, 0);
        // The carts cover a number longer than four characters, one that fits a wildcard mask, one
        // that fits none and one that is too short. The last two rows have no cart; their window
        // texts tell them apart. Times one second apart keep the order shown predictable.
        m_model.fillReportView({Rec(ttAutoOn, t).cart("12345678"), Rec(ttAutoOn, t + 1).cart("AB12"),
                                 Rec(ttAutoOn, t + 2).cart("9999"), Rec(ttAutoOn, t + 3).cart("123"),
                                 Rec(ttAutoOn, t + 4).window("no cart"),
                                 Rec(ttAutoOn, t + 5).status(stCartMissing).window("missing")},
                                utc());
    }

    std::vector<std::string> shownCarts() const { return shownTexts(m_model, rfCartNo); }

    // Declared before the model that points to it, so it is destroyed after it.
    GeneralDataSet m_categories;
    ReportModel m_model;
};

TEST_F(ReportModelFilter, CartMasksMatchTheFirstFourCharactersAndRowsWithoutCartStay)
{
    ASSERT_TRUE(m_model.setCartFilter("Spots"));
    EXPECT_EQ(m_model.cartMasks(), (std::vector<std::string>{"1234", "AB##"}));
    // 12345678 passes by its first four characters and AB12 by AB##, while 9999 and 123 match
    // neither mask. The one blank entry is the row without a cart; the next check proves it is not
    // the missing cart.
    EXPECT_EQ(shownCarts(), (std::vector<std::string>{"12345678", "AB12", ""}));
    EXPECT_EQ(shownTexts(m_model, rfFunction).back(), "no cart");
    EXPECT_TRUE(m_model.changedSinceTemplate());

    // The cart filter applies in the logged views too, after the LogTime rule.
    ASSERT_TRUE(m_model.setActiveView(kViewLoggedOnly));
    // No record was given a log time, so even the three rows that pass the masks drop out.
    EXPECT_EQ(m_model.countDisplayed(), 0u);
}

TEST_F(ReportModelFilter, CartMissingRowsShowOnlyUnderAllCarts)
{
    m_model.setCartFilter(std::string(kAllCartsEntry));
    EXPECT_TRUE(m_model.cartMasks().empty());
    EXPECT_EQ(m_model.countDisplayed(), 6u);

    // A category without masks shows every row but the missing carts.
    m_categories.add(makeCategoryRow("Empty", ""));
    m_model.setCartFilter("Empty");
    // No mask applies here either, yet one row fewer shows than under all carts: the choice of
    // entry counts, not just the mask list.
    EXPECT_EQ(m_model.countDisplayed(), 5u);
    const std::vector<std::string> functions = shownTexts(m_model, rfFunction);
    EXPECT_EQ(std::count(functions.begin(), functions.end(), "missing"), 0);
}

TEST_F(ReportModelFilter, TemplateSetsFiltersViewAndCartFilter)
{
    TransactionTypeSet types;
    types.include(ttAutoOn);
    const TemplateRecord tmplt =
        makeTemplateRecord("Morning", types, allStatusTypes(), allChannels(), kViewHourGroup, "Music");
    // Raised beforehand so that the false expected below can come only from applying the template.
    m_model.setChangedSinceTemplate(true);
    ASSERT_TRUE(m_model.applyTemplate(&tmplt));
    EXPECT_EQ(m_model.activeView().Name, kViewHourGroup);
    EXPECT_EQ(m_model.cartFilterName(), "Music");
    EXPECT_EQ(m_model.cartMasks(), std::vector<std::string>{"M???"});
    EXPECT_EQ(m_model.filter().TransactionTypes, types);
    EXPECT_FALSE(m_model.changedSinceTemplate());
    // All six rows are of the type kept, so the type filter removes none. No cart starts with M,
    // which leaves the row without a cart.
    EXPECT_EQ(shownTexts(m_model, rfFunction), std::vector<std::string>{"no cart"});

    // A null template resets the view, the cart filter and the type filter to their defaults.
    ASSERT_TRUE(m_model.applyTemplate(nullptr));
    EXPECT_EQ(m_model.activeView().Name, kViewDefault);
    EXPECT_EQ(m_model.cartFilterName(), kAllCartsEntry);
    EXPECT_EQ(m_model.filter().TransactionTypes, allTransactionTypes());
    EXPECT_EQ(m_model.countDisplayed(), 6u);
}

TEST_F(ReportModelFilter, TemplateWithAMissingViewOrCategoryFallsBack)
{
    const TemplateRecord tmplt = makeTemplateRecord("Old", allTransactionTypes(), allStatusTypes(), allChannels(),
                                                     "rvGone", "Deleted Category");
    // Leaves the default view first, so that finding it active afterwards proves the fallback.
    m_model.setActiveView(kViewLoggedOnly);
    ASSERT_TRUE(m_model.applyTemplate(&tmplt));
    EXPECT_EQ(m_model.activeView().Name, kViewDefault);
    // No entry of that name: none is selected, and no mask applies.
    EXPECT_EQ(m_model.cartFilterName(), "");
    EXPECT_TRUE(m_model.cartMasks().empty());

    // Without any category, a template's cart filter means all carts.
    GeneralDataSet none;
    m_model.setCategories(&none);
    const TemplateRecord spots =
        makeTemplateRecord("Spots", allTransactionTypes(), allStatusTypes(), allChannels(), "", "Spots");
    m_model.applyTemplate(&spots);
    EXPECT_EQ(m_model.cartFilterName(), kAllCartsEntry);
    EXPECT_EQ(m_model.countDisplayed(), 6u);
}

TEST_F(ReportModelFilter, TemplateSavedWithAllCartsSelectsAllCarts)
{
    // Starts from a narrower filter, so the template has something to undo. Its stored name is the
    // all-carts entry itself, which must not be treated as an unknown category; that would leave
    // the selection blank.
    m_model.setCartFilter("Spots");
    const TemplateRecord all = makeTemplateRecord("Everything", allTransactionTypes(), allStatusTypes(), allChannels(), "",
                                                   std::string(kAllCartsEntry));
    ASSERT_TRUE(m_model.applyTemplate(&all));
    EXPECT_EQ(m_model.cartFilterName(), kAllCartsEntry);
    EXPECT_TRUE(m_model.cartMasks().empty());
    // Every row, the missing cart included.
    EXPECT_EQ(m_model.countDisplayed(), 6u);
}

// Starts the event log on a temporary file with a fake clock. The log and its detail level are
// global, so TearDown stops the one and resets the other for the tests that follow.
class ReportModelLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogThreadSettings settings;
        settings.FileName = m_file;
        settings.Clock = m_clock.fn();
        settings.OwnMessages = false;
        ASSERT_TRUE(startEventLog(settings));
        setLogDetailLevel(llDevelopment);
    }
    void TearDown() override
    {
        stopEventLog();
        setLogDetailLevel(llNormal);
    }
    // Ends the logging before reading, so the file is complete. TearDown then calls stopEventLog a
    // second time, which has to be harmless.
    std::vector<std::string> stopAndRead()
    {
        stopEventLog();
        return test::fileTexts(m_file);
    }

    test::TempDir m_dir;
    // Built from m_dir, so it must stay declared after it.
    std::string m_file = m_dir.file("Tallyvox_EventLog.txt");
    test::FakeClock m_clock{test::at(2024, 3, 15, 9, 0, 0)};
};

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ReportModelLog, ModelWritesItsLogLines)
{
    ReportModel model;
    model.setWindowName("AuditRV1");
    model.setStationName("WXYZ");
    // Differs from the day of the record, March 15, so the 3/5/24 in the expected line can come
    // only from this call.
    model.setReportDate(encodeDate(2024, 3, 5));
    model.fillReportView({Rec(ttAutoOn, kMar15_2024)}, utc());
    const TemplateRecord tmplt =
        makeTemplateRecord("Old", allTransactionTypes(), allStatusTypes(), allChannels(), "rvGone", "");
    model.applyTemplate(&tmplt);

    // The multi-day lines are written at the normal level.
    setLogDetailLevel(llNormal);
    ReportModel multiDay(ReportKind::MultiDay);
    multiDay.setWindowName("AuditMD1");
    multiDay.loadReport({Rec(ttAutoOn, kMar15_2024)}, false, utc());
    multiDay.applyTemplate(&tmplt);
    // This model was never given categories, which is the case the "Dataset not assigned" line
    // reports.
    multiDay.loadMaskItems("Spots");

    const std::vector<std::string> lines = stopAndRead();
    EXPECT_TRUE(has(lines, "[Tallyvox] AuditRV1: Audit data view updated. [ WXYZ 3/5/24 ]"));
    EXPECT_TRUE(has(lines, "[InitTmplt] AuditRV1 Data View rvGone does not exist, default used."));
    EXPECT_TRUE(has(lines, "[Tallyvox] AuditRV1: Cart mask updated. [ --- (All Carts) --- ]"));
    EXPECT_TRUE(has(lines, "[pLoadRV] AuditMD1 Reportview cleared."));
    // The multi-day window's lines: its own tags, at the normal level.
    EXPECT_TRUE(has(lines, "[InitTmplt] AuditMD1 Data View rvGone does not exist, default used."));
    EXPECT_TRUE(has(lines, "[LoadMaskIt] AuditMD1 Cart mask updated. [ --- (All Carts) --- ]"));
    EXPECT_TRUE(has(lines, "[LoadMaskIt] AuditMD1 Cart mask items combo box not loaded. Dataset not assigned."));
    // Searches for part of the line, so the message is caught whatever station or date follows it.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("AuditMD1: Audit data view updated"), std::string::npos) << line;
}

} // namespace
} // namespace tvx
