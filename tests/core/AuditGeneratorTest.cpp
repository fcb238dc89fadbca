/*
 * Checks that generated audit records are repeatable for one seed, fill a single local day in time
 * order and cover a wide mix of types, statuses and channels. The variety test sends records
 * through the writer and parser first, so it judges what survives encoding. The day-length test
 * looks at the generator's records directly.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/SwitcherDecoder.h"

namespace tvx {
namespace {

// EXPECT is used for the parse because gtest's ASSERT macros return without a value, which a
// function returning records cannot do.
AuditRecordArray generate(const AuditGeneratorOptions& o)
{
    AuditFileWriter w;
    for (const auto& r : generateAuditRecords(o))
        w.add(r);
    AuditRecordArray records;
    std::string message;
    EXPECT_TRUE(parseAuditBytes(reinterpret_cast<const uint8_t*>(w.bytes().data()), w.bytes().size(), records, message));
    EXPECT_EQ(message, "Load of memory successful.");
    return records;
}

TEST(AuditGenerator, SameSeedSameBytesOtherSeedOtherBytes)
{
    AuditGeneratorOptions o;
    o.Records = 300;
    const auto bytes = [](const AuditGeneratorOptions& opts) {
        AuditFileWriter w;
        for (const auto& r : generateAuditRecords(opts))
            w.add(r);
        return w.bytes();
    };
    const std::string first = bytes(o);
    EXPECT_EQ(first, bytes(o));
    o.Seed = 2;
    EXPECT_NE(first, bytes(o));
}

TEST(AuditGenerator, OneLocalDayInTimeOrderWithTheVarietyOfARealStation)
{
    AuditGeneratorOptions o;
    o.Records = 3000;
    o.Year = 2019; o.Month = 3; o.Day = 9;
    o.BiasMinutes = 300;
    const auto records = generate(o);
    ASSERT_EQ(records.size(), 3000u);

    // Local midnight five hours west is 05:00 UTC, so the day runs from 1552107600 up to, but not
    // including, 1552194000.
    const int32_t dayStart = 1552089600 + 300 * 60; // 2019-03-09 00:00 at five hours west
    std::set<int> types, statuses, channels;
    int equalTimes = 0, noLogTime = 0, decodeFails = 0, longDcs = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        // Unary plus hands the macro a temporary value instead of a reference to the record's
        // field.
        EXPECT_GE(+r.RealTime, dayStart);
        EXPECT_LT(+r.RealTime, dayStart + 86400);
        if (i > 0) {
            EXPECT_GE(+r.RealTime, +records[i - 1].RealTime);
            equalTimes += r.RealTime == records[i - 1].RealTime;
        }
        types.insert(+r.TransactionType);
        statuses.insert(+r.Status);
        noLogTime += r.LogTime == 0;
        if (r.TransactionType == ttPlayCart)
            channels.insert(r.Ch);
        if (r.TransactionType == ttPcToSwitcher || r.TransactionType == ttSwitcherToPc)
            decodeFails += decodeSwitcherMessage(fieldText(r.SwMsg)).rfind("Decode Fail", 0) == 0;
        // Copying nine bytes, zeros included, keeps index 8 valid for short texts; a nonzero byte
        // there means the text runs past eight characters.
        if (r.TransactionType == ttDCSBegin)
            longDcs += std::string(r.CartNo, 9)[8] != '\0';
    }
    for (int t = 0; t <= 22; ++t)
        EXPECT_TRUE(types.count(t)) << "type " << t;
    // The set is sorted, so its last element is the largest; one type above 22 is enough.
    EXPECT_TRUE(*types.rbegin() >= 23);
    EXPECT_TRUE(*statuses.rbegin() >= 34);
    // Channels 1 to 8, and 255 from the odd PlayCart among the unrecognised entries.
    channels.erase(255);
    EXPECT_EQ(channels, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_GT(equalTimes, 0);
    EXPECT_GT(noLogTime, 0);
    EXPECT_GT(decodeFails, 0);
    EXPECT_GT(longDcs, 0);
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

TEST(AuditGenerator, ShortAndLongDaysWhenDaylightSavingChanges)
{
    for (int daySeconds : {82800, 90000}) {
        AuditGeneratorOptions o;
        o.Records = 2000;
        o.DaySeconds = daySeconds;
        const auto records = generateAuditRecords(o);
        const int64_t start = records.front().RealTime;
        EXPECT_LT(records.back().RealTime - start, daySeconds) << daySeconds;
        // For 90000 seconds the span must exceed 86400, so records confined to 24 hours would
        // fail.
        EXPECT_GT(records.back().RealTime - start, daySeconds - 3600) << daySeconds;
    }
}

} // namespace
} // namespace tvx
