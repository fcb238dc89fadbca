/*
 * Tests the walk over a range of station days that fills a multi-day report, and the account it
 * gives of days it could not use in full. Small day files with chosen UTC times are written to a
 * temporary folder, generateMultiDay() loads them into a ReportModel, and the result is checked
 * for its counts, its day lists and the displayed local times. The day lists keep apart days
 * without a file, days whose file gave no rows of that day, and damaged days; multiDayGapsText()
 * turns them into one line of text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "core/engine/AuditFileWriter.h"
#include "core/report/MultiDayReport.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

// The zone is a parameter so that a test can name one that does not exist. The number 7 yields the
// file code "S7" that the file names below carry.
GeneralDataRecord station(const std::string& logPath, const std::string& zone)
{
    GeneralDataRecord row;
    row.setValue(scGUID, std::string("{11111111-2222-3333-4444-555555555555}"));
    row.setValue(scName, std::string("WTVX"));
    row.setValue(scID, std::string("WTVX-FM"));
    row.setValue(scNo, std::string("7"));
    row.setValue(scLogPath, logPath);
    row.setValue(scTimeZoneName, zone);
    row.setValue(scObserveDST, true);
    return row;
}

// Writes one record for each time, in the order given. The assertion at the end needs a function
// returning void, and its failure does not stop the calling test.
void writeDay(const std::string& path, std::initializer_list<int32_t> realTimes)
{
    AuditFileWriter w;
    for (int32_t t : realTimes) {
        RawAuditRecord r;
        r.RealTime = t;
        r.TransactionType = ttLdBreak;
        r.Status = stOk;
        r.Fields = {"BRK01", "", "Break", "", "", ""};
        w.add(r);
    }
    std::string message;
    ASSERT_TRUE(w.save(path, message)) << message;
}

TEST(MultiDayReport, WalksTheDaysWithEachDaysDaylightSavingState)
{
    test::TempDir dir;
    // 9 and 10 March 2019 (daylight saving starts on the 10th at 02:00); no
    // file for the 11th. The 10th's name is in lower case, as some servers write it.
    writeDay(dir.file("030919S7.ADT"), {1552111200 /* 06:00 UTC = 01:00 EST */});
    // The two times are one second apart but straddle the change, so they must show as 01:59:59
    // and 03:00:00. One offset for the whole day would get one of them wrong.
    writeDay(dir.file("031019s7.adt"), {1552201199 /* 06:59:59 UTC = 01:59:59 EST */,
                                        1552201200 /* 07:00:00 UTC = 03:00:00 EDT */});

    AuditEngine audit;
    ReportModel model(ReportKind::MultiDay);
    model.setWindowName("MultiDay1");
    std::vector<std::pair<std::string, int>> progress;
    MultiDayCallbacks callbacks;
    callbacks.Progress = [&](const std::string& header, const std::string&, int percent) {
        progress.emplace_back(header, percent);
    };
    const MultiDayResult result =
        generateMultiDay(audit, model, station(dir.Path(), "Eastern Standard Time"), encodeDate(2019, 3, 9),
                          encodeDate(2019, 3, 11), callbacks);

    EXPECT_EQ(result.DaysLoaded, 2);
    EXPECT_FALSE(result.ZoneFailed);
    EXPECT_EQ(result.FileCode, "S7");
    EXPECT_EQ(result.ReportText, "WTVX - Mar 9, 2019 thru Mar 11, 2019");
    EXPECT_EQ(result.MissingDays, std::vector<DateTime>{encodeDate(2019, 3, 11)});
    EXPECT_EQ(multiDayGapsText(result), "No audit file for 03/11/2019.");
    ASSERT_EQ(result.Displayed, 3u);
    EXPECT_EQ(model.displayText(0, rfRealTime), "03-09-19 01:00:00");
    EXPECT_EQ(model.displayText(1, rfRealTime), "03-10-19 01:59:59");
    EXPECT_EQ(model.displayText(2, rfRealTime), "03-10-19 03:00:00");
    // Percentages are whole days done out of three, rounded down: 1/3 gives 33 and 2/3 gives 66.
    // The 11th, having no file, adds no "Processing File:" step; the closing call has an empty
    // header and 100.
    EXPECT_EQ(progress, (std::vector<std::pair<std::string, int>>{{"Processing File:", 33}, {"Processing File:", 66}, {"", 100}}));
}

