#include "core/report/ReportRows.h"

#include <array>
#include <cmath>

#include "core/engine/SwitcherDecoder.h"

namespace tvx {

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr std::string_view kNoChannel = "----";
constexpr std::size_t kDcsDescMax = 40;

// The code tables as views: built once from the engine's conversions, so the
// names live in one place. The last entry is the text of any higher code.
template <int Last, std::string (*ToStr)(int)>
std::string_view CodeView(unsigned code)
{
    static const std::array<std::string, Last + 2> names = [] {
        std::array<std::string, Last + 2> t;
        for (int c = 0; c <= Last + 1; ++c)
            t[static_cast<std::size_t>(c)] = ToStr(c);
        return t;
    }();
    return names[code <= static_cast<unsigned>(Last) ? code : static_cast<unsigned>(Last + 1)];
}

std::string_view TxnTypeView(unsigned code) { return CodeView<kUnknownTxnType, &TxnTypeToStr>(code); }
std::string_view StatusView(unsigned code) { return CodeView<kUnknownStatus, &StatusToStr>(code); }

void AppendTwoDigits(std::string& out, int v)
{
    if (v < 0)
        v = 0;
    out += static_cast<char>('0' + (v / 10) % 10);
    out += static_cast<char>('0' + v % 10);
}

std::string_view Decimal(unsigned value, std::string& scratch)
{
    scratch = std::to_string(value);
    return scratch;
}

bool IsSwitcherType(unsigned type) { return type == ttPcToSw || type == ttSwToPc; }

// The field tables. RealTime differs between the kinds, and the multi-day
// report prints Agency and Channel narrower.
constexpr TReportFieldInfo kSingleDayFields[] = {
    {rfRealTime, "RealTime", "Real Time", TFieldType::DateTime, kTimeFormat, 60, 800, TFieldAlign::Left,
     "Actual execution time of item"},
    {rfLogTime, "LogTime", "Log Time", TFieldType::DateTime, kTimeFormat, 60, 730, TFieldAlign::Left,
     "Logged time of item"},
    {rfAction, "Action", "Action", TFieldType::Text, {}, 70, 800, TFieldAlign::Left, "Transaction types"},
    {rfFunction, "Function", "Function", TFieldType::Text, {}, 100, kComponentDefaultWidth, TFieldAlign::Left,
     "Automation function name"},
    {rfSeq, "Seq", "Seq", TFieldType::Text, {}, 30, 400, TFieldAlign::Left, "Multi-cut cart sequence number"},
    {rfCartNo, "CartNo", "CartNo", TFieldType::Text, {}, 60, 1000, TFieldAlign::Left, "Cart number of item"},
    {rfDesc, "Desc", "Description", TFieldType::Text, {}, 200, 2500, TFieldAlign::Left, "Description of item"},
    {rfLength, "Length", "Length", TFieldType::Text, {}, 60, 750, TFieldAlign::Left, "Audio length for item"},
    {rfAgency, "Agency", "Agency", TFieldType::Text, {}, 120, 2500, TFieldAlign::Left,
     "Additional information about item"},
    {rfCustNo, "CustNo", "CustNo", TFieldType::Text, {}, 55, 900, TFieldAlign::Left, "Customer number"},
    {rfChannel, "Channel", "Ch", TFieldType::Text, {}, 30, 400, TFieldAlign::Left, "Audio playbck channel"},
    {rfStatus, "Status", "Status", TFieldType::Text, {}, 100, kComponentDefaultWidth, TFieldAlign::Center,
     "Status code for item"},
    {rfHourField, "HourField", "Hour", TFieldType::Integer, {}, kComponentDefaultWidth, 0, TFieldAlign::Left,
     "Hour of day - used for grouping"},
};
static_assert(std::size(kSingleDayFields) == kReportFieldCount);

constexpr TReportFieldInfo kDateFieldInfo = {
    rfDateField, "DateField", "Date", TFieldType::DateTime, kDateFieldFormat, kComponentDefaultWidth, 0,
    TFieldAlign::Left, "Audit date field - used for grouping"};

constexpr std::array<TReportFieldInfo, kMultiDayReportFieldCount> MakeMultiDayFields()
{
    std::array<TReportFieldInfo, kMultiDayReportFieldCount> fields{};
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
constexpr std::array<TReportFieldInfo, kMultiDayReportFieldCount> kMultiDayFields = MakeMultiDayFields();

} // namespace

bool RecordPassesFilter(const TAuditRecord& record, const TReportFilter& filter)
{
    const unsigned type = record.TxnType;
    const unsigned status = record.Status;
    const unsigned ch = record.Ch;
    if (type <= static_cast<unsigned>(kLastKnownTxnType) ? !filter.TxnTypes.Contains(type) : !filter.ShowUnknown)
        return false;
    if (status <= static_cast<unsigned>(kLastKnownStatus) ? !filter.StatusTypes.Contains(status)
                                                          : !filter.ShowUnknown)
        return false;
    if ((type == ttPlayCart || type == ttRmtPlay) && (ch > 15 || !filter.Channels.Contains(ch)))
        return false;
    return true;
}

void AppendDayRows(const TReportDay& day, uint16_t dayIndex, const TReportFilter& filter,
                   std::vector<TReportRow>& rows)
{
    uint32_t offset = 0;
    int32_t previous = 0;
    const std::size_t count = day.Records.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TAuditRecord& record = day.Records[i];
        if (!RecordPassesFilter(record, filter))
            continue;
        const int32_t realTime = record.RealTime;
        const int32_t logTime = record.LogTime;
        offset = realTime == previous ? offset + 1 : 0;
        previous = realTime;

        TReportRow row;
        row.RealTime = UnixToLocal(realTime, GetBiasAt(realTime, day.Dst)) + offset / kMsPerDay;
        row.Hour = static_cast<uint8_t>(DecodeDateTime(row.RealTime).Hour);
        if (logTime != 0)
            row.LogTime = UnixToLocal(logTime, GetBiasAt(logTime, day.Dst));
        row.Record = static_cast<uint32_t>(i);
        row.DupOffsetMs = offset;
        row.Day = dayIndex;
        rows.push_back(row);
    }
}

