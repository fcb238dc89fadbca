#include "core/report/MultiDayReport.h"

#include "core/engine/LocalTime.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kProcessingFile = "Processing File:";

void Log(const std::string& text) { pLogEvent(kMultiDayLogSource, text, llNormal); }

} // namespace

std::string fAuditFileName(const std::string& logPath, TDateTime day, const std::string& fileCode)
{
    return WithTrailingSeparator(logPath) + FormatDateTime("mmddyy", day) + fileCode + ".ADT";
}

TMultiDayResult pGenerateMultiDay(TvxCCCAudit& audit, TReportModel& model, const TGeneralDataRecord& station,
                                  TDateTime firstDay, TDateTime lastDay, const TMultiDayCallbacks& callbacks)
{
    TMultiDayResult result;
    const std::string& window = model.WindowName();
    const std::string stationName = station.Text(scName);
    const std::string logPath = station.Text(scLogPath);
    const std::string zoneKey = station.Text(scTimeZoneName);
    const bool observe = station.Boolean(scObserveDST);
    result.FileCode = fStationFileCode(station.Text(scNo));

    firstDay = DateOf(firstDay);
    lastDay = DateOf(lastDay);
    const int days = static_cast<int>(lastDay - firstDay) + 1;
    const auto progress = [&](const std::string& header, const std::string& unit, int k) {
        if (callbacks.Progress)
            callbacks.Progress(header, unit, days > 0 ? k * 100 / days : 100);
    };

    int k = 0;
    try {
        TTimeZoneInformation zone;
        int zoneYear = 0;
        for (TDateTime day = firstDay; day <= lastDay; day += 1) {
            ++k;
            const int year = DecodeDateTime(day).Year;
            if (year != zoneYear) {
                if (!fGetTimeZoneInfo(zoneKey, year, zone)) {
                    result.ZoneFailed = true;
                    if (callbacks.Warning)
                        callbacks.Warning(std::string(kMsgNoZoneInfo) + "\r\n" + zoneKey + "\r\n" +
                                          "Year: " + std::to_string(year));
                    break;
                }
                zoneYear = year;
            }
            TDstState state = GetDstState(zone, day);
            state.ObserveDST = observe;

            const std::string expected = fAuditFileName(logPath, day, result.FileCode);
            const std::string folder = expected.substr(0, expected.find_last_of('/') + 1);
            const std::string found = FindFileNoCase(folder, expected.substr(folder.size()));
            if (found.empty()) {
                Log(window + " Audit file for " + FormatDateTime("mm/dd/yyyy", day) + " does not exist.");
                progress({}, {}, k);
                continue;
            }
            progress(kProcessingFile, found, k);
            TAuditRecordArray records;
            std::string message;
            if (!audit.LoadAuditFile(records, found, message))
                continue; // an unreadable day is skipped without a message
            const bool first = result.DaysLoaded == 0;
            model.pLoadRV(std::move(records), !first, state);
            ++result.DaysLoaded;
            Log(first ? window + " First audit data: " + found : window + " Added " + found + " to report.");
        }
    } catch (const std::exception& ex) {
        // An unexpected failure ends the walk; the finishing steps still run.
        if (callbacks.Warning)
            callbacks.Warning(ex.what());
    }

    if (result.DaysLoaded == 0)
        model.pClear();
    result.Displayed = model.pCountDisplayed();
    result.ReportText = stationName + " - " + FormatDateTime("mmm d, yyyy", firstDay) + " thru " +
                        FormatDateTime("mmm d, yyyy", lastDay);
    Log(window + " " + result.ReportText);
    return result;
}

void pSaveMDAuditChoice(const std::string& settingsFile, const std::string& stationName,
                        const std::string& stationGUID, const std::string& templateName)
{
    TvxMemIniFile ini(settingsFile);
    ini.WriteString("MDAudit", "LastStn", stationName);
    ini.WriteString("MDAudit", "LastStnGUID", stationGUID);
    ini.WriteString("MDAudit", "LastTemplate", templateName);
    ini.UpdateFile();
}

} // namespace tvx