TEST(MultiDayReport, MissingZoneEndsTheWalkAndAnEmptyWalkClearsTheReport)
{
    test::TempDir dir;
    writeDay(dir.file("030919S7.ADT"), {1552111200});
    AuditEngine audit;
    ReportModel model(ReportKind::MultiDay);
    // An earlier report's rows must not survive a generation that loads nothing.
    ASSERT_EQ(generateMultiDay(audit, model, station(dir.Path(), "Eastern Standard Time"), encodeDate(2019, 3, 9),
                                encodeDate(2019, 3, 9), {})
                  .Displayed,
              1u);

    std::vector<std::string> warnings;
    MultiDayCallbacks callbacks;
    callbacks.Warning = [&](const std::string& text) { warnings.push_back(text); };
    // The file of the 9th is there and was read a moment ago, so the zone name alone accounts for
    // the empty result.
    const MultiDayResult result = generateMultiDay(audit, model, station(dir.Path(), "Nowhere Standard Time"),
                                                     encodeDate(2019, 3, 9), encodeDate(2019, 3, 10), callbacks);
    EXPECT_TRUE(result.ZoneFailed);
    EXPECT_EQ(result.DaysLoaded, 0);
    EXPECT_EQ(result.Displayed, 0u);
    EXPECT_TRUE(model.empty());
    // One warning for a range of two days: the walk stops at the first failure instead of
    // repeating it for the 10th.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unable to retrieve time zone information.\r\nNowhere Standard Time\r\nYear: 2019"}));
}

TEST(MultiDayReport, DamagedDaysAreNamedWithWhatIsWrong)
{
    test::TempDir dir;
    writeDay(dir.file("030919S7.ADT"), {1552111200});
    writeDay(dir.file("031019S7.ADT"), {1552201199, 1552201200});
    // The 10th is cut inside its second record's description; the 11th is
    // empty; on the 12th a record holds a text longer than its field.
    std::filesystem::resize_file(dir.file("031019S7.ADT"), std::filesystem::file_size(dir.file("031019S7.ADT")) - 4);
    // A file of zero bytes is not the same as no file: the day is reported as damaged and without
    // data, but not among the days that have no audit file.
    dir.write("031119S7.ADT", "");
    AuditFileWriter overwritten;
    // The second record's cart text of 15 letters is the one that does not fit. The message
    // therefore names record 2 and gives the time of the record before it, 01:00:00, as the last
    // sound point.
    for (const int32_t t : {1552366800 /* 01:00 EDT */, 1552370400}) {
        RawAuditRecord r;
        r.RealTime = t;
        r.TransactionType = ttLdBreak;
        r.Fields = {t == 1552366800 ? "BRK01" : "AAAAAAAAAAAAAAA", "", "Break", "", "", ""};
        overwritten.add(r);
    }
    std::string message;
    ASSERT_TRUE(overwritten.save(dir.file("031219S7.ADT"), message)) << message;

    AuditEngine audit;
    ReportModel model(ReportKind::MultiDay);
    const MultiDayResult result = generateMultiDay(audit, model, station(dir.Path(), "Eastern Standard Time"),
                                                     encodeDate(2019, 3, 9), encodeDate(2019, 3, 12), {});
    // The empty day is named as damaged and, holding no record of its day, as without data.
    EXPECT_EQ(result.DaysLoaded, 3);
    EXPECT_EQ(result.NoDataDays, std::vector<DateTime>{encodeDate(2019, 3, 11)});
    // One row from the 9th, two from the 10th (the shortened record still counts), none from the
    // 11th and two from the 12th.
    EXPECT_EQ(result.Displayed, 5u);
    ASSERT_EQ(result.DamagedDays.size(), 3u);
    EXPECT_EQ(result.DamagedDays[0].Day, encodeDate(2019, 3, 10));
    EXPECT_EQ(result.DamagedDays[0].Text,
              "The audit file for 03/10/2019 ends inside a record; its last record (03:00:00) has a shortened text.");
    EXPECT_EQ(result.DamagedDays[0].File, dir.file("031019S7.ADT"));
    EXPECT_EQ(result.DamagedDays[1].Text, "The audit file for 03/11/2019 holds no records.");
    EXPECT_EQ(result.DamagedDays[2].Text, "The audit file for 03/12/2019 is damaged near record 2 (after 01:00:00); "
                                          "records there may be missing or wrong.");
    EXPECT_EQ(multiDayGapsText(result), "No audit data for 03/11/2019; damaged: 03/10/2019, 03/11/2019, 03/12/2019.");
}

