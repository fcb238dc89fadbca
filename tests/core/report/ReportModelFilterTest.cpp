// The row filter with the cart filter, templates and the log lines of the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "core/eventlog/EventLog.h"
#include "core/eventlog/LogThread.h"
#include "core/report/ReportModel.h"
#include "core/settings/CartMasks.h"
#include "eventlog/LogTestSupport.h"

namespace tvx {
namespace {

using test::At;
using test::kMar15_2024;
using test::Rec;
using test::Shown;
using test::Utc;

class ReportModelFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_categories.Add(MakeCategoryRow("Spots", "1234,AB##"));
        m_categories.Add(MakeCategoryRow("Music", "M???"));
        m_model.SetCategories(&m_categories);
        const int32_t t = At(kMar15_2024, 8, 0);
        m_model.pFillReportView({Rec(ttAutoOn, t).Cart("12345678"), Rec(ttAutoOn, t + 1).Cart("AB12"),
                                 Rec(ttAutoOn, t + 2).Cart("9999"), Rec(ttAutoOn, t + 3).Cart("123"),
                                 Rec(ttAutoOn, t + 4).Window("no cart"),
                                 Rec(ttAutoOn, t + 5).Status(stCartMissing).Window("missing")},
                                Utc());
    }

    std::vector<std::string> ShownCarts() const { return Shown(m_model, rfCartNo); }

    TGeneralDataSet m_categories;
    TReportModel m_model;
};

TEST_F(ReportModelFilter, CartMasksMatchTheFirstFourCharactersAndRowsWithoutCartStay)
{
    ASSERT_TRUE(m_model.pSetCartFilter("Spots"));
    EXPECT_EQ(m_model.CartMasks(), (std::vector<std::string>{"1234", "AB##"}));
    EXPECT_EQ(ShownCarts(), (std::vector<std::string>{"12345678", "AB12", ""}));
    EXPECT_EQ(Shown(m_model, rfFunction).back(), "no cart");
    EXPECT_TRUE(m_model.ChangedSinceTemplate());

    // The cart filter applies in the logged views too, after the LogTime rule.
    ASSERT_TRUE(m_model.SetActiveView(kViewLoggedOnly));
    EXPECT_EQ(m_model.pCountDisplayed(), 0u);
}

TEST_F(ReportModelFilter, CartMissingRowsShowOnlyUnderAllCarts)
{
    m_model.pSetCartFilter(std::string(kAllCartsEntry));
    EXPECT_TRUE(m_model.CartMasks().empty());
    EXPECT_EQ(m_model.pCountDisplayed(), 6u);

    // A category without masks shows every row but the missing carts.
    m_categories.Add(MakeCategoryRow("Empty", ""));
    m_model.pSetCartFilter("Empty");
    EXPECT_EQ(m_model.pCountDisplayed(), 5u);
    const std::vector<std::string> functions = Shown(m_model, rfFunction);
    EXPECT_EQ(std::count(functions.begin(), functions.end(), "missing"), 0);
}

TEST_F(ReportModelFilter, TemplateSetsFiltersViewAndCartFilter)
{
    TTxnTypeSet types;
    types.Include(ttAutoOn);
    const TTemplateRecord tmplt =
        MakeTemplateRecord("Morning", types, AllStatusTypes(), AllChannels(), kViewHourGroup, "Music");
    m_model.SetChangedSinceTemplate(true);
    ASSERT_TRUE(m_model.pApplyTemplate(&tmplt));
    EXPECT_EQ(m_model.ActiveView().Name, kViewHourGroup);
    EXPECT_EQ(m_model.CartFilterName(), "Music");
    EXPECT_EQ(m_model.CartMasks(), std::vector<std::string>{"M???"});
    EXPECT_EQ(m_model.Filter().TxnTypes, types);
    EXPECT_FALSE(m_model.ChangedSinceTemplate());
    EXPECT_EQ(Shown(m_model, rfFunction), std::vector<std::string>{"no cart"});

    ASSERT_TRUE(m_model.pApplyTemplate(nullptr));
    EXPECT_EQ(m_model.ActiveView().Name, kViewDefault);
    EXPECT_EQ(m_model.CartFilterName(), kAllCartsEntry);
    EXPECT_EQ(m_model.Filter().TxnTypes, AllTxnTypes());
    EXPECT_EQ(m_model.pCountDisplayed(), 6u);
}

