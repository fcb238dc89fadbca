#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "core/demo/DemoDayLayout.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/util/DateTime.h"

namespace tvx {
namespace {

struct LayoutCase {
    int Records;
    int DaySeconds;
};

class DemoDayLayout : public ::testing::TestWithParam<LayoutCase> {};

// A demo day reads like a station's: items on air one after the other (none
// overlaps another on any channel), at most the day's length of music, every
// record inside the day and in time order, and the break texts at their times.
TEST_P(DemoDayLayout, ItemsFollowEachOtherAlongTheClock)
{
    const LayoutCase c = GetParam();
    AuditGeneratorOptions o;
    o.Records = c.Records;
    o.Seed = 7;
    o.Year = 2026;
    o.Month = 12;
    o.Day = 15;
    o.DaySeconds = c.DaySeconds;
    std::vector<RawAuditRecord> records = generateAuditRecords(o);
    const int64_t dayStart = dateTimeToUnixSecs(encodeDate(2026, 12, 15)) + int64_t{o.BiasMinutes} * 60;
    layOutAlongTheClock(records, dayStart, c.DaySeconds);

    ASSERT_FALSE(records.empty());
    int64_t previousTime = dayStart, onAirUntil = dayStart, music = 0;
    std::map<int, int64_t> channelFree;
    int plays = 0;
    for (const RawAuditRecord& r : records) {
        ASSERT_GE(r.RealTime, previousTime);
        ASSERT_LT(r.RealTime, dayStart + c.DaySeconds);
        previousTime = r.RealTime;
        if (r.Fields[2].rfind("Break ", 0) == 0) {
            const int second = static_cast<int>(r.RealTime - dayStart);
            char expected[16];
            std::snprintf(expected, sizeof expected, "Break %02d:%02d", second / 3600, second / 60 % 60);
            EXPECT_EQ(r.Fields[2], expected);
        }
        if (!isOnAirItem(r))
            continue;
        ++plays;
        const int64_t end = r.RealTime + (r.Length + 99) / 100;
        // After the item before it has ended, on the air and on its channel.
        EXPECT_GE(r.RealTime, onAirUntil);
        const int channel = r.Fields[4].empty() ? 0 : static_cast<unsigned char>(r.Fields[4][0]);
        EXPECT_GE(r.RealTime, channelFree[channel]);
        channelFree[channel] = end;
        onAirUntil = end;
        if (r.TransactionType == ttPlayCart && r.Fields[1].empty())
            music += end - r.RealTime;
    }
    EXPECT_GT(plays, 0);
    EXPECT_LE(music, c.DaySeconds);
    EXPECT_LE(onAirUntil, dayStart + c.DaySeconds + 300); // the last item may run a little past midnight
}

INSTANTIATE_TEST_SUITE_P(Days, DemoDayLayout,
                         ::testing::Values(LayoutCase{50, 86400}, LayoutCase{2000, 86400}, LayoutCase{2000, 82800},
                                           LayoutCase{8000, 90000}));

} // namespace
} // namespace tvx
