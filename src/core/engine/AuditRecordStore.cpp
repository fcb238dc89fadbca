#include "core/engine/AuditRecordStore.h"

#include <array>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/util/ShortCopy.h"

namespace tvx {

namespace {

// The length of a character field's text: up to its first NUL, at most its
// width. Every field lies inside its record, and the record's fields after
// a short one (CartNo, CustNo, SwMsg) reach 16 bytes past its start, so a
// field is read as one or two blocks of 16 bytes within the record.
template <std::size_t N>
uint8_t storedLength(const char (&field)[N])
{
    static_assert(N <= 32);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto nulsAt = [&zero](const char* p) {
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero)));
    };
    uint32_t nuls = nulsAt(field);
    if constexpr (N > 16)
        nuls |= nulsAt(field + N - 16) << (N - 16);
    nuls |= uint32_t{1} << N; // no NUL: the whole width
    return static_cast<uint8_t>(__builtin_ctz(nuls));
#else
    const void* nul = std::memchr(field, '\0', N);
    return static_cast<uint8_t>(nul ? static_cast<const char*>(nul) - field : N);
#endif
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
            copyShort(out, texts[f], head.TextLengths[f]);
            out += head.TextLengths[f];
        }
    }
}

} // namespace tvx
