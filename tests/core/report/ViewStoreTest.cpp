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
#include "core/eventlog/EventLogThread.h"
#include "core/report/UserViews.h"
#include "core/report/ViewStore.h"
#include "eventlog/LogTestSupport.h"

namespace tvx {
namespace {

using test::at;
using test::kMar15_2024;
using test::Rec;
using test::shownTexts;
using test::utc;
using Texts = std::vector<std::string>;

// Real time minus log time gives 0 s for cart 1001, 60 s for 2001 and 120 s for 1002. Carts 1001
// and 1002 share channel 1 and 2001 is on channel 2, so a changed time or channel moves the rows
// and groups that the round trip test expects.
AuditRecordArray records()
{
    const int32_t d = kMar15_2024;
    return {Rec(ttPlayCart, at(d, 9, 0)).ch(1).cart("1001").logTime(at(d, 9, 0)),
            Rec(ttPlayCart, at(d, 9, 5)).ch(2).cart("2001").logTime(at(d, 9, 4)),
            Rec(ttPlayCart, at(d, 9, 9)).ch(1).cart("1002").logTime(at(d, 9, 7))};
}

// A model with a calculated field and two user views, one of them grouped
// and filtered through it, with a filter holding a comment and a line break.
void addUserViews(ReportModel& model)
{
    std::string message;
    // The field is set before the view is added, because calcFieldId(0) and the name Late in the
    // filter both refer to it. Times count in days, so the factor 86400 turns the difference into
    // seconds.
    ASSERT_TRUE(model.setCalcFields({{"Late", "Late (s)", "round((RealTime - LogTime) * 86400)"}}, message));
    // Angle brackets, the ampersand and the quotes are markup in XML, so this title comes back
    // whole only if the store escapes it.
    ReportViewDef late = newUserView(model, "Late <first> & \"quoted\"");
    late.Fields = {{rfRealTime, 80, 800, kTimeFormat, false}, {rfCartNo, 70, 1000, {}, false},
                   {calcFieldId(0), 90, 1300, {}, false}};
    late.SortField = calcFieldId(0);
    late.SortDescending = true;
    late.GroupField = rfChannel;
    late.ShowGroupCounts = true;
    // The line break ends the comment. A raw line break in an XML attribute reads back as a space,
    // and the AND clause would then become part of the comment, so the store has to keep the break
    // itself.
    late.FilterExpression = "Late > 0 -- only late ones\nAND CartNo <> ''";
    ASSERT_TRUE(model.addView(late, message)) << message;
    ReportViewDef logged = newUserView(model, "Logged");
    logged.FilterNumber = kFilterLoggedRows;
    ASSERT_TRUE(model.addView(logged, message)) << message;
}

// Compares field by field, so a mismatch names the member that was lost. A new member of
// ReportViewDef that the store should keep needs its own line here, or its loss goes unnoticed.
// The size checks are ASSERTs because the loops index b with the bounds of a.
void expectSameViews(const std::vector<ReportViewDef>& a, const std::vector<ReportViewDef>& b)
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

// Runs each test with the event log writing to a file in a temporary folder, under a clock that
// starts at 9:00 on 15 March 2024. m_dir has to stay declared before m_log, whose initializer asks
// it for the path.
class ViewStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogThreadSettings settings;
        settings.FileName = m_log;
        settings.Clock = m_clock.fn();
        settings.OwnMessages = false;
        ASSERT_TRUE(startEventLog(settings));
    }
    void TearDown() override { stopEventLog(); }
    // Ends logging before it reads the file, so call it after the last step whose messages the
    // test counts. TearDown then stops the log a second time, which has to stay harmless.
    std::vector<std::string> stopAndReadLog()
    {
        stopEventLog();
        return test::fileTexts(m_log);
    }

    test::TempDir m_dir;
    std::string m_log = m_dir.file("Tallyvox_EventLog.txt");
    test::FakeClock m_clock{test::at(2024, 3, 15, 9, 0, 0)};
};

