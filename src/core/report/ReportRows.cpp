#include "core/report/ReportRows.h"

#include <array>
#include <cmath>
#include <cstring>

#include "core/engine/SwitcherDecoder.h"

namespace tvx {

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr int64_t kWholeMsPerDay = 86400000;
constexpr int64_t kMsPerHour = 3600000;
// Row times up to the end of 9999 take the quick path of appendRowTime;
// anything later is decoded in full.
constexpr double kLastRowDay = 2958466.0;
constexpr std::string_view kNoChannel = "----";
constexpr std::size_t kDcsDescMax = 40;

// The code tables as views: built once from the engine's conversions, so the
// names live in one place. The last entry is the text of any higher code.
template <int Last, std::string (*ToStr)(int)>
std::string_view codeView(unsigned code)
{
    static const std::array<std::string, Last + 2> names = [] {
        std::array<std::string, Last + 2> t;
        for (int c = 0; c <= Last + 1; ++c)
            t[static_cast<std::size_t>(c)] = ToStr(c);
        return t;
    }();
    return names[code <= static_cast<unsigned>(Last) ? code : static_cast<unsigned>(Last + 1)];
}


// Two digits of v (0 to 99; below 0 reads 00) into text.
void putTwoDigits(char* text, int v)
{
    if (v < 0)
        v = 0;
    text[0] = static_cast<char>('0' + (v / 10) % 10);
    text[1] = static_cast<char>('0' + v % 10);
}

std::string_view decimal(unsigned value, std::string& scratch)
{
    char text[12];
    char* end = text + sizeof text;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    scratch.assign(p, static_cast<std::size_t>(end - p));
    return scratch;
}

// A row's RealTime: the record's local time plus the duplicate offset.
DateTime rowRealTimeOf(int32_t realTime, int32_t bias, uint32_t dupOffsetMs)
{
    return unixToLocal(realTime, bias) + dupOffsetMs / kMsPerDay;
}

bool isSwitcherType(unsigned type) { return type == ttPcToSwitcher || type == ttSwitcherToPc; }


// The field tables. RealTime differs between the kinds, and the multi-day
// report prints Agency and Channel narrower.
constexpr ReportFieldInfo kSingleDayFields[] = {
    {rfRealTime, "RealTime", "Real Time", FieldType::DateTime, kTimeFormat, 60, 800, FieldAlign::Left,
     "Actual execution time of item"},
    {rfLogTime, "LogTime", "Log Time", FieldType::DateTime, kTimeFormat, 60, 730, FieldAlign::Left,
     "Logged time of item"},
    {rfAction, "Action", "Action", FieldType::Text, {}, 70, 800, FieldAlign::Left, "Transaction types"},
    {rfFunction, "Function", "Function", FieldType::Text, {}, 100, kComponentDefaultWidth, FieldAlign::Left,
     "Automation function name"},
    {rfSeq, "Seq", "Seq", FieldType::Text, {}, 30, 400, FieldAlign::Left, "Multi-cut cart sequence number"},
    {rfCartNo, "CartNo", "CartNo", FieldType::Text, {}, 60, 1000, FieldAlign::Left, "Cart number of item"},
    {rfDesc, "Desc", "Description", FieldType::Text, {}, 200, 2500, FieldAlign::Left, "Description of item"},
    {rfLength, "Length", "Length", FieldType::Text, {}, 60, 750, FieldAlign::Left, "Audio length for item"},
    {rfAgency, "Agency", "Agency", FieldType::Text, {}, 120, 2500, FieldAlign::Left,
     "Additional information about item"},
    {rfCustNo, "CustNo", "CustNo", FieldType::Text, {}, 55, 900, FieldAlign::Left, "Customer number"},
    {rfChannel, "Channel", "Ch", FieldType::Text, {}, 30, 400, FieldAlign::Left, "Audio playbck channel"},
    {rfStatus, "Status", "Status", FieldType::Text, {}, 100, kComponentDefaultWidth, FieldAlign::Center,
     "Status code for item"},
    {rfHourField, "HourField", "Hour", FieldType::Integer, {}, kComponentDefaultWidth, 0, FieldAlign::Left,
     "Hour of day - used for grouping"},
};
static_assert(std::size(kSingleDayFields) == kReportFieldCount);

constexpr ReportFieldInfo kDateFieldInfo = {
    rfDateField, "DateField", "Date", FieldType::DateTime, kDateFieldFormat, kComponentDefaultWidth, 0,
    FieldAlign::Left, "Audit date field - used for grouping"};

constexpr std::array<ReportFieldInfo, kMultiDayReportFieldCount> makeMultiDayFields()
{
    std::array<ReportFieldInfo, kMultiDayReportFieldCount> fields{};
    for (int i = 0; i < kReportFieldCount; ++i)
        fields[static_cast<std::size_t>(i)] = kSingleDayFields[i];
    fields[rfRealTime].Format = kDatedTimeFormat;
    fields[rfRealTime].ScreenWidth = 110;
    fields[rfRealTime].PrintWidth = 1600;
    fields[rfAgency].PrintWidth = 2000;
    fields[rfChannel].PrintWidth = 350;
    fields[rfDateField] = kDateFieldInfo;
    return fields;
}
constexpr std::array<ReportFieldInfo, kMultiDayReportFieldCount> kMultiDayFields = makeMultiDayFields();

} // namespace

