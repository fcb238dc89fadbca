// The view stores: round trip through the file, damaged stores, and templates
// that name a user-defined view.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ReportModelTestSupport.h"
#include "TestFiles.h"
#include "core/eventlog/EventLog.h"
#include "core/eventlog/LogThread.h"
#include "core/report/UserViews.h"
#include "core/report/ViewStore.h"
#include "eventlog/LogTestSupport.h"

namespace tvx {
namespace {

using test::At;
using test::kMar15_2024;
using test::Rec;
using test::Shown;
using test::Utc;
using Texts = std::vector<std::string>;

TAuditRecordArray Records()
{
    const int32_t d = kMar15_2024;
    return {Rec(ttPlayCart, At(d, 9, 0)).Ch(1).Cart("1001").LogTime(At(d, 9, 0)),
            Rec(ttPlayCart, At(d, 9, 5)).Ch(2).Cart("2001").LogTime(At(d, 9, 4)),
            Rec(ttPlayCart, At(d, 9, 9)).Ch(1).Cart("1002").LogTime(At(d, 9, 7))};
}

// A model with a calculated field and two user views, one of them grouped
// and filtered through it, with a filter holding a comment and a line break.
void AddUserViews(TReportModel& model)
{
    std::string message;
    ASSERT_TRUE(model.SetCalcFields({{"Late", "Late (s)", "round((RealTime - LogTime) * 86400)"}}, message));
    TReportViewDef late = NewUserView(model, "Late <first> & \"quoted\"");
    late.Fields = {{rfRealTime, 80, 800, kTimeFormat, false}, {rfCartNo, 70, 1000, {}, false},
                   {CalcFieldId(0), 90, 1300, {}, false}};
    late.SortField = CalcFieldId(0);
    late.SortDescending = true;
    late.GroupField = rfChannel;
    late.ShowGroupCounts = true;
    late.FilterExpression = "Late > 0 -- only late ones\nAND CartNo <> ''";
    ASSERT_TRUE(model.AddView(late, message)) << message;
    TReportViewDef logged = NewUserView(model, "Logged");
    logged.FilterNumber = kFilterLoggedRows;
    ASSERT_TRUE(model.AddView(logged, message)) << message;
}

void ExpectSameViews(const std::vector<TReportViewDef>& a, const std::vector<TReportViewDef>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Name, b[i].Name);
        EXPECT_EQ(a[i].Title, b[i].Title);
        EXPECT_EQ(a[i].FilterNumber, b[i].FilterNumber);
        EXPECT_EQ(a[i].FilterExpression, b[i].FilterExpression);
        EXPECT_EQ(a[i].GroupField, b[i].GroupField);
        EXPECT_EQ(a[i].ShowGroupCounts, b[i].ShowGroupCounts);
        EXPECT_EQ(a[i].SortField, b[i].SortField);
        EXPECT_EQ(a[i].SortDescending, b[i].SortDescending);
        ASSERT_EQ(a[i].Fields.size(), b[i].Fields.size());
        for (std::size_t f = 0; f < a[i].Fields.size(); ++f) {
            EXPECT_EQ(a[i].Fields[f].Field, b[i].Fields[f].Field);
            EXPECT_EQ(a[i].Fields[f].ScreenWidth, b[i].Fields[f].ScreenWidth);
            EXPECT_EQ(a[i].Fields[f].PrintWidth, b[i].Fields[f].PrintWidth);
            EXPECT_EQ(a[i].Fields[f].Format, b[i].Fields[f].Format);
            EXPECT_EQ(a[i].Fields[f].GroupBy, b[i].Fields[f].GroupBy);
        }
    }
}

class ViewStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLogThreadSettings settings;
        settings.FileName = m_log;
        settings.Clock = m_clock.Fn();
        settings.OwnMessages = false;
        ASSERT_TRUE(pStartEventLog(settings));
    }
    void TearDown() override { pStopEventLog(); }
    std::vector<std::string> StopAndReadLog()
    {
        pStopEventLog();
        return test::FileTexts(m_log);
    }

    test::TempDir m_dir;
    std::string m_log = m_dir.File("Tallyvox_EventLog.txt");
    test::FakeClock m_clock{test::At(2024, 3, 15, 9, 0, 0)};
};

