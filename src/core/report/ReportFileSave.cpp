#include "core/report/ReportFileSave.h"

#include <exception>
#include <utility>

#include "core/eventlog/EventLog.h"
#include "core/report/ReportRows.h"
#include "core/report/ReportWorkbook.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"
#include "core/util/StreamFileWriter.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kSaveAuditLogSource = "pSaveAdt";
constexpr const char* kMsgReportSaved = ": Audit report saved: ";
constexpr const char* kMsgAuditReportSaved = " Audit report saved: ";
constexpr const char* kMsgNoDailyData = " No daily audit data for ";
constexpr const char* kMsgNoData = " No audit data to save.";
constexpr const char* kMsgUnknownFormat = "Unknown report file format: ";

constexpr const char* kShortDatePattern = "m/d/yyyy";

// Adds one line and its line end.
bool writeLine(StreamFileWriter& out, const std::string& line)
{
    return out.write(line) && out.write(kReportLineEnd);
}

bool writeLines(StreamFileWriter& out, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (!writeLine(out, line))
            return false;
    return true;
}

} // namespace

namespace {

// saveAudit for an Excel workbook: a sheet per day of the range, or the one
// day of a daily file.
bool saveAuditWorkbook(const ReportRowSource& source, const std::string& fileName, DateTime day, bool daily,
                       const std::string& windowName, std::string& message, bool* fileWritten)
{
    WorkbookRequest request;
    request.MultiDay = true;
    request.OnlyDay = daily;
    request.Day = day;
    if (countWorkbookRows(source, request) == 0) {
        message = multiDayNothingToSaveText(windowName, daily, day);
        logEvent(kSaveAuditLogSource, message, llNormal);
        return true;
    }
    if (!writeReportWorkbook(source, fileName, request, message))
        return false;
    if (fileWritten)
        *fileWritten = true;
    logMultiDaySaved(windowName, fileName);
    return true;
}

} // namespace

bool saveReport(const ReportRowSource& source, const std::string& fileName, int code, bool includeHeader,
                 const std::string& callLetters, DateTime reportDate, const std::string& windowName,
                 std::string& message)
{
    if (code == rfcWorkbook) {
        WorkbookRequest request;
        request.ReportDate = reportDate;
        if (!writeReportWorkbook(source, fileName, request, message))
            return false;
        logEvent(kLogSource, windowName + kMsgReportSaved + fileName, llNormal);
        return true;
    }
    if (code < rfcPadded || code > rfcSelector) {
        message = kMsgUnknownFormat + std::to_string(code);
        return false;
    }
    StreamFileWriter out;
    try {
        if (!out.open(fileName, message))
            return false;
        bool ok = writeLines(out, reportFileHeaderLines(code, includeHeader, callLetters, reportDate));
        ColumnTexts texts;
        ColumnViews views;
        std::string line;
        const std::size_t count = source.rowCount();
        for (std::size_t i = 0; ok && i < count; ++i) {
            source.rowViews(i, false, texts, views);
            line.clear();
            appendReportRow(line, code, views);
            line.append(kReportLineEnd);
            ok = out.write(line);
        }
        if (!out.commit(message))
            return false;
    } catch (const std::exception& e) {
        out.abort();
        message = kMsgUnexpectedSaveError + std::string(e.what());
        return false;
    } catch (...) {
        out.abort();
        message = kMsgUnexpectedSaveError;
        return false;
    }
    message.clear();
    logEvent(kLogSource, windowName + kMsgReportSaved + fileName, llNormal);
    return true;
}

MultiDayReportFile::MultiDayReportFile(std::string fileName, int code, bool includeHeader, bool timeOnly)
    : m_fileName(std::move(fileName)), m_code(code), m_includeHeader(includeHeader), m_timeOnly(timeOnly)
{
}

MultiDayReportFile::~MultiDayReportFile() = default;

bool MultiDayReportFile::addRow(const ReportRowSource& source, std::size_t position, std::string& message)
{
    if (!m_out) {
        m_out = std::make_unique<StreamFileWriter>();
        if (!m_out->open(m_fileName, message))
            return false;
        if (m_includeHeader &&
            !writeLine(*m_out, reportHeaderLine(m_code, m_timeOnly ? kPaddedWidths[rfRealTime] : kDatedRealTimeWidth)))
            return m_out->commit(message); // reports the failure and drops the temporary file
    }
    // RealTime with its date (or the time alone), as the report file has it.
    source.rowViews(position, !m_timeOnly, m_texts, m_views);
    m_line.clear();
    appendReportRow(m_line, m_code, m_views, m_timeOnly ? kPaddedWidths[rfRealTime] : kDatedRealTimeWidth);
    m_line.append(kReportLineEnd);
    if (!m_out->write(m_line))
        return m_out->commit(message);
    ++m_rows;
    return true;
}

bool MultiDayReportFile::addRows(const ReportRowSource& source, std::size_t first, std::size_t end,
                                 std::string& message)
{
    for (std::size_t i = first; i < end; ++i)
        if (!addRow(source, i, message))
            return false;
    return true;
}

bool MultiDayReportFile::commit(std::string& message)
{
    if (!m_out) {
        message = kMsgUnexpectedSaveError;
        return false;
    }
    return m_out->commit(message);
}

void MultiDayReportFile::abort()
{
    if (m_out)
        m_out->abort();
}

std::string multiDayNothingToSaveText(const std::string& windowName, bool daily, DateTime day)
{
    return daily ? windowName + kMsgNoDailyData + formatDateTime(kShortDatePattern, day) + "."
                 : windowName + kMsgNoData;
}

void logMultiDaySaved(const std::string& windowName, const std::string& fileName)
{
    logEvent(kSaveAuditLogSource, windowName + kMsgAuditReportSaved + fileName, llNormal);
}

bool saveAudit(const ReportRowSource& source, const std::string& fileName, int code, DateTime day,
              bool suppressDate, bool daily, bool includeHeader, const std::string& windowName,
              std::string& message, bool* fileWritten)
{
    if (fileWritten)
        *fileWritten = false;
    if (code == rfcWorkbook)
        return saveAuditWorkbook(source, fileName, day, daily, windowName, message, fileWritten);
    if (code < rfcPadded || code > rfcTabbed) {
        message = kMsgMultiDayTypeNotSupported;
        return false;
    }
    const DateTime wantedDay = dateOf(day);
    MultiDayReportFile file(fileName, code, includeHeader, daily && suppressDate);
    try {
        const std::size_t count = source.rowCount();
        for (std::size_t i = 0; i < count; ++i) {
            if (daily && dateOf(source.rowRealTime(i)) != wantedDay)
                continue;
            if (!file.addRow(source, i, message))
                return false;
        }
        if (file.rowsWritten() == 0) {
            message = multiDayNothingToSaveText(windowName, daily, day);
            logEvent(kSaveAuditLogSource, message, llNormal);
            return true;
        }
        if (!file.commit(message))
            return false;
    } catch (const std::exception& e) {
        file.abort();
        message = kMsgUnexpectedSaveError + std::string(e.what());
        return false;
    } catch (...) {
        file.abort();
        message = kMsgUnexpectedSaveError;
        return false;
    }
    message.clear();
    if (fileWritten)
        *fileWritten = true;
    logMultiDaySaved(windowName, fileName);
    return true;
}

std::string reportCallLetters(const GeneralDataSet& stations, const std::string& stationGUID,
                               const std::string& kept)
{
    const int index = findStationByGUID(stations, stationGUID);
    if (index < 0)
        return kept;
    return stations.row(index).text(scID);
}

} // namespace tvx
