#include "core/report/MultiDayStream.h"

#include <exception>
#include <optional>
#include <tuple>
#include <vector>

#include "core/report/ReportFileSave.h"
#include "core/report/ReportOrder.h"
#include "core/settings/Stations.h"

namespace tvx {

namespace {

// Where a row stands in the order of the whole range: its group, its moment,
// then the order the rows were read in (day of the range, record of the day),
// which keeps equal moments in file order as the stable sort does.
struct RowPlace {
    int64_t Group = 0;
    int64_t Moment = 0;
    std::size_t Day = 0;
    uint32_t Record = 0;

    friend bool operator<(const RowPlace& a, const RowPlace& b)
    {
        return std::tie(a.Group, a.Moment, a.Day, a.Record) < std::tie(b.Group, b.Moment, b.Day, b.Record);
    }
};

class DayByDayWriter {
public:
    DayByDayWriter(ReportModel& model, const std::string& fileName, int code, bool includeHeader)
        : m_model(model), m_source(model), m_file(fileName, code, includeHeader),
          m_group(model.activeView().GroupField)
    {
    }

    // Adds a day and writes the rows no later day can come before. False
    // when the walk must stop (a write failed, an expression failed, or the
    // day broke the order of the days).
    bool addDay(AuditRecordArray&& records, const DstState& state, bool first)
    {
        m_model.loadReport(std::move(records), !first, state);
        const std::vector<uint32_t>& order = m_model.displayOrder();
        if (!m_model.expressionError().empty())
            return fail(m_model.expressionError());
        const std::size_t newest = m_model.dayCount() - 1;
        places(order);
        std::optional<RowPlace> newestFirst;
        for (std::size_t p = 0; p < order.size(); ++p)
            if (m_model.row(order[p]).Day == newest && (!newestFirst || m_places[p] < *newestFirst))
                newestFirst = m_places[p];
        if (!newestFirst) { // the day shows nothing: no later row is known yet
            dropWrittenDays(order);
            return true;
        }
        if (m_written && *newestFirst < m_lastWritten) {
            m_outOfOrder = true;
            return false;
        }
        if (!writeBefore(order, &*newestFirst))
            return false;
        dropWrittenDays(order);
        return true;
    }

    // Writes every row not yet written.
    bool finish()
    {
        const std::vector<uint32_t>& order = m_model.displayOrder();
        if (!m_model.expressionError().empty())
            return fail(m_model.expressionError());
        places(order);
        return writeBefore(order, nullptr);
    }

    bool outOfOrder() const { return m_outOfOrder; }
    const std::string& message() const { return m_message; }
    MultiDayReportFile& file() { return m_file; }

private:
    bool fail(const std::string& message)
    {
        m_message = message;
        return false;
    }

    void places(const std::vector<uint32_t>& order)
    {
        m_places.resize(order.size());
        for (std::size_t p = 0; p < order.size(); ++p) {
            const uint32_t r = order[p];
            const ReportRow& row = m_model.row(r);
            RowPlace& place = m_places[p];
            place.Moment = m_model.realMoment(r);
            place.Group = !m_group ? 0 : *m_group == rfDateField ? rowGroupKey(row, rfDateField) : place.Moment;
            place.Day = m_dropped + row.Day;
            place.Record = row.Record;
        }
    }

    // Writes the rows after the last written, up to (not including) limit.
    // The places rise with the display positions, so these rows are one run.
    bool writeBefore(const std::vector<uint32_t>& order, const RowPlace* limit)
    {
        std::size_t first = 0;
        while (first < order.size() && m_written && !(m_lastWritten < m_places[first]))
            ++first;
        std::size_t end = first;
        while (end < order.size() && (!limit || m_places[end] < *limit))
            ++end;
        if (first == end)
            return true;
        if (!m_file.addRows(m_source, first, end, m_message))
            return false;
        m_lastWritten = m_places[end - 1];
        m_written = true;
        return true;
    }

    // Drops the leading days none of whose shown rows waits to be written.
    void dropWrittenDays(const std::vector<uint32_t>& order)
    {
        std::vector<bool> waiting(m_model.dayCount(), false);
        for (std::size_t p = 0; p < order.size(); ++p)
            if (!m_written || m_lastWritten < m_places[p])
                waiting[m_model.row(order[p]).Day] = true;
        std::size_t drop = 0;
        while (drop < waiting.size() && !waiting[drop])
            ++drop;
        m_model.dropLeadingDays(drop);
        m_dropped += drop;
    }

    ReportModel& m_model;
    ReportViewRowSource m_source;
    MultiDayReportFile m_file;
    std::optional<ReportField> m_group;
    std::vector<RowPlace> m_places;
    std::size_t m_dropped = 0; // days of the range dropped from the model
    RowPlace m_lastWritten;
    bool m_written = false;
    bool m_outOfOrder = false;
    std::string m_message;
};

} // namespace

bool viewOrdersRowsByDay(const ReportModel& model)
{
    const ReportViewDef& view = model.activeView();
    if (model.kind() != ReportKind::MultiDay || view.SortDescending || view.SortField != rfRealTime)
        return false;
    return !view.GroupField || *view.GroupField == rfDateField || *view.GroupField == rfRealTime;
}

void endStreamedMultiDay(StreamedMultiDayReport& report, MultiDayReportFile& file, bool stopped,
                         const std::string& writerMessage, const std::string& window, const std::string& stationName,
                         DateTime firstDay, DateTime lastDay, const std::string& fileName)
{
    report.RowsWritten = file.rowsWritten();
    report.Walk.Displayed = report.RowsWritten;
    if (stopped || report.Walk.ZoneFailed) {
        file.abort();
        report.Message = writerMessage;
        return;
    }
    finishMultiDayWalk(report.Walk, window, stationName, firstDay, lastDay);
    if (report.RowsWritten == 0) {
        report.Ok = true;
        report.Message = multiDayNothingToSaveText(window, false, 0);
        return;
    }
    if (!file.commit(report.Message))
        return;
    logMultiDaySaved(window, fileName);
    report.Ok = true;
    report.Message.clear();
}

StreamedMultiDayReport writeMultiDayByDays(AuditEngine& audit, ReportModel& model, const GeneralDataRecord& station,
                                           DateTime firstDay, DateTime lastDay, const MultiDayCallbacks& callbacks,
                                           const std::string& fileName, int code, bool includeHeader)
{
    StreamedMultiDayReport report;
    const std::string& window = model.windowName();
    DayByDayWriter writer(model, fileName, code, includeHeader);
    bool stopped = false;
    try {
        report.Walk = walkMultiDayFiles(audit, window, station, firstDay, lastDay, callbacks,
                                        [&](AuditRecordArray&& records, const DstState& state, DateTime, bool first) {
                                            stopped = !writer.addDay(std::move(records), state, first);
                                            return !stopped;
                                        });
        if (!stopped && !report.Walk.ZoneFailed && !writer.finish())
            stopped = true;
    } catch (const std::exception& e) {
        writer.file().abort();
        report.Message = std::string(kMsgUnexpectedSaveError) + e.what();
        return report;
    }
    report.OutOfDayOrder = writer.outOfOrder();
    endStreamedMultiDay(report, writer.file(), stopped, writer.message(), window, station.text(scName), firstDay,
                        lastDay, fileName);
    return report;
}

} // namespace tvx
