#pragma once
// The demo folder's days laid out along the clock, as a station's day runs:
// each item on air starts after the one before it has ended, the other
// records (break loads, switcher traffic, automation changes) fall between
// them, and the times in their texts ("Break 14:06") follow the time they
// stand at, counted from the day's start (as the generator counts them, an
// hour apart from the clock after a daylight-saving change). A day holds at most 24 hours of items on air: music plays beyond that
// are left out, evenly over the day. The generator's own layout (tallyvox-cli
// generate, the tests and benchmarks) is not touched.

#include <cstdint>
#include <vector>

#include "core/engine/AuditFileWriter.h"

namespace tvx {

// Lays records (in time order, from generateAuditRecords) out along the day
// that starts at dayStart (seconds since 1970, UTC) and lasts daySeconds.
void layOutAlongTheClock(std::vector<RawAuditRecord>& records, int64_t dayStart, int daySeconds);

// Whether a record is an item on air: a played or fill cart with a length.
bool isOnAirItem(const RawAuditRecord& record);

} // namespace tvx
