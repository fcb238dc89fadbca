#pragma once
// A multi-day report file written straight from the audit records: each
// day's records pass the report filter and the view's row filter and become
// the file's lines, without report rows, a display order or stored days in
// between. It serves the views whose rows are the records in time order:
// sorted ascending on RealTime, not grouped, with no filter expression of
// their own and no extra filter (--where). The file's bytes, the walk's log
// lines and the result are those writeMultiDayByDays gives for the view.

#include <string>

#include "core/report/MultiDayStream.h"

namespace tvx {

// Whether the model's active view is written straight from the records.
bool viewWrittenFromRecords(const ReportModel& model);

// writeMultiDayByDays for a view viewWrittenFromRecords accepts: model gives
// the report filter, the active view and the cart filter, and holds no day
// afterwards. A day holding rows earlier than rows already written ends the
// attempt as there (OutOfDayOrder, nothing saved).
StreamedMultiDayReport writeMultiDayFromRecords(AuditEngine& audit, ReportModel& model,
                                                const GeneralDataRecord& station, DateTime firstDay,
                                                DateTime lastDay, const MultiDayCallbacks& callbacks,
                                                const std::string& fileName, int code, bool includeHeader);

} // namespace tvx
