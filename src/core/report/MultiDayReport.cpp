#include "core/report/MultiDayReport.h"

#include "core/engine/AuditFileCheck.h"
#include "core/engine/LocalTime.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kProcessingFile = "Processing File:";

void log(const std::string& text) { logEvent(kMultiDayLogSource, text, llNormal); }

} // namespace

std::string auditFileNameFor(const std::string& logPath, DateTime day, const std::string& fileCode)
{
    return withTrailingSeparator(logPath) + formatDateTime("mmddyy", day) + fileCode + ".ADT";
}

MultiDayResult generateMultiDay(AuditEngine& audit, ReportModel& model, const GeneralDataRecord& station,
                                  DateTime firstDay, DateTime lastDay, const MultiDayCallbacks& callbacks)
{
    MultiDayResult result;
    const std::string& window = model.windowName();
    const std::string stationName = station.text(scName);
    const std::string logPath = station.text(scLogPath);
    const std::string zoneKey = station.text(scTimeZoneName);
    const bool observe = station.boolean(scObserveDST);
    result.FileCode = stationFileCode(station.text(scNo));

    firstDay = dateOf(firstDay);
    lastDay = dateOf(lastDay);
    const int days = static_cast<int>(lastDay - firstDay) + 1;
    const auto progress = [&](const std::string& header, const std::string& unit, int k) {
        if (callbacks.Progress)
            callbacks.Progress(header, unit, days > 0 ? k * 100 / days : 100);
    };

    int k = 0;
    try {
        TimeZoneInformation zone;
        int zoneYear = 0;
        for (DateTime day = firstDay; day <= lastDay; day += 1) {
            ++k;
            const int year = decodeDateTime(day).Year;
            if (year != zoneYear) {
                if (!getTimeZoneInfo(zoneKey, year, zone)) {
                    result.ZoneFailed = true;
                    if (callbacks.Warning)
                        callbacks.Warning(std::string(kMsgNoZoneInfo) + "\r\n" + zoneKey + "\r\n" +
                                          "Year: " + std::to_string(year));
                    break;
                }
                zoneYear = year;
            }
            DstState state = getDstState(zone, day);
            state.ObserveDST = observe;

            const std::string expected = auditFileNameFor(logPath, day, result.FileCode);
            const std::string folder = expected.substr(0, expected.find_last_of('/') + 1);
            const std::string found = findFileNoCase(folder, expected.substr(folder.size()));
            if (found.empty()) {
                log(window + " Audit file for " + formatDateTime("mm/dd/yyyy", day) + " does not exist.");
                result.MissingDays.push_back(day);
                progress({}, {}, k);
                continue;
            }
            progress(kProcessingFile, found, k);
            AuditRecordArray records;
            std::string message;
            AuditLoadFacts facts;
            if (!audit.loadAuditFile(records, found, message, &facts)) {
                // The walk goes on with the other days and names this one.
                log(window + " Audit file for " + formatDateTime("mm/dd/yyyy", day) + " could not be read: " + message);
                result.UnreadableDays.push_back(day);
                continue;
            }
            const AuditFileCheck check = checkAuditRecords(records, facts);
            if (check.damaged()) {
                std::string text = auditDamageText(
                    check, "The audit file for " + formatDateTime("mm/dd/yyyy", day), "the day", state);
                log(window + " " + text + " " + found);
                result.DamagedDays.push_back({day, std::move(text)});
            }
            const bool first = result.DaysLoaded == 0;
            model.loadReport(std::move(records), !first, state);
            ++result.DaysLoaded;
            log(first ? window + " First audit data: " + found : window + " Added " + found + " to report.");
        }
    } catch (const std::exception& ex) {
        // An unexpected failure ends the walk; the finishing steps still run.
        if (callbacks.Warning)
            callbacks.Warning(ex.what());
    }

    if (result.DaysLoaded == 0)
        model.clear();
    result.Displayed = model.countDisplayed();
    result.ReportText = stationName + " - " + formatDateTime("mmm d, yyyy", firstDay) + " thru " +
                        formatDateTime("mmm d, yyyy", lastDay);
    log(window + " " + result.ReportText);
    if (const std::string gaps = multiDayGapsText(result); !gaps.empty())
        log(window + " " + gaps);
    return result;
}

namespace {

std::string datesText(const std::vector<DateTime>& days)
{
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < days.size() && i < kShown; ++i)
        text += (i == 0 ? "" : ", ") + formatDateTime("mm/dd/yyyy", days[i]);
    if (days.size() > kShown)
        text += " and " + std::to_string(days.size() - kShown) + " more";
    return text;
}

} // namespace

std::string multiDayGapsText(const MultiDayResult& result)
{
    std::string text;
    if (!result.MissingDays.empty())
        text = "No audit file for " + datesText(result.MissingDays);
    if (!result.UnreadableDays.empty())
        text += (text.empty() ? "Unreadable audit file for " : "; unreadable: ") + datesText(result.UnreadableDays);
    if (!result.DamagedDays.empty()) {
        std::vector<DateTime> days;
        for (const auto& d : result.DamagedDays)
            days.push_back(d.Day);
        text += (text.empty() ? "Damaged audit file for " : "; damaged: ") + datesText(days);
    }
    return text.empty() ? text : text + ".";
}

void saveMultiDayAuditChoice(const std::string& settingsFile, const std::string& stationName,
                        const std::string& stationGUID, const std::string& templateName)
{
    BufferedIniFile ini(settingsFile);
    ini.writeString("MDAudit", "LastStn", stationName);
    ini.writeString("MDAudit", "LastStnGUID", stationGUID);
    ini.writeString("MDAudit", "LastTemplate", templateName);
    ini.updateFile();
}

} // namespace tvx
