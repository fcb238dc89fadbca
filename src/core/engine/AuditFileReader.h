#pragma once
// The audit file reader. Records follow one another from offset 0: a 17-byte
// little-endian head, then six text fields each ended by the byte 0xFF.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/engine/AuditRecord.h"

namespace tvx {

inline constexpr std::size_t kAuditHeadSize = 17;
inline constexpr uint8_t kAuditFieldTerminator = 0xFF;
inline constexpr int kAuditFieldCount = 6;
// Longest valid text of each field (CartNo has no limit in DCSBegin records).
inline constexpr std::size_t kAuditFieldLimits[kAuditFieldCount] = {8, 7, 25, 16, 11, 30};

// The start of the message when an audit file cannot be opened; the file's
// name follows.
inline constexpr const char* kMsgUnableToOpenFile = "Unable to open the file: ";

// Hands the reader the bytes of an audit file one chunk at a time.
class AuditByteSource {
public:
    virtual ~AuditByteSource() = default;
    // The next chunk, never empty; false when there are no more bytes.
    // Throws std::runtime_error when the bytes cannot be read.
    virtual bool next(const uint8_t*& begin, const uint8_t*& end) = 0;
};

// What a load saw besides its records.
struct AuditLoadFacts {
    // Bytes after the last whole record: a record the file ends inside or a
    // single trailing byte. 0 for a file of whole records.
    int64_t CutBytes = 0;
    // Bytes from the start to the end of the last whole record: where a
    // reader that follows the file goes on when more is written.
    int64_t WholeBytes = 0;
    // The last record of the array is the one the file ends inside: its head,
    // cart number and customer number were read whole, a later text is short.
    bool CutRecordKept = false;
    // The number (from 1) of the first record with a text longer than its
    // field holds: bytes overwritten or lost inside the file. 0 when none.
    std::size_t FirstBadRecord = 0;
};

// Reads records from source until the position reaches size - 1 or the bytes
// run out, appending the records to array: the whole ones, and one the bytes
// end inside when its head, cart and customer number are whole. Sets message to the last over-long field
// ("Bad record %d at field %d") or leaves it untouched. progress receives the
// percentage after every 20th record. May throw; the caller turns that into
// its message.
void readAuditRecords(AuditByteSource& source, int64_t size, AuditRecordArray& array,
                      std::string& message, const std::function<void(int)>& progress,
                      AuditLoadFacts* facts = nullptr);

// A whole load from source: true when the bytes were read to their end, with
// message "Load of <name> successful." or the last over-long field; false with
// "Audit File Load Error: ..." when reading failed, keeping the records read.
bool loadAuditRecords(AuditByteSource& source, int64_t size, AuditRecordArray& array, std::string& message,
                      const std::string& name, const std::function<void(int)>& progress,
                      AuditLoadFacts* facts = nullptr);

// Takes a record the bytes ended inside (AuditLoadFacts::CutRecordKept) off
// the end of array: a reader that follows the file shows it once it is whole.
void dropCutRecord(AuditRecordArray& array, AuditLoadFacts& facts);

// The same over bytes in memory; the messages are those of a file load of
// the given name.
bool parseAuditBytes(const uint8_t* data, std::size_t size, AuditRecordArray& array,
                     std::string& message, const std::string& name = "memory", AuditLoadFacts* facts = nullptr);

} // namespace tvx
