#pragma once
// What is wrong with a loaded audit file, in words a user understands: no
// records, nothing of a known transaction type (garbage, or a file that is
// not an audit file), or bytes that end inside a record (a copy cut short, or
// the automation still writing). The report window, the multi-day walk and the
// command line say the same sentence.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"

namespace tvx {

struct AuditFileCheck {
    std::size_t Records = 0;     // whole records read
    std::size_t UnknownType = 0; // of them, records of no known transaction type
    int64_t CutBytes = 0;        // bytes after the last whole record
    int32_t LastRealTime = 0;    // RealTime of the last whole record of a known type; 0 when none

    // Records of unknown type among readable ones are no damage: newer
    // automation versions write types this program does not know, and Show
    // Unknown lists them.
    bool damaged() const { return nothingReadable() || CutBytes > 0; }
    // Nothing in the file can become a row of a report.
    bool nothingReadable() const { return Records == UnknownType; }
};

AuditFileCheck checkAuditRecords(const AuditRecordArray& records, const AuditLoadFacts& facts);

// The sentence for a damaged file, empty for a sound one. subject names the
// file ("The audit file 031019S7.ADT"); where names what ends with the last
// whole record ("the report" or "the day"), whose local time is written with
// the day's daylight-saving state:
//   "<subject> holds no records."
//   "<subject> has no readable records (33 records of unknown type)."
//   "<subject> has no readable records (it ends inside its first record)."
//   "<subject> ends inside a record; the report stops at 11:53:27."
std::string auditDamageText(const AuditFileCheck& check, const std::string& subject, const std::string& where,
                            const DstState& state);

} // namespace tvx
