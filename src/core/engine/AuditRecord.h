#pragma once
// The CCC audit record, its code tables, the selection sets and the conversions
// of codes and fields into display text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

#pragma pack(push, 1)
// One decoded audit-file entry. The first six fields have the widths and order
// of the binary record head, so the head is copied field by field.
struct AuditRecord {
    int32_t RealTime;      // Unix seconds the automation executed the item
    uint16_t TransactionType;      // transaction type code
    int32_t LogTime;       // scheduled time, Unix seconds; 0 = none
    int32_t Length;        // hundredths of a second
    uint16_t Status;       // status code
    uint8_t Seq;           // multi-cut sequence; 0 = none
    uint8_t Ch;            // playback channel (PlayCart only); 0 = none
    char CartNo[8];        // DCSBegin: a longer text runs on into the fields below
    char CustNo[7];
    char Description[25];
    char AgencyTape[16];
    char SwMsg[11];
    char WindowName[30];
};
#pragma pack(pop)

static_assert(sizeof(AuditRecord) == 115, "AuditRecord must stay packed");

// Bytes of character storage from CartNo to the end of WindowName.
inline constexpr std::size_t kAuditTextStorage = 97;
inline constexpr std::size_t kAuditTextOffset = offsetof(AuditRecord, CartNo);
static_assert(kAuditTextOffset + kAuditTextStorage == sizeof(AuditRecord));

using AuditRecordArray = std::vector<AuditRecord>;

// A record with every field zero.
AuditRecord makeEmptyAuditRecord();

// Text of a character field: the characters before the first NUL, or all of them.
template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

// Stores text into a character field, cut to the field's width, NUL padded.
template <std::size_t N>
void setFieldText(char (&field)[N], std::string_view text)
{
    std::size_t n = text.size() < N ? text.size() : N;
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < n ? text[i] : '\0';
}

// Transaction type codes.
enum TransactionTypeCode : uint16_t {
    ttPlayCart = 0, ttLdRelayQ, ttLdRqdBrk, ttLdBreak, ttDelFromQ, ttRcrdCart, ttFillCart,
    ttSilence, ttAutoOn, ttAutoOff, ttRelayOn, ttRmtPlay, ttRmtQ, ttRmtHalt, ttEOMBegin,
    ttEOMEnd, ttPcToSwitcher, ttSwitcherToPc, ttDCSBegin, ttDCSEnd, ttDateErr, ttCfgChngd, ttLogChngd,
    ttUnknown // 23; any code of 23 or above is an unknown type
};
inline constexpr int kLastKnownTransactionType = 22;
inline constexpr int kUnknownTransactionType = 23;

// Status codes that other parts of the system refer to by name.
enum StatusCode : uint16_t {
    stTransactionStarted = 0, stOk = 1, stCartMissing = 29,
    stUnknown = 34 // any code of 34 or above is an unknown status
};
inline constexpr int kLastKnownStatus = 33;
inline constexpr int kUnknownStatus = 34;

// A fixed-width bit set; bit n has the value 2^n counted from the least
// significant bit of the first byte.
template <unsigned Bits>
class BitSet {
public:
    static_assert(Bits > 0 && Bits <= 64);
    static constexpr unsigned kBits = Bits;
    static constexpr uint64_t kMask = Bits == 64 ? ~uint64_t{0} : ((uint64_t{1} << Bits) - 1);

    constexpr BitSet() = default;
    static constexpr BitSet fromRaw(uint64_t raw) { BitSet s; s.m_bits = raw & kMask; return s; }

    constexpr bool contains(unsigned n) const { return n < Bits && ((m_bits >> n) & 1u) != 0; }
    constexpr BitSet& include(unsigned n) { if (n < Bits) m_bits |= uint64_t{1} << n; return *this; }
    constexpr BitSet& exclude(unsigned n) { if (n < Bits) m_bits &= ~(uint64_t{1} << n); return *this; }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr uint64_t raw() const { return m_bits; }

    // The set as its little-endian bytes, (Bits + 7) / 8 of them.
    std::array<uint8_t, (Bits + 7) / 8> toBytes() const
    {
        std::array<uint8_t, (Bits + 7) / 8> b{};
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(m_bits >> (8 * i));
        return b;
    }
    static BitSet fromBytes(const uint8_t* bytes)
    {
        uint64_t v = 0;
        for (std::size_t i = 0; i < (Bits + 7) / 8; ++i)
            v |= uint64_t{bytes[i]} << (8 * i);
        return fromRaw(v);
    }

    friend constexpr BitSet operator|(BitSet a, BitSet b) { return fromRaw(a.m_bits | b.m_bits); }
    friend constexpr BitSet operator&(BitSet a, BitSet b) { return fromRaw(a.m_bits & b.m_bits); }
    friend constexpr BitSet operator-(BitSet a, BitSet b) { return fromRaw(a.m_bits & ~b.m_bits); }
    friend constexpr bool operator==(BitSet a, BitSet b) { return a.m_bits == b.m_bits; }

private:
    uint64_t m_bits = 0;
};

using TransactionTypeSet = BitSet<32>;  // members 0 to 22 used
using StatusSet = BitSet<40>;   // members 0 to 33 used
using ChannelSet = BitSet<16>;  // members 1 to 8 used

// Code tables and conversions.
std::string transactionTypeToStr(int code);
std::string statusToStr(int code);
int strToStatus(std::string_view name);
int transactionTypesToStr(TransactionTypeSet set, std::string& text);
int statusTypesToStr(StatusSet set, std::string& text);
void transactionTypesToList(TransactionTypeSet set, std::vector<std::string>& list);
void statusTypesToList(StatusSet set, std::vector<std::string>& list);
std::string channelsToStr(ChannelSet set);
TransactionTypeSet allTransactionTypes();
StatusSet allStatusTypes();
ChannelSet allChannels();
// Length in hundredths of a second as "mm:ss.hh"; minutes are not wrapped into hours.
std::string lengthToStr(int32_t length, char decimalSeparator = '.');
// The same, appended to out.
void appendLengthText(std::string& out, int32_t length, char decimalSeparator = '.');

} // namespace tvx