TEST_F(ViewStoreTest, ViewsAndCalculatedFieldsComeBackFromTheFile)
{
    ReportModel model;
    addUserViews(model);
    const std::string path = viewStorePath(m_dir.Path(), ReportKind::SingleDay);
    EXPECT_EQ(std::filesystem::path(path).filename(), "vxAuditViews.xml");
    EXPECT_EQ(std::filesystem::path(viewStorePath(m_dir.Path(), ReportKind::MultiDay)).filename(),
              "vxAuditMDViews.xml");
    std::string message;
    ASSERT_TRUE(saveUserViews(model, path, message)) << message;

    ReportModel again;
    // The result counts views only; the calculated field is not part of the 2.
    EXPECT_EQ(loadUserViews(again, path), 2);
    EXPECT_EQ(again.calcFields(), model.calcFields());
    expectSameViews(again.userViews(), model.userViews());
    // The 4 built-in views plus the 2 loaded ones.
    EXPECT_EQ(again.views().size(), 6u);

    // The view works after the trip: filtered, grouped and sorted on Late.
    again.fillReportView(records(), utc());
    ASSERT_TRUE(again.setActiveView(again.viewNameOfTitle("Late <first> & \"quoted\"")));
    // The filter drops cart 1001, which is 0 s late. Descending order on Late then puts 1002 with
    // 120 s before 2001 with 60 s; their channels 1 and 2 make the two groups.
    EXPECT_EQ(shownTexts(again, rfCartNo), (Texts{"1002", "2001"}));
    EXPECT_EQ(again.groups().size(), 2u);
    const std::vector<std::string> log = stopAndReadLog();
    // A sound store is written and read without a single "View store" line in the log.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const std::string& l) { return l.find("View store") != std::string::npos; }));
}

TEST_F(ViewStoreTest, TheStoreCarriesOneXmlDeclarationAndOlderStoresStillRead)
{
    ReportModel model;
    addUserViews(model);
    const std::string path = viewStorePath(m_dir.Path(), ReportKind::SingleDay);
    std::string message;
    ASSERT_TRUE(saveUserViews(model, path, message)) << message;
    const std::string text = test::readFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TallyvoxDataViews", 0), 0u);
    // The search starts at offset 1 to step over the declaration at offset 0, so a hit would be a
    // second one.
    EXPECT_EQ(text.find("<?xml", 1), std::string::npos);

    // Earlier builds wrote the declaration twice; those stores keep loading.
    const std::string old = m_dir.write("old.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text);
    ReportModel again;
    EXPECT_EQ(loadUserViews(again, old), 2);
    expectSameViews(again.userViews(), model.userViews());
}

TEST_F(ViewStoreTest, ADamagedStoreIsLoggedKeptAsideAndIgnored)
{
    const std::string texts[] = {
        "<TallyvoxDataViews version=\"1\"><View name=\"a\"",               // cut short
        "\x01\x02 not xml at all",                                          // garbage
        "<OtherRoot version=\"1\"/>",                                       // another file
        "<TallyvoxDataViews version=\"9\"/>",                               // a later version
    };
    // Each round writes the same path again, which works because loading has moved the file to the
    // ".damaged" name. The copy from the round before is replaced, since the text read back below
    // is the current one.
    for (const std::string& text : texts) {
        const std::string path = m_dir.write("vxAuditViews.xml", text);
        ReportModel model;
        EXPECT_EQ(loadUserViews(model, path), 0);
        // Only the built-in views are left, so a damaged store never takes the model below its
        // usual 4.
        EXPECT_EQ(model.views().size(), 4u);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(test::readFile(path + ".damaged"), text);
    }
    const std::vector<std::string> log = stopAndReadLog();
    const auto damaged = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("vxAuditViews.xml: damaged, ignored (") != std::string::npos;
    });
    EXPECT_EQ(damaged, 4);
}

// Each faulty element is dropped alone. Bad lacks its right operand, rvUser2 falls with it because
// it sorts on that field, and rvDayGroup is the name of a built-in view. Only Secs and rvUser5
// remain.
TEST_F(ViewStoreTest, BadPartsAreLeftOutAndTheRestLoads)
{
    const std::string path = m_dir.write("vxAuditMDViews.xml", R"xml(<?xml version="1.0"?>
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
    ReportModel model(ReportKind::MultiDay);
    model.setWindowName("frmMultiDayRV");
    EXPECT_EQ(loadUserViews(model, path), 1);
    ASSERT_EQ(model.calcFields().size(), 1u);
    EXPECT_EQ(model.calcFields()[0].Name, "Secs");
    const ReportViewDef* good = model.findView("rvUser5");
    ASSERT_NE(good, nullptr);
    // Secs stands second in the file but takes index 0, since Bad never got a place. Sort fields
    // are therefore resolved by name and not by position in the store.
    EXPECT_EQ(good->SortField, calcFieldId(0));
    EXPECT_EQ(good->GroupField, rfDateField);
    // The store sets no such mark on the DateField column; it follows from groupField on the view.
    EXPECT_TRUE(good->Fields[0].GroupBy);
    EXPECT_EQ(model.findView("rvDayGroup")->Title, "Group By Day");
    const std::vector<std::string> log = stopAndReadLog();
    const auto leftOut = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("[Tallyvox] frmMultiDayRV: View store ", 0) == 0 && l.find("left out") != std::string::npos;
    });
    EXPECT_EQ(leftOut, 6); // Bad, and the views 1 to 4 and rvDayGroup
}

