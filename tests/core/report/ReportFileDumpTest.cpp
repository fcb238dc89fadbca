// The raw data dump: its file name and outcome.

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "core/report/ReportFileDump.h"

namespace tvx {
namespace {

TEST(ReportFileDump, FileName)
{
    EXPECT_EQ(fDumpFileName("/opt/tvx", "/audit/station/031524S7.ADT"), "/opt/tvx/031524S7.DMP");
    EXPECT_EQ(fDumpFileName("/opt/tvx/", "031524s7.adt"), "/opt/tvx/031524s7.DMP");
    EXPECT_EQ(fDumpFileName("/opt/tvx", "/audit/v1.2/NOEXT"), "/opt/tvx/NOEXT.DMP");
}

TEST(ReportFileDump, WritesOrWarns)
{
    test::TempDir dir;
    TvxCCCAudit audit;
    const TAuditRecordArray records(2, MakeEmptyAuditRecord());
    std::string dumpFile, message;
    ASSERT_TRUE(pDumpRawData(audit, records, dir.Path(), "/audit/031524S7.ADT", "AuditRV1", dumpFile, message));
    EXPECT_EQ(dumpFile, dir.File("031524S7.DMP"));
    EXPECT_FALSE(test::ReadFile(dumpFile).empty());

    EXPECT_FALSE(pDumpRawData(audit, records, dir.File("missing"), "031524S7.ADT", "AuditRV1", dumpFile, message));
    EXPECT_EQ(message, "Unable to save audit data to " + dir.File("missing") + "/031524S7.DMP");
}

} // namespace
} // namespace tvx
