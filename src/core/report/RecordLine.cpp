#include "core/report/RecordLine.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/report/ReportRows.h"
#include "core/report/ReportWriters.h"
#include "core/util/ShortCopy.h"

namespace tvx {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kSecsPerDay = 86400;
// 1 January 1970 and 1 January 10000 in days since 30 December 1899: the
// dates of rows are written here from the one to the other.
constexpr int64_t kUnixEpochDay = 25569;
constexpr int64_t kLastRowDay = 2958466;
constexpr std::size_t kDcsDescMax = 40;
// A decoded switcher text up to this long is written in place.
constexpr std::size_t kLongestPlacedText = RecordLineFormatter::kLineRoom / 2;

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// "00" to "99", two characters each.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int v = 0; v < 100; ++v) {
        pairs[static_cast<std::size_t>(2 * v)] = static_cast<char>('0' + v / 10);
        pairs[static_cast<std::size_t>(2 * v + 1)] = static_cast<char>('0' + v % 10);
    }
    return pairs;
}();

// Two digits of v, 0 to 99.
void putTwoDigits(char* text, int v)
{
    std::memcpy(text, kDigitPairs.data() + 2 * v, 2);
}

// "hh:nn:ss" of a second of the day.
void putClock(char* text, int64_t secondOfDay)
{
    const int s = static_cast<int>(secondOfDay);
    putTwoDigits(text, s / 3600);
    text[2] = ':';
    putTwoDigits(text + 3, s / 60 % 60);
    text[5] = ':';
    putTwoDigits(text + 6, s % 60);
}

// The length of a character field's text: up to its first NUL, or all of it.
// The field lies inside the record, and so do the 16-byte loads.
template <std::size_t Offset, std::size_t Width>
std::size_t fieldLength(const AuditRecord& record)
{
    const char* p = reinterpret_cast<const char*>(&record) + Offset;
#if defined(__SSE2__)
    static_assert(Width <= 32 && (Width <= 16 ? Offset + 16 : Offset + Width) <= sizeof(AuditRecord));
    const __m128i zero = _mm_setzero_si128();
    const auto nuls = [&](std::size_t at) {
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), zero)));
    };
    uint32_t mask = nuls(0);
    if constexpr (Width > 16)
        mask |= nuls(Width - 16) << (Width - 16);
    mask &= static_cast<uint32_t>((uint64_t{1} << Width) - 1);
    return mask ? static_cast<std::size_t>(__builtin_ctz(mask)) : Width;
#else
    const void* nul = std::memchr(p, '\0', Width);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : Width;
#endif
}

std::string_view swMsgOf(const AuditRecord& r)
{
    return {r.SwMsg, fieldLength<offsetof(AuditRecord, SwMsg), sizeof r.SwMsg>(r)};
}

// Texts are copied as fixed-size blocks: Readable bytes are read at the
// text (its storage holds at least that many) and written at out, past the
// text's length where the line's room allows it; what lands past the text
// is overwritten by what follows it in the line (or lies past the line's
// end). Copies of a size known here take a few moves and no branch.
template <std::size_t Readable>
inline void copyBlock(char* out, const char* text)
{
    std::memcpy(out, text, Readable);
}

// Blanks that fill a padded column after its text (never more than 32).
constexpr char kBlanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// What goes before a column (the separator, or the CSV line's opening
// quote) and, after the last column, what closes the line.
template <int Code, int Column>
inline char* putBefore(char* out)
{
    if constexpr (Code == rfcCSV) {
        if constexpr (Column == 0) {
            *out = '"';
            return out + 1;
        } else {
            std::memcpy(out, "\",\"", 3);
            return out + 3;
        }
    } else if constexpr (Code == rfcTabbed && Column > 0) {
        *out = '\t';
        return out + 1;
    }
    return out;
}

// After a column's text of n characters written at out: a padded column is
// filled with blanks to its width; the last column of a CSV line closes its
// quote.
template <int Code, int Column>
inline char* putAfter(char* out, std::size_t n)
{
    if constexpr (Code == rfcPadded) {
        constexpr std::size_t width = Column == rfRealTime ? kDatedRealTimeWidth : kPaddedWidths[Column];
        static_assert(width <= sizeof kBlanks);
        std::memcpy(out + n, kBlanks, sizeof kBlanks);
        return out + std::max(n, width);
    } else if constexpr (Code == rfcCSV && Column == kReportColumnCount - 1) {
        out[n] = '"';
        return out + n + 1;
    }
    return out + n;
}

// One column whose text has Readable bytes of storage.
template <int Code, int Column, std::size_t Readable>
inline char* putColumn(char* out, const char* text, std::size_t n)
{
    out = putBefore<Code, Column>(out);
    copyBlock<Readable>(out, text);
    return putAfter<Code, Column>(out, n);
}

