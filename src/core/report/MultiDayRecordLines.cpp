#include "core/report/MultiDayRecordLines.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <tuple>
#include <vector>

#include "core/report/RecordLine.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportWriters.h"
#include "core/report/ViewRowFilter.h"
#include "core/settings/Stations.h"

namespace tvx {

namespace {

// A row not yet written: where it stands in the order of the range (its
// moment, then its day and record, as the stable sort of the whole range
// keeps equal moments in the order they were read) and its duplicate offset.
struct WaitingRow {
    int64_t Moment = 0;
    uint32_t Day = 0;    // counted over the days that gave rows
    uint32_t Record = 0; // index in the day's records
    uint32_t DupOffsetMs = 0;
};

bool before(const WaitingRow& a, const WaitingRow& b)
{
    return std::tie(a.Moment, a.Day, a.Record) < std::tie(b.Moment, b.Day, b.Record);
}

// A day whose rows are not all written yet.
struct HeldDay {
    uint32_t Day = 0;
    AuditRecordArray Records;
    DayBias Bias;
};

// Lines gathered and handed to the file in large pieces.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

class RecordLineWriter {
public:
    RecordLineWriter(const ReportModel& model, const std::string& fileName, int code, bool includeHeader)
        : m_filter(model.filter()), m_rowFilter(model.viewRowFilter()), m_file(fileName, code, includeHeader),
          m_line(code, model.filter().HideXsRecID)
    {
        m_block.resize(kBlockBytes);
    }

    // Adds a day and writes the rows no later day can come before. False
    // when the walk must stop (a write failed, or the day broke the order
    // of the days).
    bool addDay(AuditRecordArray&& records, const DstState& state)
    {
        const DayBias bias = dayBiasOf(state);
        const uint32_t day = m_heldDays;
        m_rows.clear();
        rowsOfDay(records, bias, day);
        if (m_rows.empty()) // the day shows nothing: no later row is known yet
            return true;
        ++m_heldDays;
        const auto byMoment = [](const WaitingRow& a, const WaitingRow& b) { return a.Moment < b.Moment; };
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), byMoment))
            std::stable_sort(m_rows.begin(), m_rows.end(), byMoment);
        const WaitingRow first = m_rows.front();
        if (m_written && before(first, m_lastWritten)) {
            m_outOfOrder = true;
            return false;
        }
        std::size_t ready = 0;
        while (ready < m_waiting.size() && before(m_waiting[ready], first))
            ++ready;
        if (!writeRows(ready))
            return false;
        if (m_waiting.empty()) {
            m_waiting.swap(m_rows);
        } else {
            m_merged.clear();
            std::merge(m_waiting.begin(), m_waiting.end(), m_rows.begin(), m_rows.end(), std::back_inserter(m_merged),
                       before);
            m_waiting.swap(m_merged);
        }
        m_held.push_back(HeldDay{day, std::move(records), bias});
        return true;
    }

    // Writes every row not yet written.
    bool finish() { return writeRows(m_waiting.size()) && flush(); }

    bool outOfOrder() const { return m_outOfOrder; }
    const std::string& message() const { return m_message; }
    MultiDayReportFile& file() { return m_file; }

