// The search counts the station days it read from an archive apart from
// those read from the audit files.
#include <gtest/gtest.h>

#include <set>

#include "TestFiles.h"
#include "core/engine/AuditEngine.h"
#include "core/demo/DemoFolder.h"
#include "core/report/AiredItemSearch.h"
#include "core/report/AuditDaySource.h"
#include "core/report/MultiDayReport.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

// Offers the days of a set as archived (read from their files all the same,
// so the rows are those of the files); an archived day whose name is
// "unreadable" cannot be read.
class MarkedArchiveSource final : public AuditDaySource {
public:
    explicit MarkedArchiveSource(std::set<DateTime> archived, DateTime unreadable = 0)
        : m_archived(std::move(archived)), m_unreadable(unreadable)
    {
    }
    AuditDayFile findDay(const std::string&, DateTime day, const std::string& expectedFile) const override
    {
        if (day == m_unreadable)
            return {"unreadable", true};
        return {findAuditFile(expectedFile), m_archived.count(day) > 0};
    }
    bool loadDay(AuditEngine& audit, const std::string&, DateTime, const AuditDayFile& file, AuditRecordArray& records,
                 std::string& message, AuditLoadFacts* facts) const override
    {
        return audit.loadAuditFile(records, file.Name, message, facts);
    }

private:
    std::set<DateTime> m_archived;
    DateTime m_unreadable;
};

TEST(AiredSearchArchivedDays, CountsTheDaysReadFromTheArchiveApart)
{
    const std::string oldFolder = programFolder();
    test::TempDir dir;
    const DateTime last = encodeDate(2026, 3, 9);
    DemoFolderSummary demo;
    std::string problem;
    ASSERT_TRUE(makeDemoFolder(dir.Path(), 4, last, 200, demo, problem)) << problem;
    GeneralDataSet rows;
    loadStationsInfo(rows, settingsPath(), kStationsSection, false);
    ASSERT_EQ(rows.count(), 3);

    // Station 0: two of its four days archived; station 1: one archived day
    // that cannot be read; station 2: files only.
    const MarkedArchiveSource twoArchived({last - 3, last - 1});
    const MarkedArchiveSource unreadable({}, last - 2);
    std::vector<AiredStation> stations;
    for (int i = 0; i < 3; ++i)
        stations.push_back(airedStationOf(rows.row(i)));
    stations[0].Days = &twoArchived;
    stations[1].Days = &unreadable;

    AiredQuery query;
    query.By = AiredSearchBy::CartMask;
    query.Value = "####";
    query.FirstDay = last - 3;
    query.LastDay = last;
    AiredSearchResult result;
    std::string message;
    ASSERT_TRUE(searchAiredItems(stations, query, {}, result, message)) << message;
    EXPECT_EQ(result.FilesRead, 11);
    EXPECT_EQ(result.UnreadableFiles, 1);
    EXPECT_EQ(result.ArchivedDaysRead, 2);
    EXPECT_GT(result.Found, 0u);
    setProgramFolder(oldFolder);
}

} // namespace
} // namespace tvx
