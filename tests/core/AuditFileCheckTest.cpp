/*
 * Checks how a loaded audit file is judged and how the damage is put into words. checkAuditRecords
 * combines the records with the facts of the load, and auditDamageText turns its result into a
 * sentence, with times shown in the station's zone. The facts are filled in by hand here, so no
 * file is read.
 */
#include <gtest/gtest.h>

#include "core/engine/AuditFileCheck.h"

namespace tvx {
namespace {

// Type and time are all these tests vary; the other fields stay as in an empty record.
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
    // Minutes to take from UTC to get local time: 16:53:27 less 300 minutes is 11:53:27, the time
    // in the texts below.
    eastern.Bias = 300;
    const AuditRecord good = record(ttPlayCart, k115327Est);
    const AuditRecord earlier = record(ttLdBreak, k115327Est - 60);
    // A type that isn't known, with a time that must not turn up in any sentence.
    const AuditRecord garbage = record(0x4141, 0x41414141);

    const AuditRecord cutShort = record(ttPlayCart, k115327Est + 60);
    // cut and badRecord go into the load facts as they are. badRecord counts from 1, and 0 means
    // that no over-long record was met.
    struct Case {
        const char* name;
        AuditRecordArray records;
        int64_t cut;
        bool damaged;
        bool nothingReadable;
        const char* text;
        bool cutKept = false;
        std::size_t badRecord = 0;
    };
    // The time shown depends on the damage. For a file that was cut, it is the last readable
    // record's; for damage inside, it is that of the last readable record before the bad one, and
    // it is left out when there is none, as with record 1. Both kinds together give two sentences,
    // here with 11:52:27 and 11:53:27.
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
        // The record the file ends inside, kept with its texts cut short.
        {"cut record kept", {earlier, good, cutShort}, 20, true, false,
         "The audit file X.ADT ends inside a record; its last record (11:54:27) has a shortened text.", true},
        // Damage inside the file: the first over-long record and the time of
        // the last readable record before it.
        {"damaged inside", {earlier, good, garbage, cutShort}, 0, true, false,
         "The audit file X.ADT is damaged near record 3 (after 11:53:27); records there may be missing or wrong.",
         false, 3},
        {"damaged first record", {garbage, good}, 0, true, false,
         "The audit file X.ADT is damaged near record 1; records there may be missing or wrong.", false, 1},
        {"damaged inside and cut", {earlier, garbage, good}, 7, true, false,
         "The audit file X.ADT is damaged near record 2 (after 11:52:27); records there may be missing or wrong. "
         "The audit file X.ADT ends inside a record; the report stops at 11:53:27.",
         false, 2},
    };
    // Each case starts from fresh facts, so no value is left over from the case before.
    for (const Case& c : cases) {
        AuditLoadFacts facts;
        facts.CutBytes = c.cut;
        facts.CutRecordKept = c.cutKept;
        facts.FirstBadRecord = c.badRecord;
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
    // Daylight time adds this to Bias: 300 - 60 = 240 minutes, so 16:53:27 UTC is shown as
    // 12:53:27.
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
