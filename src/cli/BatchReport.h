#pragma once
// tallyvox-cli report for many stations at once (--station all, or a
// pattern such as 'K*'): one report per station (or per station and day),
// made two stations at a time, each in a folder of its own under the output
// folder, with manifest.json beside those folders. A station that fails is
// named on standard error and the others go on.

#include <ostream>
#include <string>
#include <vector>

#include "cli/CliReportLoad.h"
#include "core/util/DateTime.h"

namespace tvx::cli {

struct BatchReportRequest {
    // What every station's report shows; its Station is "all" or a name pattern.
    CliReportChoice Report;
    bool Header = false, SuppressDate = false;
    int FormatIndex = 0;
    std::string FormatName;
    std::string OutputFolder;    // the folder that gets the station folders and the manifest
    bool Daily = false;          // one file per day (--daily-dir)
};

// Whether --station names many stations: "all" (any case) or a pattern.
bool namesManyStations(const std::string& station);

// The folder of a station's reports: its name (its first
// kMaxStationFolderName bytes), with every character that is not a letter,
// digit, space or one of "-_.,()&'+" replaced by '_', and so are the dots it
// starts with (no hidden folder, no "." or ".."); "_" for an empty name.
inline constexpr std::size_t kMaxStationFolderName = 100;
std::string stationFolderName(const std::string& stationName);
// The folders of the stations of one run, in their order: stationFolderName,
// and "_2", "_3", ... behind a name that an earlier station has already
// taken (without regard to case).
std::vector<std::string> stationFolderNames(const std::vector<std::string>& stationNames);

// Runs the reports; kExitOk when every station was written, kExitFailed when
// any failed (or none matched), kExitUsage for a wrong request.
int runBatchReport(const BatchReportRequest& request, std::ostream& out, std::ostream& err);

} // namespace tvx::cli