// One column of any length (its storage holds only its text).
template <int Code, int Column>
inline char* putColumnText(char* out, std::string_view text)
{
    out = putBefore<Code, Column>(out);
    std::memcpy(out, text.data(), text.size());
    return putAfter<Code, Column>(out, text.size());
}

bool isSwitcherType(unsigned type) { return type == ttPcToSwitcher || type == ttSwitcherToPc; }

} // namespace

RecordLineFormatter::RecordLineFormatter(int code, bool hideXsRecID) : m_code(code), m_hideXsRecID(hideXsRecID)
{
    const auto keep = [](CodeText& code, std::string_view text) {
        code.Size = std::min(text.size(), sizeof code.Text);
        std::memcpy(code.Text, text.data(), code.Size);
    };
    for (std::size_t v = 1; v < m_numbers.size(); ++v) {
        const std::string text = std::to_string(v);
        std::memcpy(m_numbers[v].Text, text.data(), text.size());
        m_numbers[v].Size = static_cast<uint8_t>(text.size());
    }
    std::memcpy(m_noChannel.Text, "----", 4);
    m_noChannel.Size = 4;
    for (std::size_t c = 0; c < m_actions.size(); ++c)
        keep(m_actions[c], transactionTypeView(static_cast<unsigned>(c)));
    for (std::size_t c = 0; c < m_statuses.size(); ++c)
        keep(m_statuses[c], statusView(static_cast<unsigned>(c)));
}

const char* RecordLineFormatter::dateText(int64_t day)
{
    if (day != m_day) {
        const DateTimeParts p = decodeDateTime(static_cast<DateTime>(day));
        putTwoDigits(m_date, p.Month);
        m_date[2] = '-';
        putTwoDigits(m_date + 3, p.Day);
        m_date[5] = '-';
        putTwoDigits(m_date + 6, p.Year % 100);
        m_day = day;
    }
    return m_date;
}

char* RecordLineFormatter::put(char* out, const AuditRecord& record, uint32_t dupOffsetMs, const DayBias& bias)
{
    switch (m_code) {
    case rfcPadded:
        return putLine<rfcPadded>(out, record, dupOffsetMs, bias);
    case rfcCSV:
        return putLine<rfcCSV>(out, record, dupOffsetMs, bias);
    case rfcTabbed:
        return putLine<rfcTabbed>(out, record, dupOffsetMs, bias);
    default:
        return nullptr;
    }
}

