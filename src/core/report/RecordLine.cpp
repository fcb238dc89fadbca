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

void putTwoDigits(char* text, int v)
{
    text[0] = static_cast<char>('0' + v / 10);
    text[1] = static_cast<char>('0' + v % 10);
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

#define TVX_FIELD(name) offsetof(AuditRecord, name), sizeof(AuditRecord::name)

std::string_view cartNoOf(const AuditRecord& r) { return {r.CartNo, fieldLength<TVX_FIELD(CartNo)>(r)}; }
std::string_view custNoOf(const AuditRecord& r) { return {r.CustNo, fieldLength<TVX_FIELD(CustNo)>(r)}; }
std::string_view descriptionOf(const AuditRecord& r)
{
    return {r.Description, fieldLength<TVX_FIELD(Description)>(r)};
}
std::string_view agencyTapeOf(const AuditRecord& r) { return {r.AgencyTape, fieldLength<TVX_FIELD(AgencyTape)>(r)}; }
std::string_view swMsgOf(const AuditRecord& r) { return {r.SwMsg, fieldLength<TVX_FIELD(SwMsg)>(r)}; }
std::string_view windowNameOf(const AuditRecord& r)
{
    return {r.WindowName, fieldLength<TVX_FIELD(WindowName)>(r)};
}

#undef TVX_FIELD

// One column of a line of the format: padded columns take their width at
// least, CSV columns are quoted and joined with commas, tabbed columns are
// joined with tabs. The last column closes the line.
template <int Code, int Column>
inline char* putColumn(char* out, const char* text, std::size_t n)
{
    constexpr bool last = Column == kReportColumnCount - 1;
    if constexpr (Code == rfcPadded) {
        constexpr std::size_t width = Column == rfRealTime ? kDatedRealTimeWidth : kPaddedWidths[Column];
        std::memset(out, ' ', width);
        copyShort(out, text, n);
        return out + std::max(n, width);
    } else if constexpr (Code == rfcCSV) {
        if constexpr (Column == 0) {
            *out++ = '"';
        } else {
            std::memcpy(out, "\",\"", 3);
            out += 3;
        }
        copyShort(out, text, n);
        out += n;
        if constexpr (last)
            *out++ = '"';
        return out;
    } else {
        if constexpr (Column > 0)
            *out++ = '\t';
        copyShort(out, text, n);
        return out + n;
    }
}

template <int Code, int Column>
inline char* putColumn(char* out, std::string_view text)
{
    return putColumn<Code, Column>(out, text.data(), text.size());
}

bool isSwitcherType(unsigned type) { return type == ttPcToSwitcher || type == ttSwitcherToPc; }

} // namespace

RecordLineFormatter::RecordLineFormatter(int code, bool hideXsRecID) : m_code(code), m_hideXsRecID(hideXsRecID)
{
    for (std::size_t c = 0; c < m_actions.size(); ++c)
        m_actions[c] = transactionTypeView(static_cast<unsigned>(c));
    for (std::size_t c = 0; c < m_statuses.size(); ++c)
        m_statuses[c] = statusView(static_cast<unsigned>(c));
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
    std::string_view desc;
    char dcsDesc[kDcsDescMax];
    if (isSwitcherType(type)) {
        desc = decodedSwitcherText(swMsgOf(record));
        if (desc.size() > kLongestPlacedText)
            return nullptr;
    } else if (type == ttDCSBegin) {
        // The DCS begin text: cart, customer and description run together
        // (8 + 7 + 25 characters at most, the most the column shows).
        const std::string_view parts[] = {cartNoOf(record), custNoOf(record), descriptionOf(record)};
        std::size_t n = 0;
        for (const std::string_view part : parts) {
            std::memcpy(dcsDesc + n, part.data(), part.size());
            n += part.size();
        }
        desc = std::string_view(dcsDesc, n);
    } else {
        desc = descriptionOf(record);
    }

    char realText[17];
    std::memcpy(realText, dateText(day), 8);
    realText[8] = ' ';
    putClock(realText + 9, (ms - (day - kUnixEpochDay) * kMsPerDay) / 1000);
    out = putColumn<Code, rfRealTime>(out, realText, sizeof realText);

    char logText[8];
    std::size_t logSize = 0;
    if (logTime != 0) {
        const int64_t local = int64_t{logTime} - int64_t{bias.at(logTime)} * 60;
        putClock(logText, local - floorDiv(local, kSecsPerDay) * kSecsPerDay);
        logSize = sizeof logText;
    }
    out = putColumn<Code, rfLogTime>(out, logText, logSize);

    out = putColumn<Code, rfAction>(out, m_actions[std::min<unsigned>(type, m_actions.size() - 1)]);

    std::string_view function;
    if (type == ttCfgChngd)
        function = cartNoOf(record);
    else if (!((type == ttPlayCart || type == ttLogChngd) && m_hideXsRecID))
        function = windowNameOf(record);
    out = putColumn<Code, rfFunction>(out, function);

    char seqText[3];
    std::size_t seqSize = 0;
    if (const unsigned seq = record.Seq; seq >= 100) {
        seqText[0] = static_cast<char>('0' + seq / 100);
        putTwoDigits(seqText + 1, static_cast<int>(seq % 100));
        seqSize = 3;
    } else if (seq >= 10) {
        putTwoDigits(seqText, static_cast<int>(seq));
        seqSize = 2;
    } else if (seq > 0) {
        seqText[0] = static_cast<char>('0' + seq);
        seqSize = 1;
    }
    out = putColumn<Code, rfSeq>(out, seqText, seqSize);

    out = putColumn<Code, rfCartNo>(out, type == ttCfgChngd || type == ttDCSBegin ? std::string_view()
                                                                                     : cartNoOf(record));
    out = putColumn<Code, rfDesc>(out, desc);

    // Length "mm:ss.hh" (or "mm:-ss.hh"), empty when 0.
    char lengthText[8];
    std::size_t lengthSize = 0;
    if (length != 0) {
        const int minutes = length / 6000;
        const int rest = length - minutes * 6000;
        putTwoDigits(lengthText, minutes);
        lengthText[2] = ':';
        putTwoDigits(lengthText + 3, rest / 100);
        lengthText[5] = '.';
        putTwoDigits(lengthText + 6, rest % 100);
        lengthSize = sizeof lengthText;
    }
    out = putColumn<Code, rfLength>(out, lengthText, lengthSize);

    out = putColumn<Code, rfAgency>(out, isSwitcherType(type) ? swMsgOf(record) : agencyTapeOf(record));

    std::string_view custNo;
    if (type != ttDCSBegin) {
        custNo = custNoOf(record);
        if (custNo == "0")
            custNo = {};
    }
    out = putColumn<Code, rfCustNo>(out, custNo);

    char channelText[3];
    std::size_t channelSize = 0;
    if (const unsigned ch = record.Ch; ch >= 100) {
        channelText[0] = static_cast<char>('0' + ch / 100);
        putTwoDigits(channelText + 1, static_cast<int>(ch % 100));
        channelSize = 3;
    } else if (ch >= 10) {
        putTwoDigits(channelText, static_cast<int>(ch));
        channelSize = 2;
    } else if (ch > 0) {
        channelText[0] = static_cast<char>('0' + ch);
        channelSize = 1;
    }
    out = channelSize > 0 ? putColumn<Code, rfChannel>(out, channelText, channelSize)
                          : putColumn<Code, rfChannel>(out, "----", 4);

    out = putColumn<Code, rfStatus>(out, m_statuses[std::min<unsigned>(record.Status, m_statuses.size() - 1)]);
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
