#pragma once
// Template file fixtures built byte by byte, independent of the encoder under test.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/engine/TemplateRecord.h"

namespace tvx::test {

// Appends a short string field: length byte, text, zero fill to width.
inline void putShortString(std::string& out, std::string_view text, std::size_t width)
{
    out += static_cast<char>(text.size());
    out += text;
    out.append(width - text.size(), '\0');
}

inline void putLittleEndian(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The 260-byte header with the given version number.
inline std::string templateHeader(int32_t version)
{
    std::string h;
    putLittleEndian(h, static_cast<uint32_t>(version), 4);
    putShortString(h, "6.00 (04/09/2019)", 17);
    h.append(260 - h.size(), '\0');
    return h;
}

struct RawTemplate {
    std::string Name{};
    uint32_t TransactionTypes = 0;
    uint64_t StatusTypes = 0; // 40 bits in version 2, 32 in version 1
    uint16_t Channels = 0;
    std::string DataView{};
    std::string CartMask{};
};

inline std::string templateV2Bytes(const RawTemplate& t)
{
    std::string r;
    putShortString(r, t.Name, 30);
    putLittleEndian(r, t.TransactionTypes, 4);
    putLittleEndian(r, t.StatusTypes, 5);
    putLittleEndian(r, t.Channels, 2);
    putShortString(r, t.DataView, 30);
    putShortString(r, t.CartMask, 20);
    return r;
}

inline std::string templateV1Bytes(const RawTemplate& t)
{
    std::string r;
    putShortString(r, t.Name, 30);
    putLittleEndian(r, t.TransactionTypes, 4);
    putLittleEndian(r, t.StatusTypes, 4);
    putLittleEndian(r, t.Channels, 2);
    putShortString(r, t.DataView, 30);
    putShortString(r, t.CartMask, 20);
    return r;
}

inline std::string templateFileV2(std::initializer_list<RawTemplate> records)
{
    std::string f = templateHeader(2);
    for (const auto& r : records)
        f += templateV2Bytes(r);
    return f;
}

// A record with a name and a data view; the sets carry a marker value.
inline TemplateRecord makeTemplate(std::string_view name, std::string_view dataView = "rvDefault", unsigned marker = 1)
{
    return makeTemplateRecord(name, TransactionTypeSet::fromRaw(marker), StatusSet::fromRaw(uint64_t{marker} << 8),
                              ChannelSet::fromRaw(2), dataView, "Spots");
}

inline std::string nameOf(const TemplateRecord& r) { return r.TemplateName.text(); }

} // namespace tvx::test