template <int Code>
char* RecordLineFormatter::putLine(char* out, const AuditRecord& record, uint32_t dupOffsetMs, const DayBias& bias)
{
    const int32_t realTime = record.RealTime;
    const int32_t logTime = record.LogTime;
    const int32_t length = record.Length;
    const unsigned type = record.TransactionType;
    // RealTime: the local moment in whole milliseconds, as a row's date-time
    // value reads to the millisecond. A record without a time, a date
    // outside the years written here and a length of a hundred minutes or
    // more are left to append.
    if (realTime == 0 || length < 0 || length >= 100 * 6000)
        return nullptr;
    const int64_t ms = (int64_t{realTime} - int64_t{bias.at(realTime)} * 60) * 1000 + dupOffsetMs;
    const int64_t day = floorDiv(ms, kMsPerDay) + kUnixEpochDay;
    if (day < 1 || day >= kLastRowDay)
        return nullptr;
    const bool switcher = isSwitcherType(type);
    const std::string* switcherText = nullptr;
    if (switcher) {
        switcherText = &decodedSwitcherText(swMsgOf(record));
        if (switcherText->size() > kLongestPlacedText)
            return nullptr;
    }

    char realText[32];
    std::memcpy(realText, dateText(day), 8);
    realText[8] = ' ';
    putClock(realText + 9, (ms - (day - kUnixEpochDay) * kMsPerDay) / 1000);
    out = putColumn<Code, rfRealTime, 32>(out, realText, 17);

    // LogTime, empty when the record has none (made all the same: a record
    // may or may not have one, and a guess costs more than the digits).
    char logText[16];
    const int64_t logLocal = int64_t{logTime} - int64_t{bias.at(logTime)} * 60;
    putClock(logText, logLocal - floorDiv(logLocal, kSecsPerDay) * kSecsPerDay);
    out = putColumn<Code, rfLogTime, 16>(out, logText, logTime != 0 ? 8 : 0);

    const CodeText& action = m_actions[std::min<unsigned>(type, m_actions.size() - 1)];
    out = putColumn<Code, rfAction, sizeof action.Text>(out, action.Text, action.Size);

    // Function: the cart number of a configuration change, nothing for a
    // PlayCart or LogChngd record when the XStudio id is hidden, else the
    // window name; 30 bytes are read from either (the window name's end the
    // record), in two blocks of 16 that overlap.
    const std::size_t cartSize = fieldLength<offsetof(AuditRecord, CartNo), 8>(record);
    const std::size_t windowSize = fieldLength<offsetof(AuditRecord, WindowName), 30>(record);
    const bool configuration = type == ttCfgChngd;
    const bool hidden = (type == ttPlayCart || type == ttLogChngd) && m_hideXsRecID;
    const char* function = configuration ? record.CartNo : record.WindowName;
    out = putBefore<Code, rfFunction>(out);
    copyBlock<16>(out, function);
    copyBlock<16>(out + 14, function + 14);
    out = putAfter<Code, rfFunction>(out, configuration ? cartSize : hidden ? 0 : windowSize);

    const SmallNumber& seq = m_numbers[record.Seq];
    out = putColumn<Code, rfSeq, sizeof seq.Text>(out, seq.Text, seq.Size);

    const std::size_t custSize = fieldLength<offsetof(AuditRecord, CustNo), 7>(record);
    out = putColumn<Code, rfCartNo, 8>(out, record.CartNo, type == ttCfgChngd || type == ttDCSBegin ? 0 : cartSize);

    if (switcher) {
        out = putColumnText<Code, rfDesc>(out, *switcherText);
    } else if (type == ttDCSBegin) {
        // The DCS begin text: cart, customer and description run together
        // (8 + 7 + 25 characters at most, the most the column shows).
        char dcsText[kDcsDescMax + 32];
        copyBlock<8>(dcsText, record.CartNo);
        copyBlock<8>(dcsText + cartSize, record.CustNo);
        copyBlock<32>(dcsText + cartSize + custSize, record.Description);
        out = putColumn<Code, rfDesc, kDcsDescMax>(
            out, dcsText, cartSize + custSize + fieldLength<offsetof(AuditRecord, Description), 25>(record));
    } else {
        out = putColumn<Code, rfDesc, 32>(out, record.Description,
                                          fieldLength<offsetof(AuditRecord, Description), 25>(record));
    }

    // Length "mm:ss.hh", empty when 0.
    char lengthText[16];
    const int minutes = length / 6000;
    const int rest = length - minutes * 6000;
    putTwoDigits(lengthText, minutes);
    lengthText[2] = ':';
    putTwoDigits(lengthText + 3, rest / 100);
    lengthText[5] = '.';
    putTwoDigits(lengthText + 6, rest % 100);
    out = putColumn<Code, rfLength, 16>(out, lengthText, length != 0 ? 8 : 0);

    // Agency: a switcher record's message, else the agency or tape; 16
    // bytes are read from either.
    const std::size_t messageSize = fieldLength<offsetof(AuditRecord, SwMsg), 11>(record);
    const std::size_t agencySize = fieldLength<offsetof(AuditRecord, AgencyTape), 16>(record);
    out = putColumn<Code, rfAgency, 16>(out, switcher ? record.SwMsg : record.AgencyTape,
                                        switcher ? messageSize : agencySize);

    const bool noCustomer = type == ttDCSBegin || (custSize == 1 && record.CustNo[0] == '0');
    out = putColumn<Code, rfCustNo, 8>(out, record.CustNo, noCustomer ? 0 : custSize);

    const SmallNumber& channel = record.Ch != 0 ? m_numbers[record.Ch] : m_noChannel;
    out = putColumn<Code, rfChannel, sizeof channel.Text>(out, channel.Text, channel.Size);

    const CodeText& status = m_statuses[std::min<unsigned>(record.Status, m_statuses.size() - 1)];
    out = putColumn<Code, rfStatus, sizeof status.Text>(out, status.Text, status.Size);
    std::memcpy(out, kReportLineEnd.data(), kReportLineEnd.size());
    return out + kReportLineEnd.size();
}

void RecordLineFormatter::append(std::string& line, const AuditRecord& record, uint32_t dupOffsetMs,
                                 const DayBias& bias)
{
    const RowTimes times = rowTimesOf(record.RealTime, record.LogTime, dupOffsetMs, bias);
    ReportRow row;
    row.RealTime = times.RealTime;
    row.LogTime = times.LogTime;
    rowColumnViews(row, record, m_hideXsRecID, TimePattern::DateTime, m_scratch, m_views);
    const std::size_t start = line.size();
    line.resize(start + reportRowSize(m_code, m_views, kDatedRealTimeWidth));
    putReportRow(line.data() + start, m_code, m_views, kDatedRealTimeWidth);
    line.append(kReportLineEnd);
}

} // namespace tvx
