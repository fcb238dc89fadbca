#include "core/engine/AuditRecordStore.h"

#include <cstring>
#include <stdexcept>

namespace tvx {

namespace {

template <std::size_t N>
std::string_view storedText(const char (&field)[N])
{
    const void* nul = std::memchr(field, '\0', N);
    return std::string_view(field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N);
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
    std::size_t total = m_bytes.size();
    for (const AuditRecord& r : source) {
        total += sizeof(StoredAuditRecord) + storedText(r.CartNo).size() + storedText(r.CustNo).size() +
                 storedText(r.Description).size() + storedText(r.AgencyTape).size() + storedText(r.SwMsg).size() +
                 storedText(r.WindowName).size();
    }
    if (total > UINT32_MAX)
        throw std::length_error("a day's audit records do not fit the record store");
    const std::size_t bytesBefore = m_bytes.size();
    m_offsets.reserve(m_offsets.size() + source.size());
    m_bytes.resize(total);
    char* out = m_bytes.data() + bytesBefore;
    for (const AuditRecord& r : source) {
        m_offsets.push_back(static_cast<uint32_t>(out - m_bytes.data()));
        StoredAuditRecord head;
        head.RealTime = r.RealTime;
        head.TransactionType = r.TransactionType;
        head.LogTime = r.LogTime;
        head.Length = r.Length;
        head.Status = r.Status;
        head.Seq = r.Seq;
        head.Ch = r.Ch;
        const std::string_view texts[kAuditTextCount] = {storedText(r.CartNo),      storedText(r.CustNo),
                                                        storedText(r.Description), storedText(r.AgencyTape),
                                                        storedText(r.SwMsg),       storedText(r.WindowName)};
        for (int f = 0; f < kAuditTextCount; ++f)
            head.TextLengths[f] = static_cast<uint8_t>(texts[f].size());
        std::memcpy(out, &head, sizeof head);
        out += sizeof head;
        for (const std::string_view text : texts) {
            if (!text.empty())
                std::memcpy(out, text.data(), text.size());
            out += text.size();
        }
    }
}

} // namespace tvx