TEST_F(ReportModelFilter, TemplateWithAMissingViewOrCategoryFallsBack)
{
    const TTemplateRecord tmplt = MakeTemplateRecord("Old", AllTxnTypes(), AllStatusTypes(), AllChannels(),
                                                     "rvGone", "Deleted Category");
    m_model.SetActiveView(kViewLoggedOnly);
    ASSERT_TRUE(m_model.pApplyTemplate(&tmplt));
    EXPECT_EQ(m_model.ActiveView().Name, kViewDefault);
    // No entry of that name: none is selected, and no mask applies.
    EXPECT_EQ(m_model.CartFilterName(), "");
    EXPECT_TRUE(m_model.CartMasks().empty());

    // Without any category, a template's cart filter means all carts.
    TGeneralDataSet none;
    m_model.SetCategories(&none);
    const TTemplateRecord spots =
        MakeTemplateRecord("Spots", AllTxnTypes(), AllStatusTypes(), AllChannels(), "", "Spots");
    m_model.pApplyTemplate(&spots);
    EXPECT_EQ(m_model.CartFilterName(), kAllCartsEntry);
    EXPECT_EQ(m_model.pCountDisplayed(), 6u);
}

TEST_F(ReportModelFilter, TemplateSavedWithAllCartsSelectsAllCarts)
{
    m_model.pSetCartFilter("Spots");
    const TTemplateRecord all = MakeTemplateRecord("Everything", AllTxnTypes(), AllStatusTypes(), AllChannels(), "",
                                                   std::string(kAllCartsEntry));
    ASSERT_TRUE(m_model.pApplyTemplate(&all));
    EXPECT_EQ(m_model.CartFilterName(), kAllCartsEntry);
    EXPECT_TRUE(m_model.CartMasks().empty());
    // Every row, the missing cart included.
    EXPECT_EQ(m_model.pCountDisplayed(), 6u);
}

class ReportModelLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLogThreadSettings settings;
        settings.FileName = m_file;
        settings.Clock = m_clock.Fn();
        settings.OwnMessages = false;
        ASSERT_TRUE(pStartEventLog(settings));
        pSetLogDetailLevel(llDevelopment);
    }
    void TearDown() override
    {
        pStopEventLog();
        pSetLogDetailLevel(llNormal);
    }
    std::vector<std::string> StopAndRead()
    {
        pStopEventLog();
        return test::FileTexts(m_file);
    }

    test::TempDir m_dir;
    std::string m_file = m_dir.File("Tallyvox_EventLog.txt");
    test::FakeClock m_clock{test::At(2024, 3, 15, 9, 0, 0)};
};

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ReportModelLog, ModelWritesItsLogLines)
{
    TReportModel model;
    model.SetWindowName("AuditRV1");
    model.SetStationName("WXYZ");
    model.SetReportDate(EncodeDate(2024, 3, 5));
    model.pFillReportView({Rec(ttAutoOn, kMar15_2024)}, Utc());
    const TTemplateRecord tmplt =
        MakeTemplateRecord("Old", AllTxnTypes(), AllStatusTypes(), AllChannels(), "rvGone", "");
    model.pApplyTemplate(&tmplt);

    // The multi-day lines are written at the normal level.
    pSetLogDetailLevel(llNormal);
    TReportModel multiDay(TReportKind::MultiDay);
    multiDay.SetWindowName("AuditMD1");
    multiDay.pLoadRV({Rec(ttAutoOn, kMar15_2024)}, false, Utc());
    multiDay.pApplyTemplate(&tmplt);
    multiDay.pLoadMaskItems("Spots");

    const std::vector<std::string> lines = StopAndRead();
    EXPECT_TRUE(Has(lines, "[Tallyvox] AuditRV1: Audit data view updated. [ WXYZ 3/5/24 ]"));
    EXPECT_TRUE(Has(lines, "[InitTmplt] AuditRV1 Data View rvGone does not exist, default used."));
    EXPECT_TRUE(Has(lines, "[Tallyvox] AuditRV1: Cart mask updated. [ --- (All Carts) --- ]"));
    EXPECT_TRUE(Has(lines, "[pLoadRV] AuditMD1 Reportview cleared."));
    // The multi-day window's lines: its own tags, at the normal level.
    EXPECT_TRUE(Has(lines, "[InitTmplt] AuditMD1 Data View rvGone does not exist, default used."));
    EXPECT_TRUE(Has(lines, "[LoadMaskIt] AuditMD1 Cart mask updated. [ --- (All Carts) --- ]"));
    EXPECT_TRUE(Has(lines, "[LoadMaskIt] AuditMD1 Cart mask items combo box not loaded. Dataset not assigned."));
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("AuditMD1: Audit data view updated"), std::string::npos) << line;
}

} // namespace
} // namespace tvx
