#pragma once
// The report of one station for a day or a range of days, loaded as the
// report and summary commands need it: the program folder's stations, cart
// categories, template and view store, then the audit files.

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/report/ReportModel.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx::cli {

struct ProgramData;

struct CliReportChoice {
    std::string Home;                 // --home; empty for the usual program folder
    // The program folder's data when already loaded (the program folder then
    // set): several reports made at once read it once.
    const ProgramData* Loaded = nullptr;
    std::string Station;              // name or GUID
    // The station at this place in the list, when set (0 or more): stations
    // sharing a GUID, or without one, are each their own.
    int StationIndex = -1;
    std::string Template{kAllDataEntry};
    std::string CartFilter, View, Where;
    bool ShowUnknown = false;
    bool HideRecID = false;
    DateTime FirstDay = 0;
    DateTime LastDay = 0;
    bool MultiDay = false;
    // A range whose view shows the rows in the order of the days is written
    // day by day straight to a file, as format StreamCode (3 to 5) with or
    // without its header line, when StreamPath is set: it names the file
    // from the station's file code. Otherwise the whole range is loaded.
    std::function<std::string(const std::string& fileCode)> StreamPath;
    int StreamCode = 0;
    bool StreamHeader = false;
    // A day without rows (yet) is loaded all the same (report --follow).
    bool AllowNoRows = false;
    // The walk of a range shows its progress on err (a terminal).
    bool ShowProgress = false;
    // Only records whose bytes are all written (report --follow shows a cut
    // last record once it is whole).
    bool WholeRecordsOnly = false;
    // --archive: the days come from this group archive (its archived bytes
    // for an archived day, the audit file for the others); empty: the
    // settings' archive, if any.
    std::string ArchiveLocation;
};

struct CliReport {
    GeneralDataSet Stations;
    GeneralDataSet Categories;        // sorted by name, as the program lists them
    int StationIndex = -1;
    ReportModel Model;
    std::string FileCode;             // the station's two-character file code
    std::string SingleDayFile;        // the audit file of a single-day report (as archived, when from the archive)
    bool SingleDayArchived = false;   // the single day came from the archive
    int64_t SingleDayWholeBytes = 0;  // its bytes up to the end of its last whole record
    DstState SingleDayDst;            // the day's daylight-saving state
    std::vector<DateTime> MissingDays; // days of a range without audit data (no file, unreadable, other days'), in order
    std::map<std::string, std::string> DamagedFiles; // audit file read -> what is wrong with it
    bool Streamed = false;            // the range was written day by day (Model holds its last days)
    std::size_t RowsWritten = 0;      // rows written when streamed

    const GeneralDataRecord& station() const { return Stations.row(StationIndex); }
};

// Loads the report; problems go to err as "tallyvox-cli: ..." lines, among
// them every day of a range without audit data. Returns kExitOk when the
// report shows rows, else the exit status to end with.
int loadCliReport(const CliReportChoice& choice, CliReport& report, std::ostream& err);

} // namespace tvx::cli