std::string_view transactionTypeView(unsigned code) { return codeView<kUnknownTransactionType, &transactionTypeToStr>(code); }
std::string_view statusView(unsigned code) { return codeView<kUnknownStatus, &statusToStr>(code); }

const std::string& decodedSwitcherText(std::string_view message)
{
    struct Entry {
        std::string Message;
        std::string Text;
        bool Used = false;
    };
    constexpr std::size_t kEntries = 64;
    thread_local std::array<Entry, kEntries> table;
    std::size_t hash = message.size();
    for (const char c : message)
        hash = hash * 31 + static_cast<unsigned char>(c);
    Entry& entry = table[hash % kEntries];
    if (!entry.Used || entry.Message != message) {
        entry.Used = false; // until both texts are in place
        entry.Text = decodeSwitcherMessage(message);
        entry.Message.assign(message);
        entry.Used = true;
    }
    return entry.Text;
}

template <class Record>
bool recordPassesFilter(const Record& record, const ReportFilter& filter)
{
    const unsigned type = record.TransactionType;
    const unsigned status = record.Status;
    const unsigned ch = record.Ch;
    if (type <= static_cast<unsigned>(kLastKnownTransactionType) ? !filter.TransactionTypes.contains(type) : !filter.ShowUnknown)
        return false;
    if (status <= static_cast<unsigned>(kLastKnownStatus) ? !filter.StatusTypes.contains(status)
                                                          : !filter.ShowUnknown)
        return false;
    if ((type == ttPlayCart || type == ttRmtPlay) && (ch > 15 || !filter.Channels.contains(ch)))
        return false;
    return true;
}

bool inRepeatedHourSecondPass(int64_t unixSecs, const DstState& state)
{
    if (state.State != DstState::StandardResumes || !state.ObserveDST || state.DaylightBias >= 0 ||
        state.StandardStart <= 0)
        return false;
    const int32_t bias = getBiasAt(unixSecs, state);
    if (bias != state.Bias)
        return false; // still daylight time: the first pass
    // StandardStart is the moment in local daylight time; in standard time
    // the same local clock readings recur for the length of the shift.
    const int64_t local = unixSecs - int64_t(bias) * 60;
    const int64_t end = dateTimeToUnixSecs(state.StandardStart);
    const int64_t start = end + int64_t(state.DaylightBias) * 60;
    return local >= start && local < end;
}