void AppendRowTime(std::string& out, TDateTime value, TTimePattern pattern)
{
    if (!(value >= 1.0))
        return;
    const TDateTimeParts p = DecodeDateTime(value);
    if (pattern != TTimePattern::Time) {
        AppendTwoDigits(out, p.Month);
        out += '-';
        AppendTwoDigits(out, p.Day);
        out += '-';
        AppendTwoDigits(out, p.Year % 100);
        if (pattern == TTimePattern::Date)
            return;
        out += ' ';
    }
    AppendTwoDigits(out, p.Hour);
    out += ':';
    AppendTwoDigits(out, p.Minute);
    out += ':';
    AppendTwoDigits(out, p.Second);
}

std::string FormatRowTime(TDateTime value, TTimePattern pattern)
{
    std::string out;
    AppendRowTime(out, value, pattern);
    return out;
}

int64_t RowRealMoment(const TReportRow& row, const TAuditRecord& record)
{
    const int32_t realTime = record.RealTime;
    return int64_t{realTime} * 1000 + row.DupOffsetMs;
}

TDateTime RowDate(const TReportRow& row) { return row.RealTime >= 1.0 ? std::floor(row.RealTime) : 0.0; }

std::string_view RowFieldView(const TReportRow& row, const TAuditRecord& record, TReportField field,
                              bool hideXsRecID, TTimePattern realTimePattern, std::string& scratch)
{
    const unsigned type = record.TxnType;
    switch (field) {
    case rfRealTime:
        scratch.clear();
        AppendRowTime(scratch, row.RealTime, realTimePattern);
        return scratch;
    case rfLogTime:
        scratch.clear();
        AppendRowTime(scratch, row.LogTime, TTimePattern::Time);
        return scratch;
    case rfAction:
        return TxnTypeView(type);
    case rfFunction:
        if (type == ttCfgChngd)
            return RecordFieldView(record.CartNo);
        if ((type == ttPlayCart || type == ttLogChngd) && hideXsRecID)
            return {};
        return RecordFieldView(record.WindowName);
    case rfSeq: {
        const unsigned seq = record.Seq;
        return seq != 0 ? Decimal(seq, scratch) : std::string_view{};
    }
    case rfCartNo:
        if (type == ttCfgChngd || type == ttDCSBegin)
            return {};
        return RecordFieldView(record.CartNo);
    case rfDesc:
        if (IsSwitcherType(type)) {
            scratch = DecodeSwMsg(RecordFieldView(record.SwMsg));
            return scratch;
        }
        if (type == ttDCSBegin) {
            // The DCS begin text: cart, customer and description run together.
            scratch.assign(RecordFieldView(record.CartNo));
            scratch.append(RecordFieldView(record.CustNo));
            scratch.append(RecordFieldView(record.Description));
            if (scratch.size() > kDcsDescMax)
                scratch.resize(kDcsDescMax);
            return scratch;
        }
        return RecordFieldView(record.Description);
    case rfLength: {
        const int32_t length = record.Length;
        scratch = LengthToStr(length);
        return scratch;
    }
    case rfAgency:
        return IsSwitcherType(type) ? RecordFieldView(record.SwMsg) : RecordFieldView(record.AgencyTape);
    case rfCustNo: {
        if (type == ttDCSBegin)
            return {};
        const std::string_view custNo = RecordFieldView(record.CustNo);
        return custNo == "0" ? std::string_view{} : custNo;
    }
    case rfChannel: {
        const unsigned ch = record.Ch;
        return ch > 0 ? Decimal(ch, scratch) : kNoChannel;
    }
    case rfStatus:
        return StatusView(record.Status);
    case rfHourField:
        return Decimal(row.Hour, scratch);
    case rfDateField:
        scratch.clear();
        AppendRowTime(scratch, RowDate(row), TTimePattern::Date);
        return scratch;
    case rfCalcFirst: // calculated fields are the report model's
        break;
    }
    return {};
}

std::span<const TReportFieldInfo> ReportFieldInfos(TReportKind kind)
{
    if (kind == TReportKind::MultiDay)
        return kMultiDayFields;
    return kSingleDayFields;
}

const TReportFieldInfo& ReportFieldInfo(TReportField field, TReportKind kind)
{
    if (field == rfDateField)
        return kDateFieldInfo;
    const int i = field >= 0 && field < kReportFieldCount ? field : rfRealTime;
    return ReportFieldInfos(kind)[static_cast<std::size_t>(i)];
}

} // namespace tvx