private:
    // The rows of one day's records in file order: those the report filter
    // passes (the duplicate-time rule counts these) and the view shows.
    void rowsOfDay(const AuditRecordArray& records, const DayBias& bias, uint32_t day)
    {
        const bool everyRow = m_rowFilter.showsEveryRow();
        uint32_t offset = 0;
        int32_t previous = 0;
        std::string scratch; // not used by CartNo, which is a view into the record
        for (std::size_t i = 0; i < records.size(); ++i) {
            const AuditRecord& record = records[i];
            if (!recordPassesFilter(record, m_filter))
                continue;
            const int32_t realTime = record.RealTime;
            offset = realTime == previous ? offset + 1 : 0;
            previous = realTime;
            if (!everyRow) {
                ReportRow row;
                row.LogTime = rowTimesOf(realTime, record.LogTime, offset, bias).LogTime;
                const std::string_view cartNo = rowFieldView(row, record, rfCartNo, false, TimePattern::Time, scratch);
                if (!m_rowFilter.shows(row.LogTime >= 1.0, cartNo, record.Status))
                    continue;
            }
            m_rows.push_back({int64_t{realTime} * 1000 + offset, day, static_cast<uint32_t>(i), offset});
        }
    }

    // Writes the first count waiting rows and forgets them, with the days
    // that have no waiting row left.
    bool writeRows(std::size_t count)
    {
        if (count == 0)
            return true;
        for (std::size_t w = 0; w < count; ++w) {
            const WaitingRow& waiting = m_waiting[w];
            const HeldDay& day = m_held[waiting.Day - m_held.front().Day];
            const AuditRecord& record = day.Records[waiting.Record];
            if (m_block.size() - m_used < RecordLineFormatter::kLineRoom && !flush())
                return false;
            if (char* end = m_line.put(m_block.data() + m_used, record, waiting.DupOffsetMs, day.Bias)) {
                m_used = static_cast<std::size_t>(end - m_block.data());
            } else {
                m_text.clear();
                m_line.append(m_text, record, waiting.DupOffsetMs, day.Bias);
                if (m_block.size() - m_used < m_text.size() && !flush())
                    return false;
                if (m_block.size() < m_text.size())
                    m_block.resize(m_text.size());
                std::memcpy(m_block.data() + m_used, m_text.data(), m_text.size());
                m_used += m_text.size();
            }
            ++m_blockRows;
        }
        m_lastWritten = m_waiting[count - 1];
        m_written = true;
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(count));
        while (!m_held.empty() && (m_waiting.empty() || m_held.front().Day < m_waiting.front().Day))
            m_held.pop_front();
        return true;
    }

    bool flush()
    {
        if (!m_file.addLines(std::string_view(m_block.data(), m_used), m_blockRows, m_message))
            return false;
        m_used = 0;
        m_blockRows = 0;
        return true;
    }

    const ReportFilter m_filter;
    const ViewRowFilter m_rowFilter;
    MultiDayReportFile m_file;
    std::deque<HeldDay> m_held;
    uint32_t m_heldDays = 0;
    std::vector<WaitingRow> m_rows, m_waiting, m_merged;
    WaitingRow m_lastWritten;
    bool m_written = false;
    bool m_outOfOrder = false;
    std::string m_block;
    std::size_t m_used = 0;
    std::size_t m_blockRows = 0;
    RecordLineFormatter m_line;
    std::string m_text; // a line made in full, not in place
    std::string m_message;
};

} // namespace

bool viewWrittenFromRecords(const ReportModel& model)
{
    const ReportViewDef& view = model.activeView();
    return model.kind() == ReportKind::MultiDay && view.SortField == rfRealTime && !view.SortDescending &&
           !view.GroupField && view.FilterExpression.empty() && model.extraFilter().empty();
}

StreamedMultiDayReport writeMultiDayFromRecords(AuditEngine& audit, ReportModel& model,
                                                const GeneralDataRecord& station, DateTime firstDay,
                                                DateTime lastDay, const MultiDayCallbacks& callbacks,
                                                const std::string& fileName, int code, bool includeHeader)
{
    StreamedMultiDayReport report;
    const std::string& window = model.windowName();
    RecordLineWriter writer(model, fileName, code, includeHeader);
    bool stopped = false;
    try {
        report.Walk = walkMultiDayFiles(audit, window, station, firstDay, lastDay, callbacks,
                                        [&](AuditRecordArray&& records, const DstState& state, DateTime, bool first) {
                                            if (first) // the report starts afresh, as loading its first day says
                                                model.loadReport(AuditRecordArray{}, false, state);
                                            stopped = !writer.addDay(std::move(records), state);
                                            return !stopped;
                                        });
        if (!stopped && !report.Walk.ZoneFailed && !writer.finish())
            stopped = true;
    } catch (const std::exception& e) {
        writer.file().abort();
        model.clear();
        report.Message = std::string(kMsgUnexpectedSaveError) + e.what();
        return report;
    }
    model.clear();
    report.OutOfDayOrder = writer.outOfOrder();
    endStreamedMultiDay(report, writer.file(), stopped, writer.message(), window, station.text(scName), firstDay,
                        lastDay, fileName);
    return report;
}

} // namespace tvx