void appendDayRows(const ReportDay& day, uint16_t dayIndex, const ReportFilter& filter,
                   std::vector<ReportRow>& rows)
{
    appendDayRowsFrom(day, dayIndex, filter, 0, rows);
}

void appendDayRowsFrom(const ReportDay& day, uint16_t dayIndex, const ReportFilter& filter, std::size_t firstRecord,
                       std::vector<ReportRow>& rows)
{
    uint32_t offset = 0;
    int32_t previous = 0;
    if (firstRecord > 0 && !rows.empty() && rows.back().Day == dayIndex) {
        offset = rows.back().DupOffsetMs;
        previous = day.Records[rows.back().Record].RealTime;
    }
    const std::size_t count = day.Records.size();
    for (std::size_t i = firstRecord; i < count; ++i) {
        const StoredAuditRecord& record = day.Records[i];
        if (!recordPassesFilter(record, filter))
            continue;
        const int32_t realTime = record.RealTime;
        offset = realTime == previous ? offset + 1 : 0;
        previous = realTime;
        rows.push_back(makeReportRow(record, static_cast<uint32_t>(i), offset, dayIndex, day.Dst));
    }
}

RowTimes rowTimesOf(int32_t realTime, int32_t logTime, uint32_t dupOffsetMs, const DayBias& bias)
{
    RowTimes times;
    times.RealTime = rowRealTimeOf(realTime, bias.at(realTime), dupOffsetMs);
    if (logTime != 0)
        times.LogTime = unixToLocal(logTime, bias.at(logTime));
    return times;
}

template <class Record>
ReportRow makeReportRow(const Record& record, uint32_t index, uint32_t dupOffsetMs, uint16_t dayIndex,
                        const DstState& dst)
{
    const int32_t realTime = record.RealTime;
    const int32_t logTime = record.LogTime;
    const int32_t bias = getBiasAt(realTime, dst);
    ReportRow row;
    row.RealTime = rowRealTimeOf(realTime, bias, dupOffsetMs);
    // The hour of RealTime from the whole milliseconds it stands for, as
    // decodeDateTime would read it, without the date arithmetic.
    const int64_t localSecs = realTime == 0 ? 0 : int64_t{realTime} - int64_t{bias} * 60;
    const int64_t ms = localSecs * 1000 + dupOffsetMs;
    const int64_t msOfDay = ((ms % kWholeMsPerDay) + kWholeMsPerDay) % kWholeMsPerDay;
    row.Hour = static_cast<uint8_t>(msOfDay / kMsPerHour);
    if (logTime != 0)
        row.LogTime = unixToLocal(logTime, getBiasAt(logTime, dst));
    row.Record = index;
    row.DupOffsetMs = dupOffsetMs;
    row.Day = dayIndex;
    row.SecondPass = inRepeatedHourSecondPass(realTime, dst);
    return row;
}

