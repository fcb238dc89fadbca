#include "core/report/ReportFileSave.h"

#include <exception>

#include "core/eventlog/EventLog.h"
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
constexpr const char* kMsgUnexpected = "Unexpected error while saving the report: ";

constexpr const char* kDatedRealTimePattern = "mm-dd-yy hh:nn:ss";
constexpr const char* kTimeOnlyPattern = "hh:nn:ss";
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

bool saveReport(const ReportRowSource& source, const std::string& fileName, int code, bool includeHeader,
                 const std::string& callLetters, DateTime reportDate, const std::string& windowName,
                 std::string& message)
{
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
        std::string line;
        const std::size_t count = source.rowCount();
        for (std::size_t i = 0; ok && i < count; ++i) {
            source.rowTexts(i, texts);
            line.clear();
            appendReportRow(line, code, texts);
            line.append(kReportLineEnd);
            ok = out.write(line);
        }
        if (!out.commit(message))
            return false;
    } catch (const std::exception& e) {
        out.abort();
        message = kMsgUnexpected + std::string(e.what());
        return false;
    } catch (...) {
        out.abort();
        message = kMsgUnexpected;
        return false;
    }
    message.clear();
    logEvent(kLogSource, windowName + kMsgReportSaved + fileName, llNormal);
    return true;
}

bool saveAudit(const ReportRowSource& source, const std::string& fileName, int code, DateTime day,
              bool suppressDate, bool daily, bool includeHeader, const std::string& windowName,
              std::string& message, bool* fileWritten)
{
    if (fileWritten)
        *fileWritten = false;
    if (code < rfcPadded || code > rfcTabbed) {
        message = kMsgMultiDayTypeNotSupported;
        return false;
    }
    const bool timeOnly = daily && suppressDate;
    const char* pattern = timeOnly ? kTimeOnlyPattern : kDatedRealTimePattern;
    const int realTimeWidth = timeOnly ? kPaddedWidths[rfRealTime] : kDatedRealTimeWidth;
    const DateTime wantedDay = dateOf(day);

    // The file is opened at the first row to write, so a day without rows
    // leaves no file behind.
    StreamFileWriter out;
    try {
        bool ok = true;
        ColumnTexts texts;
        std::string line;
        const std::size_t count = source.rowCount();
        for (std::size_t i = 0; ok && i < count; ++i) {
            const DateTime realTime = source.rowRealTime(i);
            if (daily && dateOf(realTime) != wantedDay)
                continue;
            if (!out.isOpen()) {
                if (!out.open(fileName, message))
                    return false;
                if (includeHeader)
                    ok = writeLine(out, reportHeaderLine(code, realTimeWidth));
                if (!ok)
                    break;
            }
            source.rowTexts(i, texts);
            texts[rfRealTime] = realTime != 0 ? formatDateTime(pattern, realTime) : std::string();
            line.clear();
            appendReportRow(line, code, texts, realTimeWidth);
            line.append(kReportLineEnd);
            ok = out.write(line);
        }
        if (!out.isOpen() && !out.failed()) {
            message = daily ? windowName + kMsgNoDailyData + formatDateTime(kShortDatePattern, day) + "."
                            : windowName + kMsgNoData;
            logEvent(kSaveAuditLogSource, message, llNormal);
            return true;
        }
        if (!out.commit(message))
            return false;
    } catch (const std::exception& e) {
        out.abort();
        message = kMsgUnexpected + std::string(e.what());
        return false;
    } catch (...) {
        out.abort();
        message = kMsgUnexpected;
        return false;
    }
    message.clear();
    if (fileWritten)
        *fileWritten = true;
    logEvent(kSaveAuditLogSource, windowName + kMsgAuditReportSaved + fileName, llNormal);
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
