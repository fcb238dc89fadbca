#pragma once
// A station day's rows for the archive, made by the reader and the row code
// the reports use, from the same bytes the archive keeps.

#include <string>
#include <string_view>
#include <vector>

#include "core/archive/ArchiveStore.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"

namespace tvx {

struct ArchiveDayDecode {
    std::vector<ArchivedRow> Rows;
    uint32_t Records = 0;
    bool Damaged = false;
    std::string DamageText; // what is wrong with the file, when damaged
};

// Reads bytes as the audit file name and makes one row per record in the
// station's local time of that day. False with message when the station's
// zone has no rules for the year or the bytes could not be read at all.
bool decodeArchiveDay(const ArchiveStation& station, DateTime day, std::string_view bytes, const std::string& name,
                      ArchiveDayDecode& decoded, std::string& message);

// The row of one record.
ArchivedRow archivedRowOf(const std::string& stationGUID, DateTime day, const AuditRecord& record, uint32_t index,
                          uint32_t dupOffsetMs, const DstState& state);

} // namespace tvx
