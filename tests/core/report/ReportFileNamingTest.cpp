// Report file names, folders and the format list of the save command.

#include <gtest/gtest.h>

#include "core/report/ReportFileNaming.h"
#include "core/settings/Stations.h"

namespace tvx {
namespace {

TEST(ReportFileNaming, FormatTable)
{
    const auto& formats = reportFormats();
    // These arrays follow the order of the list, which is not the order of the codes: index 1 has
    // code 5 and index 2 has code 4. Indexes and codes must not be mixed up when calling the save
    // functions, which take codes.
    const int codes[] = {3, 5, 4, 6, 7, 8};
    const char* keys[] = {"Default", "Default", "Default", "CBSIRecon", "SelectorRecon", "Default"};
    const int filters[] = {1, 1, 3, 1, 2, 1};
    for (int i = 0; i < kReportFormatCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(formats[i].Index, i);
        EXPECT_EQ(formats[i].Code, codes[i]);
        EXPECT_STREQ(formats[i].ExportDirKey, keys[i]);
        EXPECT_EQ(formats[i].FilterIndex, filters[i]);
    }
    EXPECT_STREQ(formats[4].SaveTitle, "Save Selector Reconcile Audit Report");
    EXPECT_STREQ(formats[1].ListText, "Columns, Tabbed Text");
    // A remembered index the list does not offer selects the first entry.
    EXPECT_EQ(validReportFormatIndex(3, true), 0);
    // With the second argument true, index 3 falls back to 0 above while 2 and 5 are kept; with
    // false, index 4 is kept too. Indexes outside the table, such as 6 and -1, also give 0.
    EXPECT_EQ(validReportFormatIndex(2, true), 2);
    EXPECT_EQ(validReportFormatIndex(4, false), 4);
    EXPECT_EQ(validReportFormatIndex(6, false), 0);
    // The workbook is offered for a day and for a range.
    EXPECT_STREQ(formats[5].ListText, "Excel Workbook (*.xlsx)");
    EXPECT_EQ(validReportFormatIndex(5, false), 5);
    EXPECT_EQ(validReportFormatIndex(5, true), 5);
    EXPECT_STREQ(saveDialogFilter(5), "Excel Workbook (*.xlsx)|*.xlsx|All Files (*.*)|*.*");
    EXPECT_STREQ(saveDialogFilter(2), kSaveReportFilter);
    EXPECT_EQ(validReportFormatIndex(-1, false), 0);
}

// Most names are month, day, year and station code, so 15 March 2024 for station 7 gives 031524S7.
// Index 4 differs: year, month, day and no station, giving 240315.
TEST(ReportFileNaming, DefaultNames)
{
    const DateTime day = encodeDate(2024, 3, 15);
    const std::string code = stationFileCode("7");
    EXPECT_EQ(defaultReportFileName(0, day, code), "031524S7.RPT");
    EXPECT_EQ(defaultReportFileName(2, day, code), "031524S7.CSV");
    EXPECT_EQ(defaultReportFileName(3, day, code), "031524S7.RPT");
    EXPECT_EQ(defaultReportFileName(4, day, code), "240315.INP");
    EXPECT_EQ(defaultReportFileName(5, day, code), "031524S7.xlsx");
}

TEST(ReportFileNaming, dailyFiles)
{
    // A two-digit station number appears without the S: 030124 followed by 12.
    const std::string code = stationFileCode("12");
    EXPECT_EQ(dailyReportFileName("/data/Out", encodeDate(2024, 3, 1), code, "CSV"), "/data/Out/03012412.CSV");
    EXPECT_EQ(dailyReportFileName("/data/Out/", encodeDate(2024, 3, 3), code, "RPT"), "/data/Out/03032412.RPT");
    // The root folder already ends with its slash, so none is added.
    EXPECT_EQ(dailyReportFileName("/", encodeDate(2024, 3, 2), code, "CSV"), "/03022412.CSV");
}

// Both kinds of slash end a folder. The separator is dropped except after a root, where "D:\" and
// "/" need it to stay a root; a bare file name has no folder and gives an empty string.
TEST(ReportFileNaming, FolderPart)
{
    EXPECT_EQ(exportFolderPart("D:\\Sel\\240315.INP"), "D:\\Sel");
    EXPECT_EQ(exportFolderPart("D:\\240315.INP"), "D:\\");
    EXPECT_EQ(exportFolderPart("/home/op/reports/031524S7.RPT"), "/home/op/reports");
    EXPECT_EQ(exportFolderPart("/031524S7.RPT"), "/");
    EXPECT_EQ(exportFolderPart("031524S7.RPT"), "");
}

} // namespace
} // namespace tvx
