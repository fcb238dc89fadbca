#pragma once
// The line of a multi-day report file (padded, CSV or tabbed; RealTime with
// its date, padded to 18) made straight from an audit record: the twelve
// columns the record's report row shows (rowColumnViews), each written into
// the line as it is made, with no string in between. Times are local times
// of the record's day, its bias looked up as dayBiasOf gives it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/report/ReportColumns.h"

namespace tvx {

class RecordLineFormatter final {
public:
    // code: rfcPadded, rfcCSV or rfcTabbed.
    RecordLineFormatter(int code, bool hideXsRecID);

    // Room a line needs past out, with its line end, besides the length of
    // a decoded switcher message (see put).
    static constexpr std::size_t kLineRoom = 1024;

    // Writes the line of record (its duplicate-time offset dupOffsetMs) and
    // its line end at out, which has at least kLineRoom bytes of room, and
    // returns the end. A line that could need more (a decoded switcher text
    // longer than half of it) is made in line instead and the call returns
    // null, writing nothing.
    char* put(char* out, const AuditRecord& record, uint32_t dupOffsetMs, const DayBias& bias);
    // The line of record, as put writes it, appended to line; for any record.
    void append(std::string& line, const AuditRecord& record, uint32_t dupOffsetMs, const DayBias& bias);

private:
    template <int Code>
    char* putLine(char* out, const AuditRecord& record, uint32_t dupOffsetMs, const DayBias& bias);
    // The text "mm-dd-yy" of a day (days since 30 Dec 1899), kept for the
    // next row, which is mostly of the same day.
    const char* dateText(int64_t day);

    int m_code;
    bool m_hideXsRecID;
    // The Action and Status texts of the codes up to the first past the
    // unknown code, which any higher code reads as.
    struct CodeText {
        char Text[32] = {}; // the code tables' texts are far shorter
        std::size_t Size = 0;
    };
    // Seq and Channel: the numbers 1 to 255 (0 is empty), and the Channel of
    // a record without one.
    struct SmallNumber {
        char Text[4] = {};
        uint8_t Size = 0;
    };
    std::array<SmallNumber, 256> m_numbers;
    SmallNumber m_noChannel;
    std::array<CodeText, kUnknownTransactionType + 2> m_actions;
    std::array<CodeText, kUnknownStatus + 2> m_statuses;
    int64_t m_day = -1;
    char m_date[8] = {};
    ColumnTexts m_scratch;
    ColumnViews m_views;
};

} // namespace tvx