TEST_F(ViewStoreTest, ViewsAndCalculatedFieldsComeBackFromTheFile)
{
    TReportModel model;
    AddUserViews(model);
    const std::string path = ViewStorePath(m_dir.Path(), TReportKind::SingleDay);
    EXPECT_EQ(std::filesystem::path(path).filename(), "vxAuditViews.xml");
    EXPECT_EQ(std::filesystem::path(ViewStorePath(m_dir.Path(), TReportKind::MultiDay)).filename(),
              "vxAuditMDViews.xml");
    std::string message;
    ASSERT_TRUE(pSaveUserViews(model, path, message)) << message;

    TReportModel again;
    EXPECT_EQ(pLoadUserViews(again, path), 2);
    EXPECT_EQ(again.CalcFields(), model.CalcFields());
    ExpectSameViews(again.UserViews(), model.UserViews());
    EXPECT_EQ(again.Views().size(), 6u);

    // The view works after the trip: filtered, grouped and sorted on Late.
    again.pFillReportView(Records(), Utc());
    ASSERT_TRUE(again.SetActiveView(again.ViewNameOfTitle("Late <first> & \"quoted\"")));
    EXPECT_EQ(Shown(again, rfCartNo), (Texts{"1002", "2001"}));
    EXPECT_EQ(again.Groups().size(), 2u);
    const std::vector<std::string> log = StopAndReadLog();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const std::string& l) { return l.find("View store") != std::string::npos; }));
}

TEST_F(ViewStoreTest, TheStoreCarriesOneXmlDeclarationAndOlderStoresStillRead)
{
    TReportModel model;
    AddUserViews(model);
    const std::string path = ViewStorePath(m_dir.Path(), TReportKind::SingleDay);
    std::string message;
    ASSERT_TRUE(pSaveUserViews(model, path, message)) << message;
    const std::string text = test::ReadFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TallyvoxDataViews", 0), 0u);
    EXPECT_EQ(text.find("<?xml", 1), std::string::npos);

    // Earlier builds wrote the declaration twice; those stores keep loading.
    const std::string old = m_dir.Write("old.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text);
    TReportModel again;
    EXPECT_EQ(pLoadUserViews(again, old), 2);
    ExpectSameViews(again.UserViews(), model.UserViews());
}

TEST_F(ViewStoreTest, ADamagedStoreIsLoggedKeptAsideAndIgnored)
{
    const std::string texts[] = {
        "<TallyvoxDataViews version=\"1\"><View name=\"a\"",               // cut short
        "\x01\x02 not xml at all",                                          // garbage
        "<OtherRoot version=\"1\"/>",                                       // another file
        "<TallyvoxDataViews version=\"9\"/>",                               // a later version
    };
    for (const std::string& text : texts) {
        const std::string path = m_dir.Write("vxAuditViews.xml", text);
        TReportModel model;
        EXPECT_EQ(pLoadUserViews(model, path), 0);
        EXPECT_EQ(model.Views().size(), 4u);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(test::ReadFile(path + ".damaged"), text);
    }
    const std::vector<std::string> log = StopAndReadLog();
    const auto damaged = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("vxAuditViews.xml: damaged, ignored (") != std::string::npos;
    });
    EXPECT_EQ(damaged, 4);
}

