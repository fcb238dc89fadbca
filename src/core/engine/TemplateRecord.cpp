#include "core/engine/TemplateRecord.h"

#include <algorithm>

namespace tvx {

namespace {

constexpr unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// <0, 0 or >0 as a is before, equal to or after b, with a to z folded to A to Z.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = UpperAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = UpperAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

template <std::size_t N>
std::string_view View(const TShortString<N>& s)
{
    return std::string_view(s.Chars, s.Length < N ? s.Length : N);
}

template <class Set>
void PutSet(Set set, uint8_t* out)
{
    const auto bytes = set.ToBytes();
    std::copy(bytes.begin(), bytes.end(), out);
}

} // namespace

TTemplateRecord MakeTemplateRecord(std::string_view name, TTxnTypeSet txnTypes, TStatusSet statusTypes,
                                   TChannelSet channels, std::string_view dataView, std::string_view cartMask)
{
    TTemplateRecord r;
    r.TemplateName.Assign(name);
    r.TxnTypes = txnTypes;
    r.StatusTypes = statusTypes;
    r.Channels = channels;
    r.DataView.Assign(dataView);
    r.CartMask.Assign(cartMask);
    return r;
}

void EncodeTemplateRecord(const TTemplateRecord& record, uint8_t* out)
{
    record.TemplateName.ToBytes(out + kTmpltNameOffset);
    PutSet(record.TxnTypes, out + kTmpltTxnTypesOffset);
    PutSet(record.StatusTypes, out + kTmpltStatusTypesOffset);
    PutSet(record.Channels, out + kTmpltChannelsOffset);
    record.DataView.ToBytes(out + kTmpltDataViewOffset);
    record.CartMask.ToBytes(out + kTmpltCartMaskOffset);
}

TTemplateRecord DecodeTemplateRecord(const uint8_t* in)
{
    TTemplateRecord r;
    r.TemplateName = TShortString<kTemplateNameMax>::FromBytes(in + kTmpltNameOffset);
    r.TxnTypes = TTxnTypeSet::FromBytes(in + kTmpltTxnTypesOffset);
    r.StatusTypes = TStatusSet::FromBytes(in + kTmpltStatusTypesOffset);
    r.Channels = TChannelSet::FromBytes(in + kTmpltChannelsOffset);
    r.DataView = TShortString<kTemplateDataViewMax>::FromBytes(in + kTmpltDataViewOffset);
    r.CartMask = TShortString<kTemplateCartMaskMax>::FromBytes(in + kTmpltCartMaskOffset);
    return r;
}

TTemplateRecord DecodeTemplateRecordV1(const uint8_t* in)
{
    // Version 1 layout: name 0, types 31, 32-bit statuses 35, channels 39,
    // data view 41, cart mask 72.
    TTemplateRecord r;
    r.TemplateName = TShortString<kTemplateNameMax>::FromBytes(in + 0);
    r.TxnTypes = TTxnTypeSet::FromBytes(in + 31);
    r.StatusTypes = TStatusSet::FromRaw(TBitSet<32>::FromBytes(in + 35).Raw() & 0x7FFFFFFFu);
    r.Channels = TChannelSet::FromBytes(in + 39);
    r.DataView = TShortString<kTemplateDataViewMax>::FromBytes(in + 41);
    r.CartMask = TShortString<kTemplateCartMaskMax>::FromBytes(in + 72);
    return r;
}

bool TemplateLess(const TTemplateRecord& a, const TTemplateRecord& b)
{
    const int byName = CompareNoCase(View(a.TemplateName), View(b.TemplateName));
    if (byName != 0)
        return byName < 0;
    return CompareNoCase(View(a.DataView), View(b.DataView)) < 0;
}

void SortTemplates(TTemplateArray& array)
{
    // A file this program saved is already in order.
    if (!std::is_sorted(array.begin(), array.end(), TemplateLess))
        std::stable_sort(array.begin(), array.end(), TemplateLess);
}

int FindTmplt(const TTemplateArray& array, std::string_view name)
{
    for (std::size_t i = 0; i < array.size(); ++i)
        if (CompareNoCase(View(array[i].TemplateName), name) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace tvx
