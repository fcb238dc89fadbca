#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "core/engine/AuditFileWriter.h"
#include "core/report/MultiDayReport.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

TGeneralDataRecord Station(const std::string& logPath, const std::string& zone)
{
    TGeneralDataRecord row;
    row.SetValue(scGUID, std::string("{11111111-2222-3333-4444-555555555555}"));
    row.SetValue(scName, std::string("WTVX"));
    row.SetValue(scID, std::string("WTVX-FM"));
    row.SetValue(scNo, std::string("7"));
    row.SetValue(scLogPath, logPath);
    row.SetValue(scTimeZoneName, zone);
    row.SetValue(scObserveDST, true);
    return row;
}

void WriteDay(const std::string& path, std::initializer_list<int32_t> realTimes)
{
    TAuditFileWriter w;
    for (int32_t t : realTimes) {
        TRawAuditRecord r;
        r.RealTime = t;
        r.TxnType = ttLdBreak;
        r.Status = stOk;
        r.Fields = {"BRK01", "", "Break", "", "", ""};
        w.Add(r);
    }
    std::string message;
    ASSERT_TRUE(w.Save(path, message)) << message;
}

TEST(MultiDayReport, WalksTheDaysWithEachDaysDaylightSavingState)
{
    test::TempDir dir;
    // 9 and 10 March 2019 (daylight saving starts on the 10th at 02:00); no
    // file for the 11th. The 10th's name is in lower case, as some servers write it.
    WriteDay(dir.File("030919S7.ADT"), {1552111200 /* 06:00 UTC = 01:00 EST */});
    WriteDay(dir.File("031019s7.adt"), {1552201199 /* 06:59:59 UTC = 01:59:59 EST */,
                                        1552201200 /* 07:00:00 UTC = 03:00:00 EDT */});

    TvxCCCAudit audit;
    TReportModel model(TReportKind::MultiDay);
    model.SetWindowName("MultiDay1");
    std::vector<std::pair<std::string, int>> progress;
    TMultiDayCallbacks callbacks;
    callbacks.Progress = [&](const std::string& header, const std::string&, int percent) {
        progress.emplace_back(header, percent);
    };
    const TMultiDayResult result =
        pGenerateMultiDay(audit, model, Station(dir.Path(), "Eastern Standard Time"), EncodeDate(2019, 3, 9),
                          EncodeDate(2019, 3, 11), callbacks);

    EXPECT_EQ(result.DaysLoaded, 2);
    EXPECT_FALSE(result.ZoneFailed);
    EXPECT_EQ(result.FileCode, "S7");
    EXPECT_EQ(result.ReportText, "WTVX - Mar 9, 2019 thru Mar 11, 2019");
    ASSERT_EQ(result.Displayed, 3u);
    EXPECT_EQ(model.DisplayText(0, rfRealTime), "03-09-19 01:00:00");
    EXPECT_EQ(model.DisplayText(1, rfRealTime), "03-10-19 01:59:59");
    EXPECT_EQ(model.DisplayText(2, rfRealTime), "03-10-19 03:00:00");
    EXPECT_EQ(progress, (std::vector<std::pair<std::string, int>>{{"Processing File:", 33}, {"Processing File:", 66}, {"", 100}}));
}

TEST(MultiDayReport, MissingZoneEndsTheWalkAndAnEmptyWalkClearsTheReport)
{
    test::TempDir dir;
    WriteDay(dir.File("030919S7.ADT"), {1552111200});
    TvxCCCAudit audit;
    TReportModel model(TReportKind::MultiDay);
    // An earlier report's rows must not survive a generation that loads nothing.
    ASSERT_EQ(pGenerateMultiDay(audit, model, Station(dir.Path(), "Eastern Standard Time"), EncodeDate(2019, 3, 9),
                                EncodeDate(2019, 3, 9), {})
                  .Displayed,
              1u);

    std::vector<std::string> warnings;
    TMultiDayCallbacks callbacks;
    callbacks.Warning = [&](const std::string& text) { warnings.push_back(text); };
    const TMultiDayResult result = pGenerateMultiDay(audit, model, Station(dir.Path(), "Nowhere Standard Time"),
                                                     EncodeDate(2019, 3, 9), EncodeDate(2019, 3, 10), callbacks);
    EXPECT_TRUE(result.ZoneFailed);
    EXPECT_EQ(result.DaysLoaded, 0);
    EXPECT_EQ(result.Displayed, 0u);
    EXPECT_TRUE(model.Empty());
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unable to retrieve time zone information.\r\nNowhere Standard Time\r\nYear: 2019"}));
}

TEST(MultiDayReport, AuditFileNames)
{
    EXPECT_EQ(fAuditFileName("/data/KTVX", EncodeDate(2024, 3, 15), "S7"), "/data/KTVX/031524S7.ADT");
    EXPECT_EQ(fAuditFileName("/data/KTVX/", EncodeDate(2024, 3, 15), "12"), "/data/KTVX/03152412.ADT");
}

} // namespace
} // namespace tvx
