#pragma once
// One day's audit records kept compact for a report: the fixed fields of each
// record followed by the texts of its six character fields, only as long as
// they are, in one block of bytes. A record read from the file takes 115
// bytes; stored here a typical one takes about 60.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/engine/AuditRecord.h"

namespace tvx {

// The six character fields, in file order.
enum class AuditText : uint8_t { CartNo = 0, CustNo, Description, AgencyTape, SwMsg, WindowName };
inline constexpr int kAuditTextCount = 6;

#pragma pack(push, 1)
// A stored record: the fixed fields as AuditRecord has them, the length of
// each field's text (up to its first NUL, at most the field's width), then
// the texts one after the other.
struct StoredAuditRecord {
    int32_t RealTime;
    uint16_t TransactionType;
    int32_t LogTime;
    int32_t Length;
    uint16_t Status;
    uint8_t Seq;
    uint8_t Ch;
    uint8_t TextLengths[kAuditTextCount];

    // A field's text, as recordFieldView reads it from an AuditRecord.
    std::string_view text(AuditText field) const
    {
        const char* texts = reinterpret_cast<const char*>(this + 1);
        std::size_t offset = 0;
        const auto f = static_cast<std::size_t>(field);
        for (std::size_t i = 0; i < f; ++i)
            offset += TextLengths[i];
        return std::string_view(texts + offset, TextLengths[f]);
    }
    std::string_view cartNo() const { return text(AuditText::CartNo); }
    std::string_view custNo() const { return text(AuditText::CustNo); }
    std::string_view description() const { return text(AuditText::Description); }
    std::string_view agencyTape() const { return text(AuditText::AgencyTape); }
    std::string_view swMsg() const { return text(AuditText::SwMsg); }
    std::string_view windowName() const { return text(AuditText::WindowName); }
};
#pragma pack(pop)

class AuditRecordStore {
public:
    AuditRecordStore() = default;
    // Stores the records of an array, which is released.
    explicit AuditRecordStore(AuditRecordArray&& records);

    // Stores more records after those held (a day the automation is still
    // writing); the records held stay where they are. Throws when memory runs
    // out or the day grows past what the store holds, storing none of them.
    void append(AuditRecordArray&& records);
    // Keeps only the first count records.
    void truncate(std::size_t count);

    std::size_t size() const { return m_offsets.size(); }
    bool empty() const { return m_offsets.empty(); }
    const StoredAuditRecord& operator[](std::size_t i) const
    {
        return *reinterpret_cast<const StoredAuditRecord*>(m_bytes.data() + m_offsets[i]);
    }

private:
    std::vector<uint32_t> m_offsets;
    std::vector<char> m_bytes;
};

} // namespace tvx
