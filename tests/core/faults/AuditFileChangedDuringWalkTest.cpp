// Audit files that change while a multi-day walk reads them: a day's file
// deleted, truncated or replaced by other bytes just before the walk reaches
// it, and the audit folder gone (an unmounted share) halfway. The walk goes
// on with the other days and names the day it could not use in full.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "TestFiles.h"
#include "core/engine/AuditFileWriter.h"
#include "core/report/MultiDayReport.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

using test::TempDir;

GeneralDataRecord station(const std::string& logPath)
{
    GeneralDataRecord row;
    row.setValue(scGUID, std::string("{11111111-2222-3333-4444-555555555555}"));
    row.setValue(scName, std::string("WTVX"));
    row.setValue(scNo, std::string("7"));
    row.setValue(scLogPath, logPath);
    row.setValue(scTimeZoneName, std::string("Eastern Standard Time"));
    row.setValue(scObserveDST, true);
    return row;
}

// Five days, 1 to 5 March 2024, ten breaks each.
void writeDays(const std::string& folder)
{
    for (int day = 1; day <= 5; ++day) {
        AuditFileWriter w;
        for (int i = 0; i < 10; ++i) {
            RawAuditRecord r;
            r.RealTime = 1709251200 + (day - 1) * 86400 + 3600 * (6 + i); // from 01:00 EST
            r.TransactionType = ttLdBreak;
            r.Status = stOk;
            r.Fields = {"BRK0" + std::to_string(i), "", "Break", "", "", ""};
            w.add(r);
        }
        std::string message;
        ASSERT_TRUE(w.save(folder + "/03" + (day < 10 ? "0" : "") + std::to_string(day) + "24S7.ADT", message));
    }
}

struct Change {
    const char* fault;
    // Done to the third day's file (or its folder) as the walk reaches it.
    std::function<void(const std::string& file, const std::string& folder)> change;
    // Days of the five whose rows reach the report.
    int daysLoaded;
};

const Change kChanges[] = {
    {"file deleted", [](const std::string& file, const std::string&) { std::filesystem::remove(file); }, 4},
    {"file truncated to half a record",
     [](const std::string& file, const std::string&) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 10 / 2);
     },
     -1},
    {"file replaced by other bytes",
     [](const std::string& file, const std::string& folder) {
         const std::string other = folder + "/replacement";
         FILE* f = std::fopen(other.c_str(), "wb");
         std::fputs("not an audit file at all", f);
         std::fclose(f);
         std::filesystem::rename(other, file);
     },
     -1},
};

MultiDayResult walk(const std::string& folder, bool readAhead, const std::function<void(const std::string&)>& onFile,
                    ReportModel& model)
{
    AuditEngine audit;
    MultiDayCallbacks callbacks;
    callbacks.ReadAhead = readAhead;
    callbacks.Progress = [&](const std::string&, const std::string& file, int) {
        if (!file.empty())
            onFile(file);
    };
    return generateMultiDay(audit, model, station(folder), encodeDate(2024, 3, 1), encodeDate(2024, 3, 5), callbacks);
}

TEST(AuditFileChangedDuringWalk, TheWalkGoesOnAndNamesTheDay)
{
    for (const Change& c : kChanges) {
        for (const bool readAhead : {false, true}) {
            SCOPED_TRACE(std::string(c.fault) + (readAhead ? ", reading ahead" : ""));
            TempDir dir;
            writeDays(dir.Path());
            // As the walk reaches the second day, the third day's file
            // changes: a file read ahead is read after the change too.
            const std::string third = dir.file("030324S7.ADT");
            ReportModel model(ReportKind::MultiDay);
            model.setWindowName("MultiDay1");
            const MultiDayResult result = walk(dir.Path(), readAhead, [&](const std::string& file) {
                if (file.find("030224") != std::string::npos)
                    c.change(third, dir.Path());
            }, model);
            if (c.daysLoaded >= 0)
                EXPECT_EQ(result.DaysLoaded, c.daysLoaded);
            EXPECT_GE(result.DaysLoaded, 4); // the other days are all there
            EXPECT_NE(multiDayGapsText(result).find("03/03/2024"), std::string::npos) << multiDayGapsText(result);
            EXPECT_GE(result.Displayed, 40u);
        }
    }
}

TEST(AuditFileChangedDuringWalk, AFolderThatDisappearsLeavesTheRestMissing)
{
    TempDir dir;
    const std::string folder = dir.file("share");
    std::filesystem::create_directory(folder);
    writeDays(folder);
    ReportModel model(ReportKind::MultiDay);
    model.setWindowName("MultiDay1");
    // Gone as the walk starts on the second day, before its file is read.
    const MultiDayResult result = walk(folder, false, [&](const std::string& file) {
        if (file.find("030224") != std::string::npos)
            std::filesystem::rename(folder, dir.file("unmounted"));
    }, model);
    EXPECT_EQ(result.DaysLoaded, 1);
    EXPECT_EQ(multiDayGapsText(result), "No audit file for 03/03/2024, 03/04/2024, 03/05/2024; unreadable: 03/02/2024.");
    EXPECT_EQ(result.Displayed, 10u);
}

} // namespace
} // namespace tvx
