#include "core/report/ReportFileSave.h"

#include <exception>

#include "core/eventlog/EventLog.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"
#include "core/util/StreamFileWriter.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kSaveAdtLogSource = "pSaveAdt";
constexpr const char* kMsgReportSaved = ": Audit report saved: ";
constexpr const char* kMsgAdtReportSaved = " Audit report saved: ";
constexpr const char* kMsgNoDailyData = " No daily audit data for ";
constexpr const char* kMsgNoData = " No audit data to save.";
constexpr const char* kMsgUnknownFormat = "Unknown report file format: ";
constexpr const char* kMsgUnexpected = "Unexpected error while saving the report: ";

constexpr const char* kDatedRealTimePattern = "mm-dd-yy hh:nn:ss";
constexpr const char* kTimeOnlyPattern = "hh:nn:ss";
constexpr const char* kShortDatePattern = "m/d/yyyy";

// Adds one line and its line end.
bool WriteLine(TStreamFileWriter& out, const std::string& line)
{
    return out.Write(line) && out.Write(kReportLineEnd);
}

bool WriteLines(TStreamFileWriter& out, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (!WriteLine(out, line))
            return false;
    return true;
}

} // namespace

bool pSaveReport(const TReportRowSource& source, const std::string& fileName, int code, bool includeHeader,
                 const std::string& callLetters, TDateTime reportDate, const std::string& windowName,
                 std::string& message)
{
    if (code < rfcPadded || code > rfcSelector) {
        message = kMsgUnknownFormat + std::to_string(code);
        return false;
    }
    TStreamFileWriter out;
    try {
        if (!out.Open(fileName, message))
            return false;
        bool ok = WriteLines(out, ReportFileHeaderLines(code, includeHeader, callLetters, reportDate));
        TColumnTexts texts;
        std::string line;
        const std::size_t count = source.RowCount();
        for (std::size_t i = 0; ok && i < count; ++i) {
            source.RowTexts(i, texts);
            line.clear();
            AppendReportRow(line, code, texts);
            line.append(kReportLineEnd);
            ok = out.Write(line);
        }
        if (!out.Commit(message))
            return false;
    } catch (const std::exception& e) {
        out.Abort();
        message = kMsgUnexpected + std::string(e.what());
        return false;
    } catch (...) {
        out.Abort();
        message = kMsgUnexpected;
        return false;
    }
    message.clear();
    pLogEvent(kLogSource, windowName + kMsgReportSaved + fileName, llNormal);
    return true;
}

bool pSaveAdt(const TReportRowSource& source, const std::string& fileName, int code, TDateTime day,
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
    const TDateTime wantedDay = DateOf(day);

    // The file is opened at the first row to write, so a day without rows
    // leaves no file behind.
    TStreamFileWriter out;
    try {
        bool ok = true;
        TColumnTexts texts;
        std::string line;
        const std::size_t count = source.RowCount();
        for (std::size_t i = 0; ok && i < count; ++i) {
            const TDateTime realTime = source.RowRealTime(i);
            if (daily && DateOf(realTime) != wantedDay)
                continue;
            if (!out.IsOpen()) {
                if (!out.Open(fileName, message))
                    return false;
                if (includeHeader)
                    ok = WriteLine(out, ReportHeaderLine(code, realTimeWidth));
                if (!ok)
                    break;
            }
            source.RowTexts(i, texts);
            texts[rfRealTime] = realTime != 0 ? FormatDateTime(pattern, realTime) : std::string();
            line.clear();
            AppendReportRow(line, code, texts, realTimeWidth);
            line.append(kReportLineEnd);
            ok = out.Write(line);
        }
        if (!out.IsOpen() && !out.Failed()) {
            message = daily ? windowName + kMsgNoDailyData + FormatDateTime(kShortDatePattern, day) + "."
                            : windowName + kMsgNoData;
            pLogEvent(kSaveAdtLogSource, message, llNormal);
            return true;
        }
        if (!out.Commit(message))
            return false;
    } catch (const std::exception& e) {
        out.Abort();
        message = kMsgUnexpected + std::string(e.what());
        return false;
    } catch (...) {
        out.Abort();
        message = kMsgUnexpected;
        return false;
    }
    message.clear();
    if (fileWritten)
        *fileWritten = true;
    pLogEvent(kSaveAdtLogSource, windowName + kMsgAdtReportSaved + fileName, llNormal);
    return true;
}

std::string fReportCallLetters(const TGeneralDataSet& stations, const std::string& stationGUID,
                               const std::string& kept)
{
    const int index = fFindStationByGUID(stations, stationGUID);
    if (index < 0)
        return kept;
    return stations.Row(index).Text(scID);
}

} // namespace tvx