TEST(MultiDayReport, AFileOfAnotherCenturyGivesNoRowsAndIsNamed)
{
    test::TempDir dir;
    writeDay(dir.file("030919S7.ADT"), {1552111200});
    // Named for 10 March 2019, holding records of 10 March 1919.
    writeDay(dir.file("031019S7.ADT"), {-1603558800});

    AuditEngine audit;
    ReportModel model(ReportKind::MultiDay);
    const MultiDayResult result = generateMultiDay(audit, model, station(dir.Path(), "Eastern Standard Time"),
                                                     encodeDate(2019, 3, 9), encodeDate(2019, 3, 11), {});
    EXPECT_EQ(result.DaysLoaded, 1);
    EXPECT_EQ(result.Displayed, 1u);
    EXPECT_EQ(result.NoDataDays, std::vector<DateTime>{encodeDate(2019, 3, 10)});
    // The file reads without error, so it is listed as having no data and not as damaged.
    EXPECT_TRUE(result.DamagedDays.empty());
    // Joins both kinds of day, the 10th without rows and the 11th without a file, in date order.
    EXPECT_EQ(daysWithoutData(result), (std::vector<DateTime>{encodeDate(2019, 3, 10), encodeDate(2019, 3, 11)}));
    EXPECT_EQ(multiDayGapsText(result), "No audit file for 03/11/2019; no audit data: 03/10/2019.");
}

TEST(MultiDayReport, DaysThatCouldNotBeUsedAreNamed)
{
    // The result is filled by hand, as the text depends on the day lists alone; with all of them
    // empty it is empty too.
    MultiDayResult result;
    EXPECT_EQ(multiDayGapsText(result), "");
    // Seven days show the shortening: five are written out and the other two become "and 2 more".
    for (int d = 1; d <= 7; ++d)
        result.MissingDays.push_back(encodeDate(2024, 3, d));
    result.UnreadableDays.push_back(encodeDate(2024, 3, 9));
    EXPECT_EQ(multiDayGapsText(result), "No audit file for 03/01/2024, 03/02/2024, 03/03/2024, 03/04/2024, "
                                        "03/05/2024 and 2 more; unreadable: 03/09/2024.");
    // With this list empty, the unreadable days lead the text. The first kind present gets the
    // full wording, "Unreadable audit file for", and later kinds the short form, such as
    // "damaged:".
    result.MissingDays.clear();
    EXPECT_EQ(multiDayGapsText(result), "Unreadable audit file for 03/09/2024.");
    result.DamagedDays.push_back({encodeDate(2024, 3, 12), "cut"});
    EXPECT_EQ(multiDayGapsText(result), "Unreadable audit file for 03/09/2024; damaged: 03/12/2024.");
}

TEST(MultiDayReport, AuditFileNames)
{
    EXPECT_EQ(auditFileNameFor("/data/KTVX", encodeDate(2024, 3, 15), "S7"), "/data/KTVX/031524S7.ADT");
    // A folder that already ends in a slash gets no second one. The code follows the date
    // directly, so 031524 and "12" become "03152412".
    EXPECT_EQ(auditFileNameFor("/data/KTVX/", encodeDate(2024, 3, 15), "12"), "/data/KTVX/03152412.ADT");
}

} // namespace
} // namespace tvx
