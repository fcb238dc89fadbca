#pragma once
// The columns of a report row and the way report writers read rows: the
// twelve written columns in display order, as the report shows them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/util/DateTime.h"

namespace tvx {

// Report row fields; 0 to 11 are the written columns, in this order.
enum ReportField : int {
    rfRealTime = 0, rfLogTime, rfAction, rfFunction, rfSeq, rfCartNo, rfDesc, rfLength, rfAgency,
    rfCustNo, rfChannel, rfStatus,
    rfHourField = 12, // grouping only
    rfDateField = 13, // multi-day reports: the date of RealTime, for grouping by day
    // Calculated fields of user-defined views: rfCalcFirst + the field's index
    // in the report model's calculated field list.
    rfCalcFirst = 100,
};
inline constexpr bool isCalcField(ReportField field) { return field >= rfCalcFirst; }
inline constexpr ReportField calcFieldId(std::size_t index)
{
    return static_cast<ReportField>(rfCalcFirst + static_cast<int>(index));
}
inline constexpr int kReportColumnCount = 12;
using ColumnTexts = std::array<std::string, kReportColumnCount>;
// The same texts as views (into records, code tables or a ColumnTexts used
// as scratch), for writers that copy them once into a line.
using ColumnViews = std::array<std::string_view, kReportColumnCount>;

// Rows in display order, as a writer reads them.
// What follows a RealTime in the second pass of the repeated hour wherever
// people read it (screen, print, copied text): "01:15:00 (2)".
inline constexpr std::string_view kSecondPassMark = " (2)";

class ReportRowSource {
public:
    virtual ~ReportRowSource() = default;
    virtual std::size_t rowCount() const = 0;
    // The twelve column texts of the row at a display position. RealTime and
    // LogTime read "hh:mm:ss" (empty when unset).
    virtual void rowTexts(std::size_t position, ColumnTexts& texts) const = 0;
    // The local date-time of the row's RealTime (for other time patterns and
    // for picking one day's rows).
    virtual DateTime rowRealTime(std::size_t position) const = 0;
    // Whether the row's RealTime is in the second pass of the hour that
    // occurs twice when daylight saving ends. Shown to people (screen, print,
    // copy), never written into report files.
    virtual bool rowInSecondPass(std::size_t) const { return false; }
    // The column texts as views, RealTime with its date ("mm-dd-yy
    // hh:nn:ss") when datedRealTime is set. scratch holds the texts that are
    // computed; the views last until the next call with the same scratch.
    // By default made from rowTexts and rowRealTime.
    virtual void rowViews(std::size_t position, bool datedRealTime, ColumnTexts& scratch, ColumnViews& views) const;
    // Whether two threads may call rowViews at once (each with its own
    // scratch) while nothing changes the rows. Writers of large files then
    // format on two cores.
    virtual bool readableByTwoThreads() const { return false; }
};

} // namespace tvx
