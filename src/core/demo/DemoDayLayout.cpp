#include "core/demo/DemoDayLayout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/engine/AuditRecord.h"

namespace tvx {

namespace {

// Room left in a day for the records between the items.
constexpr double kOnAirShare = 0.97;

int64_t secondsOnAir(const RawAuditRecord& record) { return (int64_t{record.Length} + 99) / 100; }

bool isMusic(const RawAuditRecord& record)
{
    return record.TransactionType == ttPlayCart && record.Fields[1].empty();
}

// "Break 00:01" said at the time the record now stands at.
void retimeText(std::string& text, int secondOfDay)
{
    for (const char* prefix : {"Break ", "Remote ", "Phone Bit "}) {
        const std::string p(prefix);
        if (text.size() == p.size() + 5 && text.compare(0, p.size(), p) == 0 && text[p.size() + 2] == ':') {
            char time[8];
            std::snprintf(time, sizeof time, "%02d:%02d", secondOfDay / 3600 % 100, secondOfDay / 60 % 60);
            text = p + time;
            return;
        }
    }
}

} // namespace

bool isOnAirItem(const RawAuditRecord& record)
{
    return (record.TransactionType == ttPlayCart || record.TransactionType == ttFillCart) && record.Length > 0;
}

void layOutAlongTheClock(std::vector<RawAuditRecord>& records, int64_t dayStart, int daySeconds)
{
    if (records.empty() || daySeconds <= 0)
        return;
    // What is on air, and how much music the day has room for.
    int64_t onAir = 0, music = 0;
    for (const RawAuditRecord& r : records)
        if (isOnAirItem(r)) {
            onAir += secondsOnAir(r);
            if (isMusic(r))
                music += secondsOnAir(r);
        }
    const double room = kOnAirShare * daySeconds;
    if (onAir > room && music > 0) {
        // Keep music plays evenly, in the share that fits.
        const double keep = std::max(0.0, (room - double(onAir - music)) / double(music));
        double owed = 0;
        std::vector<RawAuditRecord> kept;
        kept.reserve(records.size());
        onAir = 0;
        for (RawAuditRecord& r : records) {
            if (isOnAirItem(r) && isMusic(r)) {
                owed += keep;
                if (owed < 1.0)
                    continue;
                owed -= 1.0;
            }
            if (isOnAirItem(r))
                onAir += secondsOnAir(r);
            kept.push_back(std::move(r));
        }
        records = std::move(kept);
    }
    // The time not on air is spread evenly before every record.
    const double gap = std::max(0.0, double(daySeconds - 1 - onAir)) / double(records.size());
    double cursor = double(dayStart);
    const int64_t last = dayStart + daySeconds - 1;
    for (RawAuditRecord& r : records) {
        cursor += gap;
        const int64_t at = std::min<int64_t>(static_cast<int64_t>(cursor), last);
        // The item keeps how late it ran against its scheduled minute; none stays none.
        if (r.LogTime != 0) {
            const int64_t late = int64_t{r.RealTime} - r.LogTime;
            r.LogTime = static_cast<int32_t>(at - late);
        }
        r.RealTime = static_cast<int32_t>(at);
        for (std::string& field : r.Fields)
            retimeText(field, static_cast<int>(at - dayStart));
        if (isOnAirItem(r))
            cursor += double(secondsOnAir(r));
    }
}

} // namespace tvx
