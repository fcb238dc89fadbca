#pragma once
// Report rows: one compact row per record that passes the report filter. A
// row keeps its times as numbers and refers to its record by (day, index);
// every text is computed from the record when it is asked for, so a year of a
// busy station fits in memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/AuditRecord.h"
#include "core/engine/AuditRecordStore.h"
#include "core/engine/LocalTime.h"
#include "core/report/ReportColumns.h"
#include "core/util/DateTime.h"

namespace tvx {

// A single-day report or a multi-day report (which adds DateField and shows
// the date in RealTime).
enum class ReportKind : uint8_t { SingleDay, MultiDay };

inline constexpr int kReportFieldCount = 13;          // RealTime to HourField
inline constexpr int kMultiDayReportFieldCount = 14;  // plus DateField

// One loaded day: its records in file order and the daylight-saving state
// their times are converted with.
struct ReportDay {
    AuditRecordStore Records;
    DstState Dst;
};

struct ReportRow {
    DateTime RealTime = 0;    // local date-time plus the duplicate offset
    DateTime LogTime = 0;     // local date-time; 0 when the record has none
    uint32_t Record = 0;       // index in the day's records
    uint32_t DupOffsetMs = 0;  // the duplicate-time offset in milliseconds
    uint16_t Day = 0;          // index of the loaded day
    uint8_t Hour = 0;          // HourField
    // The row's RealTime falls in the second pass of the hour that occurs
    // twice on the day daylight saving ends (same local times, standard time).
    bool SecondPass = false;
};

// Whether a moment falls in the second pass of the repeated hour of a day
// whose daylight saving ends (local standard time before the moment the
// clocks went back to, within the shift).
bool inRepeatedHourSecondPass(int64_t unixSecs, const DstState& state);

// Which records become rows, and the one switch that changes a row's text.
struct ReportFilter {
    TransactionTypeSet TransactionTypes = allTransactionTypes();
    StatusSet StatusTypes = allStatusTypes();
    ChannelSet Channels = allChannels();
    bool ShowUnknown = false;   // "Show Unknown Txn && Status Types"
    bool HideXsRecID = false;   // "Hide XStudio RecID"
};

// The functions below take a record in either form: as the reader gives it
// (AuditRecord) or as a report day stores it (StoredAuditRecord).

// The transaction-type, status and channel tests.
template <class Record>
bool recordPassesFilter(const Record& record, const ReportFilter& filter);

// Appends the rows of one day's records in file order. The duplicate-time
// rule starts afresh with each call. Throws only when memory runs out.
void appendDayRows(const ReportDay& day, uint16_t dayIndex, const ReportFilter& filter,
                   std::vector<ReportRow>& rows);
// The same for the day's records from firstRecord on, records added to a day
// whose rows end rows: the duplicate-time rule goes on from the last row of
// the day, so the rows are those a build of the whole day makes.
void appendDayRowsFrom(const ReportDay& day, uint16_t dayIndex, const ReportFilter& filter, std::size_t firstRecord,
                       std::vector<ReportRow>& rows);
// The row of one record: index is its place in the day's records and
// dupOffsetMs the count of rows before it, in a run of rows of the same
// second, that passed the filter.
template <class Record>
ReportRow makeReportRow(const Record& record, uint32_t index, uint32_t dupOffsetMs, uint16_t dayIndex,
                        const DstState& dst);
// The two times of a record's row as the written columns show them
// (RealTime with the duplicate offset, LogTime), the day's bias looked up as
// dayBiasOf gives it: the RealTime and LogTime makeReportRow makes, without
// the rest of the row, which no report file shows.
struct RowTimes {
    DateTime RealTime = 0;
    DateTime LogTime = 0;
};
RowTimes rowTimesOf(int32_t realTime, int32_t logTime, uint32_t dupOffsetMs, const DayBias& bias);

// How a date-time field reads.
enum class TimePattern : uint8_t {
    Time,      // "hh:mm:ss"
    DateTime,  // "mm-dd-yy hh:nn:ss"
    Date,      // "mm-dd-yy" (DateField)
};
inline constexpr std::string_view kTimeFormat = "hh:mm:ss";
inline constexpr std::string_view kDayGroupTimeFormat = "hh:nn:ss";
inline constexpr std::string_view kDatedTimeFormat = "mm-dd-yy hh:nn:ss";
inline constexpr std::string_view kDateFieldFormat = "mm-dd-yy";

// The text of a date-time value; empty below 1.0.
std::string formatRowTime(DateTime value, TimePattern pattern);
// The same, written into a caller's buffer.
void appendRowTime(std::string& out, DateTime value, TimePattern pattern);

// The moment a row's RealTime stands for, in milliseconds: the record's Unix
// seconds times 1000 plus the duplicate offset. Sorting on it keeps the hour
// repeated when daylight saving ends in time order.
template <class Record>
int64_t rowRealMoment(const ReportRow& row, const Record& record)
{
    const int32_t realTime = record.RealTime;
    return int64_t{realTime} * 1000 + row.DupOffsetMs;
}
// The date of a row's RealTime (time of day 0).
DateTime rowDate(const ReportRow& row);

// The text of any field of a row, as the report shows it. The returned view
// points into the record, into a static code table, or into scratch (which is
// overwritten); it stays valid while those do.
template <class Record>
std::string_view rowFieldView(const ReportRow& row, const Record& record, ReportField field,
                              bool hideXsRecID, TimePattern realTimePattern, std::string& scratch);

// The twelve written columns of a row at once (RealTime in realTimePattern,
// LogTime "hh:mm:ss"), as rowFieldView gives each; scratch holds the texts
// that are computed, one string per column.
template <class Record>
void rowColumnViews(const ReportRow& row, const Record& record, bool hideXsRecID, TimePattern realTimePattern,
                    ColumnTexts& scratch, ColumnViews& views);

// The Action and Status texts of a code (the unknown text for any code past
// the last known one); views into a table that lasts.
std::string_view transactionTypeView(unsigned code);
std::string_view statusView(unsigned code);
// The Desc text of a switcher message, from the thread's own table of those
// decoded last: a day repeats a handful of commands, so most rows find their
// text there instead of decoding it again. The text stays valid until the
// thread's next call.
const std::string& decodedSwitcherText(std::string_view message);

// The text of a character field of a record, up to its first NUL; no copy.
template <std::size_t N>
std::string_view recordFieldView(const char (&field)[N])
{
    const void* nul = std::memchr(field, '\0', N);
    return std::string_view(field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N);
}

// A character field's text in either form of record.
std::string_view recordText(const AuditRecord& record, AuditText field);
inline std::string_view recordText(const StoredAuditRecord& record, AuditText field) { return record.text(field); }

// Field definitions: what the report view shows for each field.
enum class FieldType : uint8_t { DateTime, Text, Integer };
enum class FieldAlign : uint8_t { Left, Center };
inline constexpr int kComponentDefaultWidth = -1;

struct ReportFieldInfo {
    ReportField Field;
    std::string_view Name;     // "RealTime"
    std::string_view Caption;  // "Real Time"
    FieldType Type;
    std::string_view Format;   // date-time fields only
    int ScreenWidth;           // pixels; kComponentDefaultWidth when the view decides
    int PrintWidth;            // twips; kComponentDefaultWidth when the view decides
    FieldAlign Align;
    std::string_view Hint;
};

// The fields of a report kind, in column order (13 or 14 of them).
std::span<const ReportFieldInfo> reportFieldInfos(ReportKind kind);
// One field's definition; the single-day RealTime when kind lacks the field.
const ReportFieldInfo& reportFieldInfo(ReportField field, ReportKind kind);

} // namespace tvx
