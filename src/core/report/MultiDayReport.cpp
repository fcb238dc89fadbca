/*
 * Walks a station's days in order, hands the usable ones to a sink, and sorts the others into
 * lists by what went wrong. walkMultiDayFiles does the reading and judging; generateMultiDay
 * supplies a sink that fills a report model, then recounts the rows and logs the closing lines.
 * The gap texts and the list of days without data are built afterwards from the lists in
 * MultiDayResult. With ReadAhead set, a second thread loads the next day while the current one is
 * handled.
 */
#include "core/report/MultiDayReport.h"

#include <future>

#include "core/engine/AuditFileCheck.h"
#include "core/engine/AuditFileDay.h"
#include "core/engine/LocalTime.h"
#include "core/eventlog/EventLog.h"
#include "core/report/DaysWithoutData.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kProcessingFile = "Processing File:";

void log(const std::string& text) { logEvent(kMultiDayLogSource, text, llNormal); }

struct LoadedAuditFile {
    AuditRecordArray Records;
    std::string Message;
    AuditLoadFacts Facts;
    bool Ok = false;
};

// Runs on the walk's own thread or on the read-ahead thread. Everything comes back by value, so
// the two share no result storage.
LoadedAuditFile loadFile(const AuditDaySource* days, AuditEngine& audit, const std::string& guid, DateTime day,
                         const AuditDayFile& file)
{
    LoadedAuditFile loaded;
    loaded.Ok = loadAuditDay(days, audit, guid, day, file, loaded.Records, loaded.Message, &loaded.Facts);
    return loaded;
}

} // namespace

std::string auditFileNameFor(const std::string& logPath, DateTime day, const std::string& fileCode)
{
    // Folder "/logs", 03/10/2019 and code "S7" give "/logs/031019S7.ADT".
    return withTrailingSeparator(logPath) + formatDateTime("mmddyy", day) + fileCode + ".ADT";
}

std::string findAuditFile(const std::string& expected)
{
    const std::size_t slash = expected.find_last_of('/');
    // The slash stays with the folder: "/logs/031019S7.ADT" splits into "/logs/" and
    // "031019S7.ADT". Without a slash the folder is empty and the whole text is the name.
    const std::string folder = slash == std::string::npos ? std::string() : expected.substr(0, slash + 1);
    return findFileNoCase(folder, expected.substr(folder.size()));
}

MultiDayResult walkMultiDayFiles(AuditEngine& audit, const std::string& window, const GeneralDataRecord& station,
                                 DateTime firstDay, DateTime lastDay, const MultiDayCallbacks& callbacks,
                                 const MultiDayDaySink& addDay)
{
    MultiDayResult result;
    const std::string logPath = station.text(scLogPath);
    const std::string zoneKey = station.text(scTimeZoneName);
    const bool observe = station.boolean(scObserveDST);
    result.FileCode = stationFileCode(station.text(scNo));

    firstDay = dateOf(firstDay);
    lastDay = dateOf(lastDay);
    // Both ends count, so the 1st to the 4th is 4 days and the progress runs 25, 50, 75, 100.
    const int days = static_cast<int>(lastDay - firstDay) + 1;
    const auto progress = [&](const std::string& header, const std::string& unit, int k) {
        if (callbacks.Progress)
            callbacks.Progress(header, unit, days > 0 ? k * 100 / days : 100);
    };

    const std::string guid = station.text(scGUID);
    const auto fileOfDay = [&](DateTime day) {
        return findAuditDay(callbacks.Days, guid, day, auditFileNameFor(logPath, day, result.FileCode));
    };
    // A future from std::async waits for its thread when destroyed. Leaving the loop early
    // therefore cannot leave a read running after this function returns, when callbacks.Days might
    // no longer exist.
    std::future<LoadedAuditFile> ahead;
    DateTime aheadDay = 0;
    AuditDayFile aheadFile;

    int k = 0;
    try {
        TimeZoneInformation zone;
        int zoneYear = 0;
        for (DateTime day = firstDay; day <= lastDay; day += 1) {
            ++k;
            const int year = decodeDateTime(day).Year;
            // The rule is fetched once per calendar year, so 12/30 to 01/02 fetches it twice. The
            // starting year 0 forces the first fetch. When the fetch fails, the walk ends but the
            // days already handed over stay in the result.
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

            // The future is valid only while a started read has not been collected. If the look
            // ahead found no file, or none was started, the day is looked up here.
            const bool readAlready = ahead.valid() && aheadDay == day;
            const AuditDayFile dayFile = readAlready ? aheadFile : fileOfDay(day);
            const std::string& found = dayFile.Name;
            if (found.empty()) {
                log(window + " Audit file for " + formatDateTime("mm/dd/yyyy", day) + " does not exist.");
                result.MissingDays.push_back(day);
                progress({}, {}, k);
                continue;
            }
            progress(kProcessingFile, found, k);
            // get() waits for the other thread, rethrows an exception raised there, and leaves the
            // future invalid, so the same read cannot be taken twice.
            LoadedAuditFile loaded = readAlready ? ahead.get() : loadFile(callbacks.Days, audit, guid, day, dayFile);
            AuditRecordArray& records = loaded.Records;
            const std::string& message = loaded.Message;
            const AuditLoadFacts& facts = loaded.Facts;
            // The next day's file is read on the other core while this day's
            // rows are made and written.
            if (callbacks.ReadAhead && day + 1 <= lastDay) {
                // This stands before the checks on the current day, so the next file is already
                // being read even when this day turns out unreadable or holds other days' records.
                aheadDay = day + 1;
                aheadFile = fileOfDay(aheadDay);
                if (aheadFile.found())
                    ahead = std::async(std::launch::async, [days = callbacks.Days, guid, aheadDay, file = aheadFile] {
                        // The thread uses an engine of its own instead of sharing audit with the
                        // walk. The GUID, day and file are captured as copies; the source is
                        // captured as a pointer, which is why findDay must bear calls from several
                        // threads.
                        AuditEngine engine;
                        return loadFile(days, engine, guid, aheadDay, file);
                    });
            }
            if (!loaded.Ok) {
                // The walk goes on with the other days and names this one.
                log(window + " Audit file for " + formatDateTime("mm/dd/yyyy", day) + " could not be read: " + message);
                result.UnreadableDays.push_back(day);
                continue;
            }
            // Damage alone does not drop a day: its records go on to the next check. A day can
            // thus stand in both DamagedDays and NoDataDays.
            const AuditFileCheck check = checkAuditRecords(records, facts);
            if (check.damaged()) {
                std::string text = auditDamageText(
                    check, "The audit file for " + formatDateTime("mm/dd/yyyy", day), "the day", state);
                // Logged before the next line moves text away.
                log(window + " " + text + " " + found);
                result.DamagedDays.push_back({day, std::move(text), found});
            }
            // A name carries a two-digit year: the file counts only when its
            // records show the day asked.
            if (!auditRecordsBelongToDay(records, day, state)) {
                log(window + " Audit file for " + formatDateTime("mm/dd/yyyy", day) +
                    " holds no records of that day: " + found);
                result.NoDataDays.push_back(day);
                continue;
            }
            // First means the first day that reaches the sink, not the first of the range: if the
            // 1st has no file, the 2nd gets it.
            const bool first = result.DaysLoaded == 0;
            // A day the sink refuses ends the walk and is not counted in DaysLoaded.
            if (!addDay(std::move(records), state, day, first))
                break;
            ++result.DaysLoaded;
            log(first ? window + " First audit data: " + found : window + " Added " + found + " to report.");
        }
    } catch (const std::exception& ex) {
        // An unexpected failure ends the walk; the finishing steps still run.
        if (callbacks.Warning)
            callbacks.Warning(ex.what());
    }
    return result;
}