void appendRowTime(std::string& out, DateTime value, TimePattern pattern)
{
    if (!(value >= 1.0))
        return;
    char date[8]; // "mm-dd-yy"
    int hour, minute, second;
    const auto putDate = [](char* text, const DateTimeParts& p) {
        putTwoDigits(text, p.Month);
        text[2] = '-';
        putTwoDigits(text + 3, p.Day);
        text[5] = '-';
        putTwoDigits(text + 6, p.Year % 100);
    };
    if (value < kLastRowDay) {
        // The whole milliseconds as decodeDateTime rounds them (half away
        // from zero: for these positive values, below 2^52 milliseconds,
        // adding a half is exact, so truncating after it is llround); the
        // date's text is kept for the next row, which is mostly of the same day.
        const auto ms = static_cast<int64_t>(value * kMsPerDay + 0.5);
        const int64_t day = ms / kWholeMsPerDay;
        const int64_t secondOfDay = (ms - day * kWholeMsPerDay) / 1000;
        if (pattern != TimePattern::Time) {
            struct DateText {
                int64_t Day = -1;
                char Text[8];
            };
            thread_local DateText kept;
            if (kept.Day != day) {
                putDate(kept.Text, decodeDateTime(static_cast<DateTime>(day)));
                kept.Day = day;
            }
            std::memcpy(date, kept.Text, sizeof date);
        }
        hour = static_cast<int>(secondOfDay / 3600);
        minute = static_cast<int>(secondOfDay / 60 % 60);
        second = static_cast<int>(secondOfDay % 60);
    } else {
        const DateTimeParts p = decodeDateTime(value);
        putDate(date, p);
        hour = p.Hour;
        minute = p.Minute;
        second = p.Second;
    }
    char text[17]; // "mm-dd-yy hh:nn:ss"
    std::size_t n = 0;
    if (pattern != TimePattern::Time) {
        std::memcpy(text, date, sizeof date);
        n = sizeof date;
        if (pattern == TimePattern::Date) {
            out.append(text, n);
            return;
        }
        text[n++] = ' ';
    }
    putTwoDigits(text + n, hour);
    text[n + 2] = ':';
    putTwoDigits(text + n + 3, minute);
    text[n + 5] = ':';
    putTwoDigits(text + n + 6, second);
    out.append(text, n + 8);
}

std::string formatRowTime(DateTime value, TimePattern pattern)
{
    std::string out;
    appendRowTime(out, value, pattern);
    return out;
}

DateTime rowDate(const ReportRow& row) { return row.RealTime >= 1.0 ? std::floor(row.RealTime) : 0.0; }

namespace {

// The text of a field (rowFieldView), inlined where the field is known, so
// a row's twelve columns are made without a switch for each.
template <class Record>
inline __attribute__((always_inline)) std::string_view fieldView(const ReportRow& row, const Record& record,
                                                                 ReportField field, bool hideXsRecID,
                                                                 TimePattern realTimePattern, std::string& scratch)
{
    const unsigned type = record.TransactionType;
    switch (field) {
    case rfRealTime:
        scratch.clear();
        appendRowTime(scratch, row.RealTime, realTimePattern);
        return scratch;
    case rfLogTime:
        scratch.clear();
        appendRowTime(scratch, row.LogTime, TimePattern::Time);
        return scratch;
    case rfAction:
        return transactionTypeView(type);
    case rfFunction:
        if (type == ttCfgChngd)
            return recordText(record, AuditText::CartNo);
        if ((type == ttPlayCart || type == ttLogChngd) && hideXsRecID)
            return {};
        return recordText(record, AuditText::WindowName);
    case rfSeq: {
        const unsigned seq = record.Seq;
        return seq != 0 ? decimal(seq, scratch) : std::string_view{};
    }
    case rfCartNo:
        if (type == ttCfgChngd || type == ttDCSBegin)
            return {};
        return recordText(record, AuditText::CartNo);
    case rfDesc:
        if (isSwitcherType(type)) {
            scratch.assign(decodedSwitcherText(recordText(record, AuditText::SwMsg)));
            return scratch;
        }
        if (type == ttDCSBegin) {
            // The DCS begin text: cart, customer and description run together.
            scratch.assign(recordText(record, AuditText::CartNo));
            scratch.append(recordText(record, AuditText::CustNo));
            scratch.append(recordText(record, AuditText::Description));
            if (scratch.size() > kDcsDescMax)
                scratch.resize(kDcsDescMax);
            return scratch;
        }
        return recordText(record, AuditText::Description);
    case rfLength: {
        const int32_t length = record.Length;
        scratch.clear();
        appendLengthText(scratch, length);
        return scratch;
    }
    case rfAgency:
        return isSwitcherType(type) ? recordText(record, AuditText::SwMsg) : recordText(record, AuditText::AgencyTape);
    case rfCustNo: {
        if (type == ttDCSBegin)
            return {};
        const std::string_view custNo = recordText(record, AuditText::CustNo);
        return custNo == "0" ? std::string_view{} : custNo;
    }
    case rfChannel: {
        const unsigned ch = record.Ch;
        return ch > 0 ? decimal(ch, scratch) : kNoChannel;
    }
    case rfStatus:
        return statusView(record.Status);
    case rfHourField:
        return decimal(row.Hour, scratch);
    case rfDateField:
        scratch.clear();
        appendRowTime(scratch, rowDate(row), TimePattern::Date);
        return scratch;
    case rfCalcFirst: // calculated fields are the report model's
        break;
    }
    return {};
}

} // namespace

