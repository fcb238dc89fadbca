#pragma once
// Realistic synthetic audit data for one station day: the demo data, the
// benchmarks and the end-to-end tests are made from it. Deterministic for a seed
// on every platform.

#include <cstdint>
#include <vector>

#include "core/engine/AuditFileWriter.h"

namespace tvx {

struct AuditGeneratorOptions {
    int Records = 2000;
    uint64_t Seed = 1;
    int Year = 2024, Month = 3, Day = 15;
    // The station's offset from UTC in minutes (UTC = local + bias); the day
    // runs from local midnight to local midnight.
    int32_t BiasMinutes = 300;
    // Length of the local day: 23 or 25 hours when daylight saving starts or ends.
    int DaySeconds = 86400;
};

std::vector<RawAuditRecord> generateAuditRecords(const AuditGeneratorOptions& options);

} // namespace tvx
