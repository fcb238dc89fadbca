// The affidavit names the days of its range that had no audit data.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "core/engine/AuditFileWriter.h"
#include "core/report/Affidavit.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

// Saves two COKE01 play-cart records a minute apart, so the customer search has exactly two
// airings to find. The ASSERT leaves only this helper, so a failed save is recorded and the
// calling test still goes on.
void writeAirings(const std::string& path, int32_t firstRealTime)
{
    AuditFileWriter w;
    for (int i = 0; i < 2; ++i) {
        RawAuditRecord r;
        r.RealTime = firstRealTime + 60 * i;
        r.TransactionType = ttPlayCart;
        r.Status = stOk;
        r.Length = 3000;
        r.Fields = {"3712", "COKE01", "Coca-Cola Summer 30", "McCann NY", std::string(1, '\1'), ""};
        w.add(r);
    }
    std::string message;
    ASSERT_TRUE(w.save(path, message)) << message;
}

TEST(Affidavit, DaysWithoutAuditDataStandAmongTheAiringsByDate)
{
    test::TempDir dir;
    GeneralDataRecord row = newStationRecord();
    row.setValue(scName, std::string("KTVX"));
    row.setValue(scNo, std::string("7"));
    row.setValue(scLogPath, dir.Path());
    row.setValue(scTimeZoneName, std::string("Eastern Standard Time"));
    row.setValue(scObserveDST, true);
    const AiredStation station = airedStationOf(row);
    // 15 March 2024 at 12:00 EDT; no file for the 14th and the 16th; the
    // 17th's name over a copy of the 15th's records (two days away).
    writeAirings(dir.file("031524S7.ADT"), 1710518400);
    // The copy exists under the 17th's name, yet a day counts as having data only if records fall
    // on it, so the 17th still ends up in DaysWithoutData.
    std::filesystem::copy_file(dir.file("031524S7.ADT"), dir.file("031724S7.ADT"));

    Affidavit affidavit;
    std::string message;
    ASSERT_TRUE(buildAffidavit({station}, AiredSearchBy::Customer, "COKE01", encodeDate(2024, 3, 14),
                               encodeDate(2024, 3, 17), affidavit, message))
        << message;
    ASSERT_EQ(affidavit.Stations.size(), 1u);
    // lineCount counts airings, not gap days: two here, although three days are also listed as
    // gaps.
    EXPECT_EQ(affidavit.lineCount(), 2);
    EXPECT_EQ(affidavit.Stations[0].DaysWithoutData,
              (std::vector<DateTime>{encodeDate(2024, 3, 14), encodeDate(2024, 3, 16), encodeDate(2024, 3, 17)}));

    ASSERT_TRUE(writeAffidavitCsv(affidavit, dir.file("aff.csv"), message)) << message;
    // ISO dates, the zone named, CR LF.
    const std::string gap14 = "\"KTVX\",\"2024-03-14\",\"Eastern Standard Time\",\"\",\"\",\"No audit data for KTVX on "
                              "03/14/2024.\",\"\",\"\",\"\",\"\",\"\"\r\n";
    const std::string airing = "\"KTVX\",\"2024-03-15\",\"Eastern Standard Time\",\"12:00:00\",\"3712\",\"Coca-Cola Summer 30\",";
    const std::string csv = test::readFile(dir.file("aff.csv"));
    // The first CR LF ends the column titles; adding 2 steps over it, so header is the offset of
    // the first data row, which must be the row for the 14th.
    const std::size_t header = csv.find("\r\n") + 2;
    EXPECT_EQ(csv.compare(header, gap14.size(), gap14), 0) << csv;
    const std::size_t firstAiring = csv.find(airing);
    const std::size_t gap16 = csv.find("No audit data for KTVX on 03/16/2024.");
    const std::size_t gap17 = csv.find("No audit data for KTVX on 03/17/2024.");
    ASSERT_NE(firstAiring, std::string::npos) << csv;
    ASSERT_NE(gap16, std::string::npos) << csv;
    ASSERT_NE(gap17, std::string::npos) << csv;
    // The left side is the offset of the gap row's last byte, so the airing may start directly
    // after it.
    EXPECT_LT(header + gap14.size() - 1, firstAiring);
    // rfind gives the last row that ends in Yes, so the airings must precede the 16th. With no
    // such row it returns npos, the largest size_t, and the check fails.
    EXPECT_LT(csv.rfind("\"Yes\"\r\n"), gap16);
    EXPECT_LT(gap16, gap17);
}

TEST(Affidavit, ACompleteRangeWritesAiringsOnly)
{
    test::TempDir dir;
    GeneralDataRecord row = newStationRecord();
    row.setValue(scName, std::string("KTVX"));
    row.setValue(scNo, std::string("7"));
    row.setValue(scLogPath, dir.Path());
    row.setValue(scTimeZoneName, std::string("Eastern Standard Time"));
    // 16:00 UTC on 15 March, which is 12:00 or 11:00 Eastern, so the airings fall on the 15th
    // whether or not daylight saving is observed.
    writeAirings(dir.file("031524S7.ADT"), 1710518400);
    Affidavit affidavit;
    std::string message;
    ASSERT_TRUE(buildAffidavit({airedStationOf(row)}, AiredSearchBy::Customer, "COKE01", encodeDate(2024, 3, 15),
                               encodeDate(2024, 3, 15), affidavit, message));
    EXPECT_TRUE(affidavit.Stations[0].DaysWithoutData.empty());
    ASSERT_TRUE(writeAffidavitCsv(affidavit, dir.file("aff.csv"), message)) << message;
    EXPECT_EQ(test::readFile(dir.file("aff.csv")).find("No audit data"), std::string::npos);
}

} // namespace
} // namespace tvx
