#pragma once
// Ordering of report rows: a row index (row numbers in display order) sorted
// stably on any field and grouped by hour or by day.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/report/ReportRows.h"

namespace tvx {

// The rows with what is needed to read their records.
struct TReportRowAccess {
    const std::vector<TReportRow>& Rows;
    const std::vector<TReportDay>& Days;
    bool HideXsRecID = false;
    TTimePattern RealTimePattern = TTimePattern::Time;

    const TAuditRecord& Record(const TReportRow& row) const { return Days[row.Day].Records[row.Record]; }
};

// A run of rows with one group key (an hour 0 to 23, or a date as whole days).
struct TReportGroup {
    int64_t Key = 0;
    std::size_t First = 0;  // display position of the group's first row
    std::size_t Count = 0;
};

// Sorts order stably on field: RealTime and LogTime on the moment, HourField
// and DateField on their numbers, the text fields on their text without
// regard to the case of a to z. Rows with equal keys keep their order, also
// when descending. Throws only when memory runs out.
void SortRowIndex(std::vector<uint32_t>& order, const TReportRowAccess& access, TReportField field,
                  bool descending);

// Orders the already sorted index by the group key of groupField (HourField or
// DateField), keys ascending, keeping the sort order inside each group, and
// lists the groups.
void GroupRowIndex(std::vector<uint32_t>& order, const TReportRowAccess& access, TReportField groupField,
                   std::vector<TReportGroup>& groups);

// The group key of a row.
int64_t RowGroupKey(const TReportRow& row, TReportField groupField);

} // namespace tvx