void finishMultiDayWalk(MultiDayResult& result, const std::string& window, const std::string& stationName,
                        DateTime firstDay, DateTime lastDay)
{
    result.ReportText = stationName + " - " + formatDateTime("mmm d, yyyy", dateOf(firstDay)) + " thru " +
                        formatDateTime("mmm d, yyyy", dateOf(lastDay));
    log(window + " " + result.ReportText);
    if (const std::string gaps = multiDayGapsText(result); !gaps.empty())
        log(window + " " + gaps);
}

MultiDayResult generateMultiDay(AuditEngine& audit, ReportModel& model, const GeneralDataRecord& station,
                                  DateTime firstDay, DateTime lastDay, const MultiDayCallbacks& callbacks)
{
    const std::string& window = model.windowName();
    MultiDayResult result = walkMultiDayFiles(
        audit, window, station, firstDay, lastDay, callbacks,
        [&](AuditRecordArray&& records, const DstState& state, DateTime, bool first) {
            // FirstDay must see the records here, because the next step moves them into the model.
            if (first && callbacks.FirstDay)
                callbacks.FirstDay(records, state);
            // The first day replaces what the model held; later days are appended.
            model.loadReport(std::move(records), !first, state);
            return true;
        });
    // With no day loaded, nothing has replaced the rows of an earlier report, so they are cleared
    // before the recount.
    if (result.DaysLoaded == 0)
        model.clear();
    result.Displayed = model.countDisplayed();
    finishMultiDayWalk(result, window, station.text(scName), firstDay, lastDay);
    return result;
}

namespace {

std::string datesText(const std::vector<DateTime>& days)
{
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < days.size() && i < kShown; ++i)
        text += (i == 0 ? "" : ", ") + formatDateTime("mm/dd/yyyy", days[i]);
    // Seven days show five dates and "and 2 more".
    if (days.size() > kShown)
        text += " and " + std::to_string(days.size() - kShown) + " more";
    return text;
}

} // namespace

std::string multiDayGapsText(const MultiDayResult& result)
{
    // The first group with days opens the sentence and later ones join with a semicolon.
    // Unreadable days alone read "Unreadable audit file for 03/09/2024."
    std::string text;
    if (!result.MissingDays.empty())
        text = "No audit file for " + datesText(result.MissingDays);
    if (!result.UnreadableDays.empty())
        text += (text.empty() ? "Unreadable audit file for " : "; unreadable: ") + datesText(result.UnreadableDays);
    if (!result.NoDataDays.empty())
        text += (text.empty() ? "No audit data for " : "; no audit data: ") + datesText(result.NoDataDays);
    if (!result.DamagedDays.empty()) {
        std::vector<DateTime> days;
        for (const auto& d : result.DamagedDays)
            days.push_back(d.Day);
        text += (text.empty() ? "Damaged audit file for " : "; damaged: ") + datesText(days);
    }
    return text.empty() ? text : text + ".";
}

std::vector<DateTime> daysWithoutData(const MultiDayResult& result)
{
    // DamagedDays is left out because a damaged file may still have given rows; if it held none of
    // the day, NoDataDays already names it.
    std::vector<DateTime> days = result.MissingDays;
    days.insert(days.end(), result.UnreadableDays.begin(), result.UnreadableDays.end());
    days.insert(days.end(), result.NoDataDays.begin(), result.NoDataDays.end());
    // Each list is in day order, but joined end to end they are not, so they are sorted again.
    return sortedDays(std::move(days));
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
