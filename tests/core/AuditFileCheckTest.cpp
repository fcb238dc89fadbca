#include <gtest/gtest.h>

#include "core/engine/AuditFileCheck.h"

namespace tvx {
namespace {

AuditRecord record(uint16_t type, int32_t realTime)
{
    AuditRecord r = makeEmptyAuditRecord();
    r.TransactionType = type;
    r.RealTime = realTime;
    return r;
}

TEST(AuditFileCheck, SaysWhatIsWrongWithTheFile)
{
    constexpr int32_t k115327Est = 1552150407; // 2019-03-09 16:53:27 UTC
    DstState eastern;
    eastern.Bias = 300;
    const AuditRecord good = record(ttPlayCart, k115327Est);
    const AuditRecord earlier = record(ttLdBreak, k115327Est - 60);
    const AuditRecord garbage = record(0x4141, 0x41414141);

    struct Case {
        const char* name;
        AuditRecordArray records;
        int64_t cut;
        bool damaged;
        bool nothingReadable;
        const char* text;
    };
    const Case cases[] = {
        {"sound", {earlier, good}, 0, false, false, ""},
        {"empty", {}, 0, true, true, "The audit file X.ADT holds no records."},
        {"first record cut", {}, 40, true, true,
         "The audit file X.ADT has no readable records (it ends inside its first record)."},
        {"garbage", {garbage, garbage, garbage}, 0, true, true,
         "The audit file X.ADT has no readable records (3 records of unknown type)."},
        {"garbage, cut", {garbage}, 12, true, true,
         "The audit file X.ADT has no readable records (1 record of unknown type)."},
        // The time is that of the last whole record of a known type.
        {"cut after unknown", {good, garbage}, 5, true, false,
         "The audit file X.ADT ends inside a record; the report stops at 11:53:27."},
        {"cut, sound records", {earlier, good}, 1, true, false,
         "The audit file X.ADT ends inside a record; the report stops at 11:53:27."},
        // A newer automation's types among readable records are no damage.
        {"some unknown", {garbage, good, garbage}, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        AuditLoadFacts facts;
        facts.CutBytes = c.cut;
        const AuditFileCheck check = checkAuditRecords(c.records, facts);
        EXPECT_EQ(check.damaged(), c.damaged) << c.name;
        EXPECT_EQ(check.nothingReadable(), c.nothingReadable) << c.name;
        EXPECT_EQ(auditDamageText(check, "The audit file X.ADT", "the report", eastern), c.text) << c.name;
    }
}

TEST(AuditFileCheck, StopTimeFollowsDaylightSaving)
{
    DstState summer;
    summer.State = DstState::Daylight;
    summer.Bias = 300;
    summer.DaylightBias = -60;
    summer.ObserveDST = true;
    AuditLoadFacts facts;
    facts.CutBytes = 9;
    const AuditFileCheck check = checkAuditRecords({record(ttPlayCart, 1562691207)}, facts); // 2019-07-09 16:53:27 UTC
    EXPECT_EQ(auditDamageText(check, "The audit file for 07/09/2019", "the day", summer),
              "The audit file for 07/09/2019 ends inside a record; the day stops at 12:53:27.");
}

} // namespace
} // namespace tvx
