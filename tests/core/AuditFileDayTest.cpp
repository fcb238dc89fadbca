// Which day an audit file stands for: the century its name can mean, and
// whether its records show the day asked.

#include <gtest/gtest.h>

#include "core/engine/AuditFileDay.h"
#include "core/settings/TimeZones.h"

namespace tvx {
namespace {

AuditRecordArray recordsAt(std::initializer_list<int32_t> realTimes)
{
    AuditRecordArray records;
    for (const int32_t t : realTimes) {
        AuditRecord r{};
        r.RealTime = t;
        records.push_back(r);
    }
    return records;
}

TEST(AuditFileDay, NamesStandForTheYears1970To2069)
{
    struct Case {
        int Year, Month, Day;
        bool Named;
    };
    for (const Case c : {Case{1969, 12, 31, false}, Case{1970, 1, 1, true}, Case{2026, 12, 15, true},
                         Case{2069, 12, 31, true}, Case{2070, 1, 1, false}, Case{1926, 12, 15, false}})
        EXPECT_EQ(auditFileNamesDay(encodeDate(c.Year, c.Month, c.Day)), c.Named) << c.Year << "-" << c.Month;
    EXPECT_FALSE(auditFileNamesDay(0));
}

TEST(AuditFileDay, AFileCountsOnlyWhenItsRecordsShowTheDayInTheStationsZone)
{
    // 15 December 2026 in Eastern time (UTC-5, standard time that day).
    TimeZoneInformation zone;
    ASSERT_TRUE(getTimeZoneInfo("Eastern Standard Time", 2026, zone));
    DstState state = getDstState(zone, encodeDate(2026, 12, 15));
    state.ObserveDST = true;
    const DateTime day = encodeDate(2026, 12, 15);
    constexpr int32_t kNoonUtc = 1797336000;       // 2026-12-15 12:00 UTC = 07:00 EST
    constexpr int32_t kDay = 86400;
    constexpr int32_t kCenturyBefore = -1358424000; // 1926-12-15 12:00 UTC
    struct Case {
        const char* Name;
        AuditRecordArray Records;
        bool Belongs;
    };
    const Case cases[] = {
        {"the day itself", recordsAt({kNoonUtc}), true},
        {"the evening before", recordsAt({kNoonUtc - kDay}), true},
        {"past midnight into the next day", recordsAt({kNoonUtc + kDay}), true},
        {"two days later only", recordsAt({kNoonUtc + 2 * kDay, kNoonUtc + 3 * kDay}), false},
        // 2026-12-14 04:30 UTC is still 12/13 in Eastern time: two days before.
        {"two days before in local time", recordsAt({kNoonUtc - kDay - 27000}), false},
        {"the same date a century before", recordsAt({kCenturyBefore}), false},
        {"one record of the day among others'", recordsAt({kCenturyBefore, kNoonUtc}), true},
        {"no records", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auditRecordsBelongToDay(c.Records, day, state), c.Belongs) << c.Name;
    // The century-old file asked for its own day.
    EXPECT_TRUE(auditRecordsBelongToDay(recordsAt({kCenturyBefore}), encodeDate(1926, 12, 15), state));
}

} // namespace
} // namespace tvx
