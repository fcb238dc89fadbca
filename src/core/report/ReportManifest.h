#pragma once
// The manifest of a run that wrote reports (manifest.json beside them): what
// each report is (station, days, format, template and filters, time zone and
// the daylight-saving rules used, rows) with the size and SHA-256 of its
// file, and the size, modification time and SHA-256 of every audit file
// read. Checking a manifest tells which of those files changed or went
// missing since.

#include <string>
#include <string_view>
#include <vector>

namespace tvx {

inline constexpr const char* kManifestFileName = "manifest.json";
// The value of the manifest's "kind" member.
inline constexpr const char* kManifestKind = "tallyvox-report-manifest";
inline constexpr int kManifestVersion = 1;
// The values of the manifest's "auditFilePaths" member.
inline constexpr const char* kManifestAbsolutePaths = "absolute";
inline constexpr const char* kManifestRelativePaths = "relative";

// The daylight-saving rule of one year of a report's range.
struct ManifestZoneRule {
    int Year = 0;
    int Bias = 0;            // minutes; UTC = local standard time + bias
    int DaylightBias = 0;    // minutes added in daylight time
    std::string DaylightStart; // zoneRuleText of the transitions
    std::string StandardStart;
};

struct ManifestReport {
    std::string File;        // relative to the manifest's folder, '/' between names
    std::string Station;     // the station's name
    std::string StationGUID;
    std::string FirstDay, LastDay; // "yyyy-mm-dd"
    std::string Format;      // the --format name
    std::string Template, CartFilter, View, Where;
    bool Header = false, ShowUnknown = false, HideRecID = false, SuppressDate = false;
    std::string Zone;        // the station's time zone key name
    bool ObserveDST = false;
    std::vector<ManifestZoneRule> ZoneRules;
    unsigned long long Rows = 0;
    unsigned long long Size = 0;
    std::string SHA256;
    std::vector<std::string> Sources; // paths of the audit files the report was made from
};

// A file as the manifest records it.
struct ManifestFile {
    std::string Path;
    unsigned long long Size = 0;
    std::string Modified;    // UTC, "yyyy-mm-ddThh:nn:ssZ"
    std::string SHA256;
    std::string Damage;      // what is wrong with an audit file read, as the command said it; empty when sound
};

struct ManifestFailure {
    std::string Station;
    std::string Problem;
};

// The days of a station's range that had no audit data (no file, an empty or
// unreadable one, or one of other days), as "yyyy-mm-dd" in order.
struct ManifestMissingDays {
    std::string Station;
    std::string StationGUID;
    std::vector<std::string> Days;
};

struct ReportManifest {
    std::string Created;     // UTC, as Modified
    std::string Program;     // "tallyvox-cli <version>"
    std::vector<ManifestReport> Reports;
    std::vector<ManifestFile> Sources;
    std::vector<ManifestFailure> Failed;
    std::vector<ManifestMissingDays> MissingDays; // stations with such days only
    // The audit files are named by absolute paths (also set when writing
    // whenever one of them is), so they may lie outside the manifest's folder.
    bool AbsoluteSourcePaths = false;
};

// The JSON text of a manifest: its members in a fixed order, indented by two
// spaces, ending with a line end. Text that is not UTF-8 is written as if
// each of its bytes were a Latin-1 character. "auditFilePaths" says
// "absolute" when AbsoluteSourcePaths is set or an audit file is named by an
// absolute path.
std::string manifestText(const ReportManifest& manifest);

// Reads the JSON text of a manifest; false with problem when the text is not
// JSON ("line L, column C: what is wrong") or not a manifest this program can
// read: among others, one naming a report, or an audit file, outside the
// manifest's folder (an absolute path, or one that climbs out with ".."),
// unless its "auditFilePaths" member says the audit files were named by
// absolute paths. Only what a manifest holds is kept: members it does not
// know are read past, and a text that would make the reader hold more than a
// few times its own size is refused, so memory stays bounded by the text.
bool manifestFromText(std::string_view text, ReportManifest& manifest, std::string& problem);

// A manifest file larger than this is refused unread.
inline constexpr unsigned long long kMaxManifestSize = 64ull << 20;
// Reads a manifest file; false with problem when it is not a plain file, is
// larger than kMaxManifestSize or is not a manifest (see manifestFromText).
bool readManifestFile(const std::string& path, ReportManifest& manifest, std::string& problem);

// The size, modification time and SHA-256 of a file; false with error when it
// cannot be read.
bool describeFile(const std::string& path, ManifestFile& facts, std::string& error);

// A date-time of the Unix clock as "yyyy-mm-ddThh:nn:ssZ".
std::string utcTimestamp(long long unixSeconds);

// The daylight-saving rules of a zone for the years of a range; a year whose
// rule cannot be read is left out.
std::vector<ManifestZoneRule> zoneRulesForYears(const std::string& zoneKey, int firstYear, int lastYear);

struct ManifestFinding {
    enum class Kind { Changed, Missing };
    Kind What = Kind::Changed;
    bool IsReport = true;    // a report, else an audit file
    std::string Path;        // as the manifest names it
    std::string Detail;      // what differs ("size 120, expected 118", "SHA-256 differs", ...)
};

struct ManifestCheckResult {
    std::size_t ReportsChecked = 0;
    std::size_t SourcesChecked = 0;
    std::vector<ManifestFinding> Findings; // empty when everything is unchanged
};

// Checks every report and audit file of a manifest (named relative to folder,
// but for audit files named by absolute paths): size and SHA-256, and for
// audit files the modification time as well.
ManifestCheckResult checkManifest(const ReportManifest& manifest, const std::string& folder);

} // namespace tvx
