#pragma once
// Report templates: a named filter (transaction types, statuses, channels)
// with the data view and the cart filter to show. The template file stores
// each record as the same fixed 94 bytes; EncodeTemplateRecord and
// DecodeTemplateRecord convert between the record and those bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/AuditRecord.h"

namespace tvx {

// A length byte followed by up to N characters. The characters past the
// length are kept zero, so two equal texts compare equal byte for byte.
template <std::size_t N>
struct ShortString {
    static_assert(N > 0 && N < 256);
    static constexpr std::size_t kCapacity = N;

    uint8_t Length = 0;
    char Chars[N] = {};

    // The text; a length byte above N counts as N.
    std::string text() const { return std::string(Chars, Length < N ? Length : N); }
    // Stores text cut to N characters and zero-fills the rest.
    void assign(std::string_view text)
    {
        const std::size_t n = text.size() < N ? text.size() : N;
        Length = static_cast<uint8_t>(n);
        if (n > 0)
            std::memcpy(Chars, text.data(), n);
        std::memset(Chars + n, 0, N - n);
    }
    bool empty() const { return Length == 0; }

    // The field as stored: N + 1 bytes from p (length byte first).
    void toBytes(uint8_t* p) const;
    // Reads N + 1 bytes from p; the length is clamped to N and the bytes past
    // it are not taken over.
    static ShortString fromBytes(const uint8_t* p);

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.text() == b.text(); }
};

template <std::size_t N>
void ShortString<N>::toBytes(uint8_t* p) const
{
    const std::size_t n = Length < N ? Length : N;
    p[0] = static_cast<uint8_t>(n);
    if (n > 0)
        std::memcpy(p + 1, Chars, n);
    std::memset(p + 1 + n, 0, N - n);
}

template <std::size_t N>
ShortString<N> ShortString<N>::fromBytes(const uint8_t* p)
{
    const std::size_t n = p[0] < N ? p[0] : N;
    ShortString s;
    s.assign(std::string_view(reinterpret_cast<const char*>(p + 1), n));
    return s;
}

// Short-string helpers for callers that work with plain strings.
template <std::size_t N>
std::string shortStrToStr(const ShortString<N>& s) { return s.text(); }
template <std::size_t N>
ShortString<N> strToShortStr(std::string_view text)
{
    ShortString<N> s;
    s.assign(text);
    return s;
}

inline constexpr std::size_t kTemplateNameMax = 30;
inline constexpr std::size_t kTemplateDataViewMax = 30;
inline constexpr std::size_t kTemplateCartMaskMax = 20;

// Size of a stored record, and of the records of the older (version 1) file,
// which kept the status set in 32 bits.
inline constexpr std::size_t kTemplateRecordSize = 94;
inline constexpr std::size_t kTemplateRecordV1Size = 93;

// Byte offsets of the fields in a stored record.
inline constexpr std::size_t kTemplateNameOffset = 0;
inline constexpr std::size_t kTemplateTransactionTypesOffset = 31;
inline constexpr std::size_t kTemplateStatusTypesOffset = 35;
inline constexpr std::size_t kTemplateChannelsOffset = 40;
inline constexpr std::size_t kTemplateDataViewOffset = 42;
inline constexpr std::size_t kTemplateCartMaskOffset = 73;
static_assert(kTemplateCartMaskOffset + kTemplateCartMaskMax + 1 == kTemplateRecordSize);

struct TemplateRecord {
    ShortString<kTemplateNameMax> TemplateName;
    TransactionTypeSet TransactionTypes;
    StatusSet StatusTypes;
    ChannelSet Channels;
    ShortString<kTemplateDataViewMax> DataView;   // empty: the window's default view
    ShortString<kTemplateCartMaskMax> CartMask;   // cart category name; empty: all carts

    friend bool operator==(const TemplateRecord&, const TemplateRecord&) = default;
};

// A record built from plain values (texts cut to their field sizes).
TemplateRecord makeTemplateRecord(std::string_view name, TransactionTypeSet txnTypes, StatusSet statusTypes,
                                   ChannelSet channels, std::string_view dataView = {},
                                   std::string_view cartMask = {});

// Writes the record's kTemplateRecordSize bytes to out, little-endian, with
// zero bytes past each text.
void encodeTemplateRecord(const TemplateRecord& record, uint8_t* out);
// Reads a record from kTemplateRecordSize bytes.
TemplateRecord decodeTemplateRecord(const uint8_t* in);
// Reads a version 1 record from kTemplateRecordV1Size bytes. Bits 0 to 30 of
// its 32-bit status set carry over; bit 31 and the wider bits stay clear.
TemplateRecord decodeTemplateRecordV1(const uint8_t* in);

// The template database: kept sorted by SortTemplates.
using TemplateArray = std::vector<TemplateRecord>;

// Orders by TemplateName, then DataView, both without regard to the case of
// the letters a to z. Records that compare equal keep their order.
void sortTemplates(TemplateArray& array);
// True when a sorts before b in the database's order.
bool templateLess(const TemplateRecord& a, const TemplateRecord& b);

// Index of the first record whose name equals name without regard to the case
// of a to z; -1 when none does.
int findTemplate(const TemplateArray& array, std::string_view name);

} // namespace tvx
