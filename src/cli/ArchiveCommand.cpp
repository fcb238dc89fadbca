/*
 * Brings the audit days of chosen stations into an archive, or checks what an archive already
 * holds. Both ways share the option checks, the loading of the program data and the opening of the
 * archive; verify then branches off before stations are chosen. The summary line goes to the
 * output stream and decides the exit code, while notices and progress go to the error stream.
 */
#include "cli/ArchiveCommand.h"

#include "cli/CliArchive.h"
#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/CliProgress.h"
#include "cli/ProgramData.h"
#include "core/archive/ArchiveIngest.h"
#include "core/archive/ArchiveVerify.h"
#include "core/settings/Stations.h"
#include "core/util/NamePattern.h"

namespace tvx::cli {

namespace {

constexpr const char* kCommand = "archive";

// The stations --station names: all, a pattern of names, or one name or GUID.
bool chooseArchiveStations(const ProgramData& data, const std::string& wanted, std::vector<int>& chosen,
                           std::string& problem)
{
    // "all" is compared without regard to case. Matches are appended to chosen in the order of the
    // station list, and problem is set only when nothing matched.
    if (compareTextNoCase(wanted, "all") == 0 || isNamePattern(wanted)) {
        const bool all = !isNamePattern(wanted);
        for (int i = 0; i < data.Stations.count(); ++i)
            if (all || matchesNamePattern(wanted, data.Stations.row(i).text(scName)))
                chosen.push_back(i);
        if (chosen.empty())
            problem = all ? "no stations in " + data.Settings : "no station matches " + wanted + " in " + data.Settings;
        return !chosen.empty();
    }
    return chooseStations(data.Stations, {wanted}, chosen, problem);
}

const char* fileStateText(ArchivedFileState state)
{
    switch (state) {
    case ArchivedFileState::Unchanged: return "unchanged";
    case ArchivedFileState::Changed: return "changed";
    case ArchivedFileState::Gone: return "gone";
    }
    return "";
}

// Limits the check to one station when one is named, after turning its name into the GUID the
// archive is asked for; an unknown station ends the command before anything is read.
int verify(const ArchiveOptions& o, const ProgramData& data, ArchiveStore& store, std::ostream& out, std::ostream& err)
{
    std::string guid, problem;
    if (!o.Station.empty()) {
        const int i = findStationIndex(data.Stations, o.Station);
        if (i < 0)
            return commandFailed(err, "station " + o.Station + " not found");
        guid = data.Stations.row(i).text(scGUID);
    }
    ArchiveVerifyReport report;
    // A line for each day that is not as archived: bytes that fail their
    // SHA-256, or an audit file that changed or is gone.
    const bool read = verifyArchive(store, guid, report, problem, [&](const ArchiveVerifyDay& day) {
        if (day.Intact && day.File == ArchivedFileState::Unchanged)
            return;
        // Both words are padded to eight characters so the station names line up. A line may say
        // intact and still appear, because the bytes match while the audit file has changed or is
        // gone.
        out << (day.Intact ? "intact  " : "CORRUPT ") << day.Day.StationName << " "
            << formatDateTime("yyyy-mm-dd", day.Day.Day) << " " << day.Day.FileName << " (file "
            << fileStateText(day.File) << ")\n";
    });
    if (!read)
        return commandFailed(err, problem);
    out << report.line() << "\n";
    // The exit code follows the report, so a script can tell a failed check without parsing the
    // lines.
    return report.ok() ? kExitOk : kExitFailed;
}

} // namespace

int runArchive(const ArchiveOptions& o, std::ostream& out, std::ostream& err)
{
    // Verifying may run without a station; archiving has to be told which ones, if only by "all".
    if (!o.Verify && o.Station.empty())
        return usageError(err, kCommand, "--station is required");
    DateTime first = 0, last = 0;
    std::string problem;
    // Without --date both days stay 0 and are passed on to ingestArchive like that. The last
    // argument is fixed to true here, where the affidavit command passes its ForceRange option.
    if (!o.Date.empty() && !parseDayRange(o.Date, o.To, first, last, problem, true))
        return usageError(err, kCommand, problem);
    if (o.Date.empty() && !o.To.empty())
        return usageError(err, kCommand, "--to goes with --date");

    ProgramData data;
    if (!loadProgramData(o.Home, data, problem))
        return commandFailed(err, problem);
    if (!data.SettingsNotice.empty())
        err << "tallyvox-cli: " << data.SettingsNotice << "\n";
    // A location given on the command line is enough by itself, and so is one from the settings;
    // only when both are missing does the command stop.
    if (o.Location.empty() && data.ArchiveLocation.empty())
        return usageError(err, kCommand, "no archive: give --archive LOCATION or set [Archive] Location in " + data.Settings);
    CliArchive archive;
    if (!openCliArchive(o.Location, data.ArchiveLocation, o.Verify, archive, problem))
        return commandFailed(err, problem);
    if (o.Verify)
        return verify(o, data, *archive.Store, out, err);

    std::vector<int> chosen;
    if (!chooseArchiveStations(data, o.Station, chosen, problem))
        return commandFailed(err, problem);
    std::vector<ArchiveStation> stations;
    for (const int i : chosen)
        stations.push_back(archiveStationOf(data.Stations.row(i)));
    RunProgress progress(err, standardErrorIsTerminal());
    const ArchiveIngestSummary summary =
        ingestArchive(*archive.Store, stations, first, last, [&](const ArchiveIngestProgress& step) {
            // The progress display is cleared before a message is written, since both use the same
            // stream. Steps without a result or without text only move the percentage.
            if (step.Result != nullptr && !step.Result->Text.empty()) {
                progress.clear();
                err << "tallyvox-cli: " << step.Result->Text << "\n";
            }
            // The test also keeps the division from a zero total. With 3 of 8 done, 3 * 100 / 8
            // shows 37.
            if (step.Total > 0)
                progress.show(static_cast<int>(step.Done * 100 / step.Total), step.Day);
            return true;
        });
    progress.clear();
    out << summary.line() << "\n";
    return summary.failed() ? kExitFailed : kExitOk;
}

} // namespace tvx::cli
