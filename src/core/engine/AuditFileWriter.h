#pragma once
// Writes audit files in the automation's binary format: the inverse of the
// reader. Tests, benchmarks and the demo data are built with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/engine/AuditRecord.h"

namespace tvx {

// A record as it stands in the file: the head and the raw bytes of the six
// fields (without their 0xFF terminators). Fields may hold any bytes, longer
// texts than the reader accepts, or a PlayCart channel byte.
struct RawAuditRecord {
    int32_t RealTime = 0;
    uint16_t TransactionType = 0;
    int32_t LogTime = 0;
    int32_t Length = 0;
    uint16_t Status = 0;
    uint8_t Seq = 0;
    std::array<std::string, 6> Fields;
};

// The file bytes of one record.
std::string encodeAuditRecord(const RawAuditRecord& record);
// The file form of a decoded record: each field's own text, and for PlayCart
// records the channel byte in front of the switcher message field.
RawAuditRecord toRawAuditRecord(const AuditRecord& record);

class AuditFileWriter final {
public:
    void add(const RawAuditRecord& record) { m_bytes += encodeAuditRecord(record); }
    void add(const AuditRecord& record) { add(toRawAuditRecord(record)); }
    // Cuts the file after its first n bytes, as a copy taken mid-write would be.
    void cutAt(std::size_t n) { if (n < m_bytes.size()) m_bytes.resize(n); }
    const std::string& bytes() const { return m_bytes; }
    bool save(const std::string& fileName, std::string& message) const;

private:
    std::string m_bytes;
};

} // namespace tvx
