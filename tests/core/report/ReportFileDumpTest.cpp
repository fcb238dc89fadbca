// The raw data dump: its file name and outcome.

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "core/report/ReportFileDump.h"

namespace tvx {
namespace {

TEST(ReportFileDump, FileName)
{
    EXPECT_EQ(dumpFileNameFor("/opt/tvx", "/audit/station/031524S7.ADT"), "/opt/tvx/031524S7.DMP");
    EXPECT_EQ(dumpFileNameFor("/opt/tvx/", "031524s7.adt"), "/opt/tvx/031524s7.DMP");
    EXPECT_EQ(dumpFileNameFor("/opt/tvx", "/audit/v1.2/NOEXT"), "/opt/tvx/NOEXT.DMP");
}

TEST(ReportFileDump, WritesOrWarns)
{
    test::TempDir dir;
    AuditEngine audit;
    const AuditRecordArray records(2, makeEmptyAuditRecord());
    std::string dumpFile, message;
    ASSERT_TRUE(dumpRawData(audit, records, dir.Path(), "/audit/031524S7.ADT", "AuditRV1", dumpFile, message));
    EXPECT_EQ(dumpFile, dir.file("031524S7.DMP"));
    EXPECT_FALSE(test::readFile(dumpFile).empty());

    // The target folder does not exist, so the dump fails and the message names the full path it
    // tried.
    EXPECT_FALSE(dumpRawData(audit, records, dir.file("missing"), "031524S7.ADT", "AuditRV1", dumpFile, message));
    EXPECT_EQ(message, "Unable to save audit data to " + dir.file("missing") + "/031524S7.DMP");
}

} // namespace
} // namespace tvx
