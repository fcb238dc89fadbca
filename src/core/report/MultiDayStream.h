#pragma once
// A multi-day report file written day by day. When the active view shows the
// rows in the order of the days (sorted ascending on RealTime, grouped by day
// or not grouped), a row can be written as soon as no later day can hold a
// row before it, so only a day or two are in memory whatever the range. The
// rows come out exactly as the whole range would order them: records past
// midnight wait for the next day's rows, and a day holding rows earlier than
// rows already written (a clock set back) ends the attempt, so the caller
// writes the whole range at once instead.

#include <cstddef>
#include <string>

#include "core/report/MultiDayReport.h"
#include "core/report/ReportModel.h"

namespace tvx {

// Whether the model's active view orders its rows day after day: sorted
// ascending on RealTime and grouped by nothing, by day or by RealTime.
bool viewOrdersRowsByDay(const ReportModel& model);

struct StreamedMultiDayReport {
    MultiDayResult Walk;
    bool Ok = false;            // the file was written, or there was no row to write (none then)
    bool OutOfDayOrder = false; // a day held rows earlier than rows written: nothing was saved
    std::size_t RowsWritten = 0;
    std::string Message;        // why it failed; the no-data text when no row was written
};

class MultiDayReportFile;

// Ends a streamed report after its walk: counts the rows written, then
// abandons the file with the writer's message (stopped, or a zone without
// rules), or reports there was nothing to save, or commits the file and logs
// it.
void endStreamedMultiDay(StreamedMultiDayReport& report, MultiDayReportFile& file, bool stopped,
                         const std::string& writerMessage, const std::string& window, const std::string& stationName,
                         DateTime firstDay, DateTime lastDay, const std::string& fileName);

// Walks the days into model (a multi-day model with its filter, views and
// active view set, no day loaded) and writes the active view's rows to
// fileName as format code 3, 4 or 5, keeping in model only the days not yet
// written in full. The walk logs as generateMultiDay does; model is left
// with the last days (or none). Check viewOrdersRowsByDay first.
StreamedMultiDayReport writeMultiDayByDays(AuditEngine& audit, ReportModel& model, const GeneralDataRecord& station,
                                           DateTime firstDay, DateTime lastDay, const MultiDayCallbacks& callbacks,
                                           const std::string& fileName, int code, bool includeHeader);

} // namespace tvx