template <class Record>
std::string_view rowFieldView(const ReportRow& row, const Record& record, ReportField field,
                              bool hideXsRecID, TimePattern realTimePattern, std::string& scratch)
{
    return fieldView(row, record, field, hideXsRecID, realTimePattern, scratch);
}

template <class Record>
void rowColumnViews(const ReportRow& row, const Record& record, bool hideXsRecID, TimePattern realTimePattern,
                    ColumnTexts& scratch, ColumnViews& views)
{
    const auto column = [&](ReportField field, TimePattern pattern) {
        const auto c = static_cast<std::size_t>(field);
        views[c] = fieldView(row, record, field, hideXsRecID, pattern, scratch[c]);
    };
    column(rfRealTime, realTimePattern);
    column(rfLogTime, TimePattern::Time);
    column(rfAction, TimePattern::Time);
    column(rfFunction, TimePattern::Time);
    column(rfSeq, TimePattern::Time);
    column(rfCartNo, TimePattern::Time);
    column(rfDesc, TimePattern::Time);
    column(rfLength, TimePattern::Time);
    column(rfAgency, TimePattern::Time);
    column(rfCustNo, TimePattern::Time);
    column(rfChannel, TimePattern::Time);
    column(rfStatus, TimePattern::Time);
    static_assert(rfStatus == kReportColumnCount - 1);
}

std::string_view recordText(const AuditRecord& record, AuditText field)
{
    switch (field) {
    case AuditText::CartNo: return recordFieldView(record.CartNo);
    case AuditText::CustNo: return recordFieldView(record.CustNo);
    case AuditText::Description: return recordFieldView(record.Description);
    case AuditText::AgencyTape: return recordFieldView(record.AgencyTape);
    case AuditText::SwMsg: return recordFieldView(record.SwMsg);
    case AuditText::WindowName: return recordFieldView(record.WindowName);
    }
    return {};
}

template bool recordPassesFilter(const AuditRecord&, const ReportFilter&);
template bool recordPassesFilter(const StoredAuditRecord&, const ReportFilter&);
template ReportRow makeReportRow(const AuditRecord&, uint32_t, uint32_t, uint16_t, const DstState&);
template ReportRow makeReportRow(const StoredAuditRecord&, uint32_t, uint32_t, uint16_t, const DstState&);
template std::string_view rowFieldView(const ReportRow&, const AuditRecord&, ReportField, bool, TimePattern,
                                       std::string&);
template std::string_view rowFieldView(const ReportRow&, const StoredAuditRecord&, ReportField, bool, TimePattern,
                                       std::string&);
template void rowColumnViews(const ReportRow&, const AuditRecord&, bool, TimePattern, ColumnTexts&, ColumnViews&);
template void rowColumnViews(const ReportRow&, const StoredAuditRecord&, bool, TimePattern, ColumnTexts&,
                             ColumnViews&);

std::span<const ReportFieldInfo> reportFieldInfos(ReportKind kind)
{
    if (kind == ReportKind::MultiDay)
        return kMultiDayFields;
    return kSingleDayFields;
}

const ReportFieldInfo& reportFieldInfo(ReportField field, ReportKind kind)
{
    if (field == rfDateField)
        return kDateFieldInfo;
    const int i = field >= 0 && field < kReportFieldCount ? field : rfRealTime;
    return reportFieldInfos(kind)[static_cast<std::size_t>(i)];
}

} // namespace tvx