TEST_F(ViewStoreTest, BadPartsAreLeftOutAndTheRestLoads)
{
    const std::string path = m_dir.Write("vxAuditMDViews.xml", R"xml(<?xml version="1.0"?>
<TallyvoxDataViews version="1">
  <CalculatedField name="Bad" expression="CartNo ="/>
  <CalculatedField name="Secs" expression="(RealTime - LogTime) * 86400"/>
  <View name="rvUser1" title="Unknown field"><Field name="Nonsense"/></View>
  <View name="rvUser2" title="Uses Bad" sortField="Bad"><Field name="CartNo"/></View>
  <View name="rvUser3" title="Bad width"><Field name="CartNo" width="wide"/></View>
  <View name="rvUser4" title="Bad filter" filterExpression="CartNo = (SELECT 1)"><Field name="CartNo"/></View>
  <View name="rvDayGroup" title="Built in"><Field name="CartNo"/></View>
  <View name="rvUser5" title="Good" groupField="DateField" sortField="Secs"><Field name="DateField"/><Field name="Secs"/></View>
</TallyvoxDataViews>)xml");
    TReportModel model(TReportKind::MultiDay);
    model.SetWindowName("frmMultiDayRV");
    EXPECT_EQ(pLoadUserViews(model, path), 1);
    ASSERT_EQ(model.CalcFields().size(), 1u);
    EXPECT_EQ(model.CalcFields()[0].Name, "Secs");
    const TReportViewDef* good = model.FindView("rvUser5");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->SortField, CalcFieldId(0));
    EXPECT_EQ(good->GroupField, rfDateField);
    EXPECT_TRUE(good->Fields[0].GroupBy);
    EXPECT_EQ(model.FindView("rvDayGroup")->Title, "Group By Day");
    const std::vector<std::string> log = StopAndReadLog();
    const auto leftOut = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("[Tallyvox] frmMultiDayRV: View store ", 0) == 0 && l.find("left out") != std::string::npos;
    });
    EXPECT_EQ(leftOut, 6); // Bad, and the views 1 to 4 and rvDayGroup
}

TEST_F(ViewStoreTest, ATemplateNamingAUserViewSelectsIt)
{
    const std::string path = m_dir.File("vxAuditViews.xml");
    {
        TReportModel model;
        AddUserViews(model);
        std::string message;
        ASSERT_TRUE(pSaveUserViews(model, path, message)) << message;
    }
    TReportModel model;
    pLoadUserViews(model, path);
    model.pFillReportView(Records(), Utc());
    const std::string name = model.ViewNameOfTitle("Logged");
    ASSERT_FALSE(name.empty());
    const TTemplateRecord logged =
        MakeTemplateRecord("Logged", AllTxnTypes(), AllStatusTypes(), AllChannels(), name);
    ASSERT_TRUE(model.pApplyTemplate(&logged));
    EXPECT_EQ(model.ActiveView().Title, "Logged");
    EXPECT_FALSE(model.ChangedSinceTemplate());
    const TTemplateRecord gone = MakeTemplateRecord("Gone", AllTxnTypes(), AllStatusTypes(), AllChannels(), "rvUser9");
    model.pApplyTemplate(&gone);
    EXPECT_EQ(model.ActiveView().Name, kViewDefault);
}

TEST_F(ViewStoreTest, TwoWindowsSavingInTurnKeepEachOthersViews)
{
    const std::string path = m_dir.File("vxAuditViews.xml");
    {
        TReportModel first;
        AddUserViews(first);
        std::string message;
        ASSERT_TRUE(pSaveUserViews(first, path, message));
    }
    TReportModel a, b;
    pLoadUserViews(a, path);
    pLoadUserViews(b, path);
    std::string message;
    // A adds a view and a calculated field and closes first.
    ASSERT_TRUE(a.SetCalcFields({a.CalcFields()[0], {"Hour2", "", "HourField * 2"}}, message)) << message;
    TReportViewDef mine = NewUserView(a, "A's view");
    mine.SortField = CalcFieldId(1);
    ASSERT_TRUE(a.AddView(mine, message)) << message;
    ASSERT_TRUE(pSaveUserViews(a, path, message));
    // B deletes "Logged", adds its own view and closes later.
    ASSERT_TRUE(b.RemoveView(b.ViewNameOfTitle("Logged")));
    ASSERT_TRUE(b.AddView(NewUserView(b, "B's view"), message)) << message;
    ASSERT_TRUE(pSaveUserViews(b, path, message));

    TReportModel reopened;
    EXPECT_EQ(pLoadUserViews(reopened, path), 3);
    EXPECT_FALSE(reopened.ViewNameOfTitle("A's view").empty());
    EXPECT_FALSE(reopened.ViewNameOfTitle("B's view").empty());
    EXPECT_TRUE(reopened.ViewNameOfTitle("Logged").empty());
    ASSERT_EQ(reopened.CalcFields().size(), 2u);
    const TReportViewDef* fromA = reopened.FindView(reopened.ViewNameOfTitle("A's view"));
    EXPECT_EQ(reopened.FieldInfo(fromA->SortField).Name, "Hour2");
}

} // namespace
} // namespace tvx
