/*
 * Builds template records, converts them to and from their stored bytes, and orders and finds
 * them. A record goes out through encodeTemplateRecord and comes back through
 * decodeTemplateRecord, or through decodeTemplateRecordV1 when the bytes have the older layout.
 * Sorting and searching share compareNoCase, so a name the search takes as equal is equal for the
 * sort too. No state is kept between calls.
 */
#include "core/engine/TemplateRecord.h"

#include <algorithm>

namespace tvx {

namespace {

constexpr unsigned char upperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// <0, 0 or >0 as a is before, equal to or after b, with a to z folded to A to Z.
int compareNoCase(std::string_view a, std::string_view b)
{
    // The common length is compared first and the sizes break a tie. "abc" is before "ABD" because
    // C is less than D, and "Net" is before "NETWORK" because it ends first.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = upperAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = upperAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

template <std::size_t N>
std::string_view view(const ShortString<N>& s)
{
    // Length is a public field, so it is clamped here as in text(). The view copies nothing and is
    // valid only as long as s is.
    return std::string_view(s.Chars, s.Length < N ? s.Length : N);
}

template <class Set>
void putSet(Set set, uint8_t* out)
{
    // The set decides how many bytes are written. The offsets leave room for 4, 5 and 2 bytes, so
    // a wider set would run into the next field.
    const auto bytes = set.toBytes();
    std::copy(bytes.begin(), bytes.end(), out);
}

} // namespace

TemplateRecord makeTemplateRecord(std::string_view name, TransactionTypeSet txnTypes, StatusSet statusTypes,
                                   ChannelSet channels, std::string_view dataView, std::string_view cartMask)
{
    TemplateRecord r;
    r.TemplateName.assign(name);
    r.TransactionTypes = txnTypes;
    r.StatusTypes = statusTypes;
    r.Channels = channels;
    r.DataView.assign(dataView);
    r.CartMask.assign(cartMask);
    return r;
}

void encodeTemplateRecord(const TemplateRecord& record, uint8_t* out)
{
    record.TemplateName.toBytes(out + kTemplateNameOffset);
    putSet(record.TransactionTypes, out + kTemplateTransactionTypesOffset);
    putSet(record.StatusTypes, out + kTemplateStatusTypesOffset);
    putSet(record.Channels, out + kTemplateChannelsOffset);
    record.DataView.toBytes(out + kTemplateDataViewOffset);
    record.CartMask.toBytes(out + kTemplateCartMaskOffset);
}

TemplateRecord decodeTemplateRecord(const uint8_t* in)
{
    TemplateRecord r;
    r.TemplateName = ShortString<kTemplateNameMax>::fromBytes(in + kTemplateNameOffset);
    r.TransactionTypes = TransactionTypeSet::fromBytes(in + kTemplateTransactionTypesOffset);
    r.StatusTypes = StatusSet::fromBytes(in + kTemplateStatusTypesOffset);
    r.Channels = ChannelSet::fromBytes(in + kTemplateChannelsOffset);
    r.DataView = ShortString<kTemplateDataViewMax>::fromBytes(in + kTemplateDataViewOffset);
    r.CartMask = ShortString<kTemplateCartMaskMax>::fromBytes(in + kTemplateCartMaskOffset);
    return r;
}

TemplateRecord decodeTemplateRecordV1(const uint8_t* in)
{
    // Version 1 layout: name 0, types 31, 32-bit statuses 35, channels 39,
    // data view 41, cart mask 72.
    TemplateRecord r;
    r.TemplateName = ShortString<kTemplateNameMax>::fromBytes(in + 0);
    r.TransactionTypes = TransactionTypeSet::fromBytes(in + 31);
    // Statuses took 4 bytes here instead of 5, which is why the later fields start one byte
    // earlier than in the current layout. The mask clears bit 31, so 0xFFFFFFFF is read as
    // 0x7FFFFFFF.
    r.StatusTypes = StatusSet::fromRaw(BitSet<32>::fromBytes(in + 35).raw() & 0x7FFFFFFFu);
    r.Channels = ChannelSet::fromBytes(in + 39);
    r.DataView = ShortString<kTemplateDataViewMax>::fromBytes(in + 41);
    r.CartMask = ShortString<kTemplateCartMaskMax>::fromBytes(in + 72);
    return r;
}

bool templateLess(const TemplateRecord& a, const TemplateRecord& b)
{
    const int byName = compareNoCase(view(a.TemplateName), view(b.TemplateName));
    if (byName != 0)
        return byName < 0;
    // Two records equal in both texts give false either way round, as the standard sort algorithms
    // require.
    return compareNoCase(view(a.DataView), view(b.DataView)) < 0;
}

void sortTemplates(TemplateArray& array)
{
    // A file this program saved is already in order.
    if (!std::is_sorted(array.begin(), array.end(), templateLess))
        std::stable_sort(array.begin(), array.end(), templateLess);
}

int findTemplate(const TemplateArray& array, std::string_view name)
{
    // A name longer than 30 characters finds nothing, even if its first 30 match, because stored
    // names are cut to that length.
    for (std::size_t i = 0; i < array.size(); ++i)
        if (compareNoCase(view(array[i].TemplateName), name) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace tvx
