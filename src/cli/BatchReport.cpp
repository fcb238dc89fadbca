/*
 * Writes reports for many stations in one run, each station into a folder of its own, and a
 * manifest of what was written and from which audit files. The program data is loaded once and
 * shared read-only by a few worker threads. Each worker takes the next station, loads and saves
 * its reports and leaves a StationOutcome in that station's slot. After the threads are joined,
 * the outcomes are merged in list order into the manifest and the exit code. A station that fails
 * doesn't stop the others.
 */
#include "cli/BatchReport.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliReportLoad.h"
#include "cli/ProgramData.h"
#include "core/report/DaysWithoutData.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportFileNaming.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportManifest.h"
#include "core/report/ReportWorkbook.h"
#include "core/settings/Stations.h"
#include "core/util/EscapedText.h"
#include "core/util/FileUtil.h"
#include "core/util/NamePattern.h"

namespace tvx::cli {

namespace {

// Two workers: the machines this runs on have two cores or more, and the
// reading of audit files gains little from more.
constexpr unsigned kWorkers = 2;
constexpr const char* kCliPrefix = "tallyvox-cli: ";

struct WrittenReport {
    ManifestReport Entry;
    std::string Path;            // as written
};

// What one station's task leaves behind.
struct StationOutcome {
    std::string Station;
    std::string StationGUID;
    std::vector<DateTime> MissingDays; // days without audit data
    std::string Shown;           // the name as messages show it
    // May be set after some reports were written; those stay in Reports and still reach the
    // manifest.
    bool Failed = false;
    std::string Problem;         // the last line that tells why, when failed
    std::string Messages;        // lines for standard error, in order
    std::vector<WrittenReport> Reports;
    std::vector<ManifestFile> Sources;
};

std::string dayText(DateTime day)
{
    return formatDateTime("yyyy-mm-dd", day);
}

// The audit files a loaded report was made from.
std::vector<std::string> auditFilesRead(const CliReport& report, const BatchReportRequest& request)
{
    // A single-day load names its one file itself; over several days the files have to be found
    // again, day by day.
    if (!request.Report.MultiDay)
        return {report.SingleDayFile};
    std::vector<std::string> files;
    const GeneralDataRecord& station = report.station();
    for (DateTime day = request.Report.FirstDay; day <= request.Report.LastDay; day += 1) {
        // Days the load reported as missing are left out, so a file that turns up after the load
        // isn't listed as a source.
        if (std::find(report.MissingDays.begin(), report.MissingDays.end(), day) != report.MissingDays.end())
            continue;
        const std::string found = findAuditFile(auditFileNameFor(station.text(scLogPath), day, report.FileCode));
        if (!found.empty())
            files.push_back(found);
    }
    return files;
}

// Compares only the date part of each row's time and scans the whole source, so a daily run passes
// over the rows once per day written.
std::size_t rowsOfDay(const ReportRowSource& source, DateTime day)
{
    std::size_t rows = 0;
    for (std::size_t i = 0; i < source.rowCount(); ++i)
        if (dateOf(source.rowRealTime(i)) == dateOf(day))
            ++rows;
    return rows;
}

// Appends the captured lines of a station's load, each naming the station.
void addStationLines(StationOutcome& outcome, const std::string& captured)
{
    std::istringstream lines(captured);
    std::string line;
    while (std::getline(lines, line)) {
        // The loader may have put the program's name in front already; it is cut off so that it
        // appears once, ahead of the station's name. "tallyvox-cli: no file" becomes
        // "tallyvox-cli: KXYZ: no file".
        if (line.rfind(kCliPrefix, 0) == 0)
            line.erase(0, std::string_view(kCliPrefix).size());
        outcome.Messages += kCliPrefix + outcome.Shown + ": " + line + "\n";
        // Each line overwrites the one before, so the last line remains as the reason. It is set
        // for plain notices too and therefore means something only together with Failed.
        outcome.Problem = line;
    }
}

// Runs on a worker thread: it reads the shared request and data and writes only to its own
// outcome. Failures come back inside the outcome instead of as exceptions, because an exception
// leaving a std::thread would end the whole program.
StationOutcome reportStation(const BatchReportRequest& request, const ProgramData& data, int stationIndex,
                             const std::string& folderName)
{
    const GeneralDataRecord& station = data.Stations.row(stationIndex);
    StationOutcome outcome;
    outcome.Station = station.text(scName);
    outcome.StationGUID = station.text(scGUID);
    outcome.Shown = escapeControlCharacters(outcome.Station);
    // Marks the outcome through the reference and also returns a copy of it, so callers can write
    // "return fail(...)" or, as record does, ignore the result.
    const auto fail = [&outcome](const std::string& problem) {
        outcome.Failed = true;
        outcome.Problem = problem;
        outcome.Messages += kCliPrefix + outcome.Shown + ": " + problem + "\n";
        return outcome;
    };
    try {
        CliReportChoice choice = request.Report;
        choice.Loaded = &data;
        // By its place in the list: a GUID may be missing or shared.
        choice.StationIndex = stationIndex;
        // The place in the list selects the station; the name is put in with control characters
        // escaped, replacing the "all" or the pattern of the request.
        choice.Station = outcome.Shown;
        CliReport report;
        // The loader's messages are collected here rather than sent to the shared error stream,
        // where lines of two stations could mix.
        std::ostringstream captured;
        const int rc = loadCliReport(choice, report, captured);
        addStationLines(outcome, captured.str());
        // Copied before the result is tested, so the manifest lists the missing days of a station
        // whose load failed as well.
        outcome.MissingDays = report.MissingDays;
        if (rc != kExitOk) {
            outcome.Failed = true;
            return outcome;
        }

        const std::string folder = withTrailingSeparator(request.OutputFolder) + folderName;
        // A folder that already exists is no error for create_directories; a rerun into the same
        // place goes on.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return fail("cannot create " + folder + ": " + ec.message());

        const ReportModel& model = report.Model;
        const ReportViewRowSource source(model);
        const ReportFormatInfo& format = reportFormat(request.FormatIndex, request.Report.MultiDay);
        const std::vector<std::string> audits = auditFilesRead(report, request);
        // The audit files are described before the first report is saved. One that can't be
        // described fails the station while its folder has no new report yet.
        for (const std::string& path : audits) {
            ManifestFile facts;
            std::string error;
            if (!describeFile(path, facts, error))
                return fail(error);
            // Damage found during the load is carried into the manifest entry of that file.
            if (const auto damaged = report.DamagedFiles.find(path); damaged != report.DamagedFiles.end())
                facts.Damage = damaged->second;
            outcome.Sources.push_back(std::move(facts));
        }

        // Holds what the station's reports have in common; record copies it and fills in file,
        // days, rows, sources, size and hash.
        ManifestReport common;
        common.Station = outcome.Station;
        common.StationGUID = station.text(scGUID);
        common.Format = request.FormatName;
        common.Template = request.Report.Template;
        common.CartFilter = model.cartFilterName();
        common.View = model.activeView().Title;
        common.Where = request.Report.Where;
        common.Header = request.Header;
        common.ShowUnknown = request.Report.ShowUnknown;
        common.HideRecID = request.Report.HideRecID;
        common.SuppressDate = request.SuppressDate;
        common.Zone = station.text(scTimeZoneName);
        common.ObserveDST = station.boolean(scObserveDST);
        // The rules are taken for the years from the first to the last day, so a period across New
        // Year covers both years.
        common.ZoneRules = zoneRulesForYears(common.Zone, decodeDateTime(request.Report.FirstDay).Year,
                                             decodeDateTime(request.Report.LastDay).Year);

        // Adds one saved file to the outcome. It has to be called after the save, since size and
        // SHA-256 are taken from the file on disk. On failure it has already marked the outcome
        // and returns false, and no entry is added.
        const auto record = [&](const std::string& path, DateTime first, DateTime last, std::size_t rows,
                                std::vector<std::string> sources) {
            WrittenReport written;
            written.Path = path;
            written.Entry = common;
            // The manifest names the file relative to the output folder, with a forward slash on
            // each platform.
            written.Entry.File = folderName + "/" + std::filesystem::path(path).filename().string();
            written.Entry.FirstDay = dayText(first);
            written.Entry.LastDay = dayText(last);
            written.Entry.Rows = rows;
            written.Entry.Sources = std::move(sources);
            ManifestFile facts;
            std::string error;
            if (!describeFile(path, facts, error)) {
                fail(error);
                return false;
            }
            written.Entry.Size = facts.Size;
            written.Entry.SHA256 = facts.SHA256;
            outcome.Messages += outcome.Shown + ": " + std::to_string(rows) + " rows written to " + path + "\n";
            outcome.Reports.push_back(std::move(written));
            return true;
        };

        std::string message;
        if (request.Daily) {
            for (DateTime day = request.Report.FirstDay; day <= request.Report.LastDay; day += 1) {
                const std::string name = dailyReportFileName(folder, day, report.FileCode, format.DefaultExt);
                // Remains false when saveAudit succeeds without writing a file for the day. Such a
                // day is skipped, because record would fail to describe a file that isn't there.
                bool wrote = false;
                if (!saveAudit(source, name, format.Code, day, request.SuppressDate, true, request.Header,
                              model.windowName(), message, &wrote))
                    return fail(message);
                if (!wrote)
                    continue;
                std::vector<std::string> sources;
                const std::string expected =
                    findAuditFile(auditFileNameFor(station.text(scLogPath), day, report.FileCode));
                // The day's file is listed only if it was among the files the load used; otherwise
                // the report is recorded with no source.
                if (std::find(audits.begin(), audits.end(), expected) != audits.end())
                    sources.push_back(expected);
                if (!record(name, day, day, rowsOfDay(source, day), std::move(sources)))
                    return outcome;
            }
            return outcome;
        }
        const std::string name = withTrailingSeparator(folder) +
                                 defaultReportFileName(request.FormatIndex, request.Report.FirstDay, report.FileCode);
        // A report over several days is saved with no single day (0) and with texts naming the
        // days without data. A single-day report goes through saveReport with the station's ID and
        // its day.
        const bool ok = request.Report.MultiDay
                            ? saveAudit(source, name, format.Code, 0, false, false, request.Header, model.windowName(),
                                        message, nullptr, noAuditDataTexts(outcome.Station, report.MissingDays))
                            : saveReport(source, name, format.Code, request.Header, station.text(scID),
                                         request.Report.FirstDay, model.windowName(), message);
        if (!ok)
            return fail(message);
        // The result needs no test: if describing the file fails, the outcome is already marked as
        // failed and is returned next.
        record(name, request.Report.FirstDay, request.Report.LastDay, source.rowCount(), audits);
        return outcome;
    } catch (const std::exception& e) {
        return fail(std::string("unexpected error: ") + e.what());
    }
}

// Names on err the stations without a GUID of their own: none (or the
// all-zero one), or one that another station has too.
void warnOfStationGUIDs(const GeneralDataSet& stations, const std::vector<int>& chosen, std::ostream& err)
{
    std::map<std::string, std::vector<int>> byGUID; // GUIDs in upper case
    for (const int i : chosen) {
        const std::string guid = stations.row(i).text(scGUID);
        if (guid.empty() || compareTextNoCase(guid, kNullGUID) == 0) {
            err << kCliPrefix << "warning: station " << escapeControlCharacters(stations.row(i).text(scName))
                << " has no GUID\n";
            continue;
        }
        // Upper case makes two spellings of one GUID meet under one key. The cast to unsigned char
        // is needed because toupper is undefined for negative char values.
        std::string key = guid;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        byGUID[key].push_back(i);
    }
    for (const auto& [guid, sharing] : byGUID) {
        if (sharing.size() < 2)
            continue;
        std::string names;
        for (const int i : sharing)
            names += (names.empty() ? "" : ", ") + escapeControlCharacters(stations.row(i).text(scName));
        // Shows the GUID as the first of the sharing stations has it, not the upper-case key.
        err << kCliPrefix << "warning: stations " << names << " share the GUID "
            << escapeControlCharacters(stations.row(sharing.front()).text(scGUID)) << "\n";
    }
}

// The sources of every station once each, in path order.
std::vector<ManifestFile> mergedSources(const std::vector<StationOutcome>& outcomes)
{
    // The map gives both rules: its order sorts by path, and emplace keeps the first entry when
    // two stations read the same file.
    std::map<std::string, ManifestFile> byPath;
    for (const StationOutcome& outcome : outcomes)
        for (const ManifestFile& file : outcome.Sources)
            byPath.emplace(file.Path, file);
    std::vector<ManifestFile> files;
    for (auto& [_, file] : byPath)
        files.push_back(std::move(file));
    return files;
}

} // namespace

// A name for which this is false shouldn't be passed to runBatchReport, which takes whatever isn't
// a pattern as "all".
bool namesManyStations(const std::string& station)
{
    return compareTextNoCase(station, "all") == 0 || isNamePattern(station);
}

// Cuts the name to the limit first and then replaces byte by byte, so the length stays the same:
// "KXYZ/FM" gives "KXYZ_FM", and a UTF-8 letter of two bytes gives two underscores. Different
// names can end up equal, which stationFolderNames resolves.
std::string stationFolderName(const std::string& stationName)
{
    static const std::string kKept = "-_.,()&'+ ";
    std::string name;
    for (const char c : stationName.substr(0, kMaxStationFolderName)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          kKept.find(c) != std::string::npos;
        name += kept ? c : '_';
    }
    // No hidden folder, and no "." or "..".
    for (std::size_t i = 0; i < name.size() && name[i] == '.'; ++i)
        name[i] = '_';
    return name.empty() ? "_" : name;
}

// Returns one folder per name, in the same order, so the indexes match the list given. "News",
// "news", "News" give "News", "news_2", "News_3": the third finds "news" and "news_2" taken. The
// suffix comes after the length limit and may exceed it.
std::vector<std::string> stationFolderNames(const std::vector<std::string>& stationNames)
{
    std::vector<std::string> folders;
    std::set<std::string> taken; // in lower case: a file system may not tell case apart
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    for (const std::string& name : stationNames) {
        const std::string base = stationFolderName(name);
        std::string folder = base;
        // insert both tests and reserves the name, so the loop ends at the first number not yet
        // taken, including one that an earlier station has as its real name.
        for (int n = 2; !taken.insert(lower(folder)).second; ++n)
            folder = base + "_" + std::to_string(n);
        folders.push_back(std::move(folder));
    }
    return folders;
}

int runBatchReport(const BatchReportRequest& request, std::ostream& out, std::ostream& err)
{
    (void)out;
    ProgramData data;
    std::string problem;
    if (!loadProgramData(request.Report.Home, data, problem))
        return commandFailed(err, problem);
    // A damaged settings file is named once for the run, not once per station.
    if (!data.SettingsNotice.empty()) {
        err << "tallyvox-cli: " << data.SettingsNotice << "\n";
        data.SettingsNotice.clear();
    }
    const bool all = !isNamePattern(request.Report.Station);
    std::vector<int> chosen;
    for (int i = 0; i < data.Stations.count(); ++i)
        if (all || matchesNamePattern(request.Report.Station, data.Stations.row(i).text(scName)))
            chosen.push_back(i);
    if (chosen.empty())
        return commandFailed(err, all ? "no stations in " + data.Settings
                                      : "no station matches " + request.Report.Station + " in " + data.Settings);
    std::vector<std::string> stationNames;
    for (const int i : chosen)
        stationNames.push_back(data.Stations.row(i).text(scName));
    // Each station a folder of its own, even when names are alike.
    const std::vector<std::string> folders = stationFolderNames(stationNames);
    // Only warnings: stations are picked by their place in the list, so a missing or shared GUID
    // doesn't stop the run.
    warnOfStationGUIDs(data.Stations, chosen, err);
    std::error_code ec;
    std::filesystem::create_directories(request.OutputFolder, ec);
    if (ec)
        return commandFailed(err, "cannot create " + request.OutputFolder + ": " + ec.message());

    // Sized before the threads start and never resized while they run. Each index is handed out
    // once, so workers write to different elements and need no lock for them.
    std::vector<StationOutcome> outcomes(chosen.size());
    std::atomic<std::size_t> next{0};
    std::mutex errLock;
    const auto work = [&] {
        // The atomic increment gives each worker a different station; a worker stops when its
        // number passes the end. A slow station holds up only the worker that has it.
        for (std::size_t k = next++; k < chosen.size(); k = next++) {
            outcomes[k] = reportStation(request, data, chosen[k], folders[k]);
            // The lock covers the printing alone, not the report work. A station's lines come out
            // as one block, in the order in which stations finish.
            const std::lock_guard<std::mutex> lock(errLock);
            err << outcomes[k].Messages << std::flush;
        }
    };
    std::vector<std::thread> workers;
    // A single chosen station gets a single thread.
    const unsigned count = std::min<unsigned>(kWorkers, static_cast<unsigned>(chosen.size()));
    for (unsigned w = 0; w < count; ++w)
        workers.emplace_back(work);
    // Must come before the outcomes are read below, and before the locals that work captured by
    // reference go out of scope.
    for (std::thread& worker : workers)
        worker.join();

    ReportManifest manifest;
    manifest.Created = utcTimestamp(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
    manifest.Program = std::string("tallyvox-cli ") + TALLYVOX_VERSION;
    std::vector<std::string> failedNames;
    // Goes by the station list, not by the order of finishing, so the manifest's order doesn't
    // depend on thread timing.
    for (StationOutcome& outcome : outcomes) {
        // Moves only the report entries out; the outcome's Sources are still needed by
        // mergedSources after the loop.
        for (WrittenReport& written : outcome.Reports)
            manifest.Reports.push_back(std::move(written.Entry));
        if (outcome.Failed) {
            manifest.Failed.push_back({outcome.Station, outcome.Problem});
            failedNames.push_back(outcome.Shown);
        }
        if (!outcome.MissingDays.empty())
            manifest.MissingDays.push_back({outcome.Station, outcome.StationGUID, isoDayList(outcome.MissingDays)});
    }
    manifest.Sources = mergedSources(outcomes);
    const std::string manifestPath = withTrailingSeparator(request.OutputFolder) + kManifestFileName;
    std::string error;
    // Written even if stations failed, so that the manifest also records the failures. If it can't
    // be written, the run fails whatever the stations did.
    if (!writeFileAtomically(manifestPath, manifestText(manifest), &error))
        return commandFailed(err, "cannot write " + manifestPath + ": " + error);
    err << manifest.Reports.size() << (manifest.Reports.size() == 1 ? " report" : " reports") << " of "
        << chosen.size() << (chosen.size() == 1 ? " station" : " stations") << " written; manifest "
        << manifestPath << "\n";
    if (failedNames.empty())
        return kExitOk;
    std::string names;
    for (const std::string& name : failedNames)
        names += (names.empty() ? "" : ", ") + name;
    err << kCliPrefix << failedNames.size() << (failedNames.size() == 1 ? " station" : " stations")
        << " failed: " << names << "\n";
    // One failed station is enough for this exit code, although the reports of the others and the
    // manifest are in place.
    return kExitFailed;
}

} // namespace tvx::cli