TEST_F(ViewStoreTest, ATemplateNamingAUserViewSelectsIt)
{
    const std::string path = m_dir.file("vxAuditViews.xml");
    {
        ReportModel model;
        addUserViews(model);
        std::string message;
        ASSERT_TRUE(saveUserViews(model, path, message)) << message;
    }
    ReportModel model;
    loadUserViews(model, path);
    model.fillReportView(records(), utc());
    // The name is generated when the view is made, so the test finds it through the title instead
    // of assuming a value.
    const std::string name = model.viewNameOfTitle("Logged");
    ASSERT_FALSE(name.empty());
    const TemplateRecord logged =
        makeTemplateRecord("Logged", allTransactionTypes(), allStatusTypes(), allChannels(), name);
    ASSERT_TRUE(model.applyTemplate(&logged));
    EXPECT_EQ(model.activeView().Title, "Logged");
    EXPECT_FALSE(model.changedSinceTemplate());
    // No view is called rvUser9, so applying this template falls back to the default view and does
    // not keep "Logged" active.
    const TemplateRecord gone = makeTemplateRecord("Gone", allTransactionTypes(), allStatusTypes(), allChannels(), "rvUser9");
    model.applyTemplate(&gone);
    EXPECT_EQ(model.activeView().Name, kViewDefault);
}

// Saving has to merge with what the file holds by then. Both models load the same two views, A
// saves first, and B's later save must keep A's additions, which B never loaded, while still
// carrying out B's own deletion.
TEST_F(ViewStoreTest, TwoWindowsSavingInTurnKeepEachOthersViews)
{
    const std::string path = m_dir.file("vxAuditViews.xml");
    {
        ReportModel first;
        addUserViews(first);
        std::string message;
        ASSERT_TRUE(saveUserViews(first, path, message));
    }
    ReportModel a, b;
    loadUserViews(a, path);
    loadUserViews(b, path);
    std::string message;
    // A adds a view and a calculated field and closes first.
    ASSERT_TRUE(a.setCalcFields({a.calcFields()[0], {"Hour2", "", "HourField * 2"}}, message)) << message;
    ReportViewDef mine = newUserView(a, "A's view");
    mine.SortField = calcFieldId(1);
    ASSERT_TRUE(a.addView(mine, message)) << message;
    ASSERT_TRUE(saveUserViews(a, path, message));
    // B deletes "Logged", adds its own view and closes later.
    ASSERT_TRUE(b.removeView(b.viewNameOfTitle("Logged")));
    ASSERT_TRUE(b.addView(newUserView(b, "B's view"), message)) << message;
    ASSERT_TRUE(saveUserViews(b, path, message));

    ReportModel reopened;
    // Late, A's view and B's view. "Logged" was still in the file A wrote, so B's save has to
    // remember the deletion and not take the view back from there.
    EXPECT_EQ(loadUserViews(reopened, path), 3);
    EXPECT_FALSE(reopened.viewNameOfTitle("A's view").empty());
    EXPECT_FALSE(reopened.viewNameOfTitle("B's view").empty());
    EXPECT_TRUE(reopened.viewNameOfTitle("Logged").empty());
    ASSERT_EQ(reopened.calcFields().size(), 2u);
    const ReportViewDef* fromA = reopened.findView(reopened.viewNameOfTitle("A's view"));
    // Compared by name, because the index of a calculated field belongs to one model and may
    // differ after a merge.
    EXPECT_EQ(reopened.fieldInfo(fromA->SortField).Name, "Hour2");
}

} // namespace
} // namespace tvx
