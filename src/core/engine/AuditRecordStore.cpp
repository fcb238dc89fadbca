#include "core/engine/AuditRecordStore.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace tvx {

namespace {

// The length of a character field's text: up to its first NUL, at most its width.
template <std::size_t N>
uint8_t storedLength(const char (&field)[N])
{
    static_assert(N <= UINT8_MAX);
    const void* nul = std::memchr(field, '\0', N);
    return static_cast<uint8_t>(nul ? static_cast<const char*>(nul) - field : N);
}

} // namespace

AuditRecordStore::AuditRecordStore(AuditRecordArray&& records)
{
    append(std::move(records));
}

void AuditRecordStore::truncate(std::size_t count)
{
    if (count >= m_offsets.size())
        return;
    m_bytes.resize(m_offsets[count]);
    m_offsets.resize(count);
}

void AuditRecordStore::append(AuditRecordArray&& records)
{
    const AuditRecordArray source = std::move(records);
    // Each text's length is found once (the search for its first NUL) and
    // kept for the copy.
    std::vector<std::array<uint8_t, kAuditTextCount>> lengths(source.size());
    std::size_t total = m_bytes.size();
    for (std::size_t i = 0; i < source.size(); ++i) {
        const AuditRecord& r = source[i];
        std::array<uint8_t, kAuditTextCount>& n = lengths[i];
        n[0] = storedLength(r.CartNo);
        n[1] = storedLength(r.CustNo);
        n[2] = storedLength(r.Description);
        n[3] = storedLength(r.AgencyTape);
        n[4] = storedLength(r.SwMsg);
        n[5] = storedLength(r.WindowName);
        total += sizeof(StoredAuditRecord) + n[0] + n[1] + n[2] + n[3] + n[4] + n[5];
    }
    if (total > UINT32_MAX)
        throw std::length_error("a day's audit records do not fit the record store");
    const std::size_t bytesBefore = m_bytes.size();
    m_offsets.reserve(m_offsets.size() + source.size());
    m_bytes.resize(total);
    char* out = m_bytes.data() + bytesBefore;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const AuditRecord& r = source[i];
        m_offsets.push_back(static_cast<uint32_t>(out - m_bytes.data()));
        StoredAuditRecord head;
        head.RealTime = r.RealTime;
        head.TransactionType = r.TransactionType;
        head.LogTime = r.LogTime;
        head.Length = r.Length;
        head.Status = r.Status;
        head.Seq = r.Seq;
        head.Ch = r.Ch;
        std::memcpy(head.TextLengths, lengths[i].data(), kAuditTextCount);
        std::memcpy(out, &head, sizeof head);
        out += sizeof head;
        const char* texts[kAuditTextCount] = {r.CartNo, r.CustNo, r.Description, r.AgencyTape, r.SwMsg, r.WindowName};
        for (int f = 0; f < kAuditTextCount; ++f) {
            std::memcpy(out, texts[f], head.TextLengths[f]);
            out += head.TextLengths[f];
        }
    }
}

} // namespace tvx
