#pragma once
// What is wrong with a loaded audit file, in words a user understands: no
// records, nothing of a known transaction type (garbage, or a file that is
// not an audit file), a record with a text longer than its field (bytes
// overwritten or lost inside the file), or bytes that end inside a record (a
// copy cut short, or the automation still writing). The report window, the
// multi-day walk and the command line say the same sentence.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"

namespace tvx {

struct AuditFileCheck {
    std::size_t Records = 0;     // records read (with a cut one kept)
    std::size_t UnknownType = 0; // of them, records of no known transaction type
    int64_t CutBytes = 0;        // bytes after the last whole record
    int32_t LastRealTime = 0;    // RealTime of the last record of a known type; 0 when none
    bool CutRecordKept = false;  // the last record is cut short in a text
    int32_t CutRecordTime = 0;   // its RealTime
    std::size_t DamagedRecord = 0; // the first record (from 1) with an over-long text; 0 when none
    int32_t DamagedAfter = 0;    // RealTime of the last record of a known type before it; 0 when none

    // Records of unknown type among readable ones are no damage: newer
    // automation versions write types this program does not know, and Show
    // Unknown lists them.
    bool damaged() const { return nothingReadable() || CutBytes > 0 || DamagedRecord > 0; }
    // Nothing in the file can become a row of a report.
    bool nothingReadable() const { return Records == UnknownType; }
};

AuditFileCheck checkAuditRecords(const AuditRecordArray& records, const AuditLoadFacts& facts);

// The sentence for a damaged file, empty for a sound one. subject names the
// file ("The audit file 031019S7.ADT"); where names what ends with the last
// whole record ("the report" or "the day"). Times are local, written with the
// day's daylight-saving state:
//   "<subject> holds no records."
//   "<subject> has no readable records (33 records of unknown type)."
//   "<subject> has no readable records (it ends inside its first record)."
//   "<subject> is damaged near record 666 (after 14:03:12); records there may be missing or wrong."
//   "<subject> ends inside a record; the report stops at 11:53:27."
//   "<subject> ends inside a record; its last record (06:07:00) has a shortened text."
// A file damaged inside that also ends inside a record gets both sentences.
std::string auditDamageText(const AuditFileCheck& check, const std::string& subject, const std::string& where,
                            const DstState& state);

} // namespace tvx
