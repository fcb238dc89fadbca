#pragma once
// Ordering of report rows: a row index (row numbers in display order) sorted
// stably on any field and grouped by hour or by day.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/report/ReportRows.h"
#include "core/report/ViewExpression.h"

namespace tvx {

// The rows with what is needed to read their records.
struct ReportRowAccess {
    const std::vector<ReportRow>& Rows;
    const std::vector<ReportDay>& Days;
    bool HideXsRecID = false;
    TimePattern RealTimePattern = TimePattern::Time;

    const StoredAuditRecord& record(const ReportRow& row) const { return Days[row.Day].Records[row.Record]; }
};

// A run of rows with one group key: an hour 0 to 23, a date as whole days, a
// moment in milliseconds (RealTime, LogTime), or the group's number for the
// text fields and calculated fields, whose key is their Text.
struct ReportGroup {
    int64_t Key = 0;
    std::size_t First = 0;  // display position of the group's first row
    std::size_t Count = 0;
    std::string Text;       // the group's value as the report shows it
};

// Sorts order stably on field: RealTime and LogTime on the moment, HourField
// and DateField on their numbers, the text fields on their text without
// regard to the case of a to z. Rows with equal keys keep their order, also
// when descending. Throws only when memory runs out.
void sortRowIndex(std::vector<uint32_t>& order, const ReportRowAccess& access, ReportField field,
                  bool descending);

// Merges fresh, rows sorted by sortRowIndex on the same field, into order,
// sorted so already: each fresh row goes after the rows of equal key, as a
// stable sort of all of them does when the fresh rows come later in the rows.
// True when every fresh row went after the rows of order, which kept their
// places. Throws only when memory runs out.
bool mergeRowIndex(std::vector<uint32_t>& order, const std::vector<uint32_t>& fresh, const ReportRowAccess& access,
                   ReportField field, bool descending);

// Orders the already sorted index by the group key of groupField, keys
// ascending (texts without regard to case), keeping the sort order inside each
// group, and lists the groups. HourField and DateField group by their number,
// RealTime and LogTime by their moment, the text fields by their exact text.
void groupRowIndex(std::vector<uint32_t>& order, const ReportRowAccess& access, ReportField groupField,
                   std::vector<ReportGroup>& groups);

// The group key of a row for HourField and DateField.
int64_t rowGroupKey(const ReportRow& row, ReportField groupField);

// Sorting and grouping on values computed per row (calculated fields):
// values[i] belongs to order[i]. Both orders are stable.
void sortRowIndexByValues(std::vector<uint32_t>& order, std::vector<ExprValue> values, bool descending);
void groupRowIndexByValues(std::vector<uint32_t>& order, std::vector<ExprValue> values,
                           std::vector<ReportGroup>& groups);

} // namespace tvx
