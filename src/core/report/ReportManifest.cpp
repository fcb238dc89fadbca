#include "core/report/ReportManifest.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings/TimeZones.h"
#include "core/util/FileDigest.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kManifestTooLarge = "larger than 64 MB, which no manifest of a run is; not read";
constexpr const char* kAbsolutePaths = "absolute";
constexpr const char* kRelativePaths = "relative";

bool hasAbsoluteSourcePaths(const ReportManifest& manifest)
{
    if (manifest.AbsoluteSourcePaths)
        return true;
    for (const ManifestFile& source : manifest.Sources)
        if (source.Path.starts_with('/'))
            return true;
    return false;
}

JsonValue stringList(const std::vector<std::string>& texts)
{
    JsonValue list = JsonValue::array();
    for (const std::string& text : texts)
        list.append(text);
    return list;
}

JsonValue fileToJson(const ManifestFile& file)
{
    JsonValue json = JsonValue::object();
    json.set("path", file.Path);
    json.set("size", file.Size);
    json.set("modified", file.Modified);
    json.set("sha256", file.SHA256);
    if (!file.Damage.empty())
        json.set("damage", file.Damage);
    return json;
}

JsonValue reportToJson(const ManifestReport& report)
{
    JsonValue json = JsonValue::object();
    json.set("file", report.File);
    json.set("station", report.Station);
    json.set("stationGuid", report.StationGUID);
    json.set("firstDay", report.FirstDay);
    json.set("lastDay", report.LastDay);
    json.set("format", report.Format);
    json.set("template", report.Template);
    JsonValue filters = JsonValue::object();
    filters.set("cartFilter", report.CartFilter);
    filters.set("view", report.View);
    filters.set("where", report.Where);
    filters.set("showUnknown", report.ShowUnknown);
    filters.set("hideRecId", report.HideRecID);
    json.set("filters", std::move(filters));
    json.set("header", report.Header);
    json.set("suppressDate", report.SuppressDate);
    JsonValue zone = JsonValue::object();
    zone.set("key", report.Zone);
    zone.set("observeDst", report.ObserveDST);
    JsonValue rules = JsonValue::array();
    for (const ManifestZoneRule& rule : report.ZoneRules) {
        JsonValue r = JsonValue::object();
        r.set("year", rule.Year);
        r.set("bias", rule.Bias);
        r.set("daylightBias", rule.DaylightBias);
        r.set("daylightStart", rule.DaylightStart);
        r.set("standardStart", rule.StandardStart);
        rules.append(std::move(r));
    }
    zone.set("rules", std::move(rules));
    json.set("zone", std::move(zone));
    json.set("rows", report.Rows);
    json.set("size", report.Size);
    json.set("sha256", report.SHA256);
    json.set("sources", stringList(report.Sources));
    return json;
}

bool isSha256(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool readCount(const JsonValue& value, unsigned long long& count)
{
    const double number = value.asNumber();
    if (!value.isNumber() || number < 0 || number != std::floor(number) || number > 9007199254740992.0)
        return false;
    count = static_cast<unsigned long long>(number);
    return true;
}

// Whether a relative path has a ".." among its names.
bool climbsOut(const std::string& path)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// A missing member reads as 0, as before; a number that is not whole or
// does not fit an int is refused.
bool readWholeNumber(const JsonValue& value, int& number)
{
    const double d = value.asNumber();
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::floor(d))
        return false;
    number = static_cast<int>(d);
    return true;
}

bool fileFromJson(const JsonValue& json, ManifestFile& file, std::string& problem)
{
    file.Path = json.member("path").asString();
    file.Modified = json.member("modified").asString();
    file.SHA256 = json.member("sha256").asString();
    file.Damage = json.member("damage").asString();
    if (file.Path.empty() || !readCount(json.member("size"), file.Size) || !isSha256(file.SHA256)) {
        problem = "an audit file entry without a path, size or SHA-256";
        return false;
    }
    return true;
}

bool reportFromJson(const JsonValue& json, ManifestReport& report, std::string& problem)
{
    report.File = json.member("file").asString();
    report.Station = json.member("station").asString();
    report.StationGUID = json.member("stationGuid").asString();
    report.FirstDay = json.member("firstDay").asString();
    report.LastDay = json.member("lastDay").asString();
    report.Format = json.member("format").asString();
    report.Template = json.member("template").asString();
    const JsonValue& filters = json.member("filters");
    report.CartFilter = filters.member("cartFilter").asString();
    report.View = filters.member("view").asString();
    report.Where = filters.member("where").asString();
    report.ShowUnknown = filters.member("showUnknown").asBool();
    report.HideRecID = filters.member("hideRecId").asBool();
    report.Header = json.member("header").asBool();
    report.SuppressDate = json.member("suppressDate").asBool();
    const JsonValue& zone = json.member("zone");
    report.Zone = zone.member("key").asString();
    report.ObserveDST = zone.member("observeDst").asBool();
    const JsonValue& rules = zone.member("rules");
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const JsonValue& r = rules.at(i);
        ManifestZoneRule rule;
        if (!readWholeNumber(r.member("year"), rule.Year) || !readWholeNumber(r.member("bias"), rule.Bias) ||
            !readWholeNumber(r.member("daylightBias"), rule.DaylightBias)) {
            problem = "a zone rule whose year or bias is not a whole number";
            return false;
        }
        rule.DaylightStart = r.member("daylightStart").asString();
        rule.StandardStart = r.member("standardStart").asString();
        report.ZoneRules.push_back(std::move(rule));
    }
    report.SHA256 = json.member("sha256").asString();
    const JsonValue& sources = json.member("sources");
    for (std::size_t i = 0; i < sources.size(); ++i)
        report.Sources.push_back(sources.at(i).asString());
    if (report.File.empty() || !readCount(json.member("size"), report.Size) ||
        !readCount(json.member("rows"), report.Rows) || !isSha256(report.SHA256)) {
        problem = "a report entry without a file, size, row count or SHA-256";
        return false;
    }
    // A report's file is always inside the manifest's folder.
    if (report.File.front() == '/' || climbsOut(report.File)) {
        problem = "a report file outside the manifest's folder: " + report.File;
        return false;
    }
    return true;
}

} // namespace

JsonValue manifestToJson(const ReportManifest& manifest)
{
    JsonValue json = JsonValue::object();
    json.set("kind", kManifestKind);
    json.set("version", kManifestVersion);
    json.set("created", manifest.Created);
    json.set("program", manifest.Program);
    JsonValue reports = JsonValue::array();
    for (const ManifestReport& report : manifest.Reports)
        reports.append(reportToJson(report));
    json.set("reports", std::move(reports));
    JsonValue sources = JsonValue::array();
    for (const ManifestFile& source : manifest.Sources)
        sources.append(fileToJson(source));
    json.set("auditFiles", std::move(sources));
    json.set("auditFilePaths", hasAbsoluteSourcePaths(manifest) ? kAbsolutePaths : kRelativePaths);
    JsonValue failed = JsonValue::array();
    for (const ManifestFailure& failure : manifest.Failed) {
        JsonValue f = JsonValue::object();
        f.set("station", failure.Station);
        f.set("problem", failure.Problem);
        failed.append(std::move(f));
    }
    json.set("failed", std::move(failed));
    JsonValue missing = JsonValue::array();
    for (const ManifestMissingDays& station : manifest.MissingDays) {
        JsonValue m = JsonValue::object();
        m.set("station", station.Station);
        m.set("stationGuid", station.StationGUID);
        m.set("days", stringList(station.Days));
        missing.append(std::move(m));
    }
    json.set("missingDays", std::move(missing));
    return json;
}

bool manifestFromJson(const JsonValue& json, ReportManifest& manifest, std::string& problem)
{
    manifest = ReportManifest{};
    if (json.member("kind").asString() != kManifestKind) {
        problem = "not a report manifest (its \"kind\" is not \"" + std::string(kManifestKind) + "\")";
        return false;
    }
    if (json.member("version").asNumber() != kManifestVersion) {
        problem = "a manifest of another version";
        return false;
    }
    manifest.Created = json.member("created").asString();
    manifest.Program = json.member("program").asString();
    const JsonValue& reports = json.member("reports");
    const JsonValue& sources = json.member("auditFiles");
    if (!reports.isArray() || !sources.isArray()) {
        problem = "a manifest without its \"reports\" and \"auditFiles\" lists";
        return false;
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
        ManifestReport report;
        if (!reportFromJson(reports.at(i), report, problem))
            return false;
        manifest.Reports.push_back(std::move(report));
    }
    // An audit file is named relative to the manifest's folder and stays in
    // it, unless the manifest says it was written with absolute paths.
    manifest.AbsoluteSourcePaths = json.member("auditFilePaths").asString() == kAbsolutePaths;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        ManifestFile file;
        if (!fileFromJson(sources.at(i), file, problem))
            return false;
        if (!manifest.AbsoluteSourcePaths && (file.Path.front() == '/' || climbsOut(file.Path))) {
            problem = "an audit file outside the manifest's folder: " + file.Path;
            return false;
        }
        manifest.Sources.push_back(std::move(file));
    }
    const JsonValue& failed = json.member("failed");
    for (std::size_t i = 0; i < failed.size(); ++i)
        manifest.Failed.push_back({failed.at(i).member("station").asString(), failed.at(i).member("problem").asString()});
    const JsonValue& missing = json.member("missingDays");
    for (std::size_t i = 0; i < missing.size(); ++i) {
        ManifestMissingDays station{missing.at(i).member("station").asString(),
                                    missing.at(i).member("stationGuid").asString(), {}};
        const JsonValue& days = missing.at(i).member("days");
        for (std::size_t d = 0; d < days.size(); ++d)
            station.Days.push_back(days.at(d).asString());
        manifest.MissingDays.push_back(std::move(station));
    }
    return true;
}

bool manifestFromText(std::string_view text, ReportManifest& manifest, std::string& problem)
{
    JsonValue json;
    return readJson(text, json, problem) && manifestFromJson(json, manifest, problem);
}

bool readManifestFile(const std::string& path, ReportManifest& manifest, std::string& problem)
{
    // O_NONBLOCK: a FIFO in the manifest's place must not block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    FileDescriptorCloser closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > kMaxManifestSize) {
        problem = kManifestTooLarge;
        return false;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = std::string("cannot read it: ") + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same size.
        if (text.size() + static_cast<std::size_t>(n) > kMaxManifestSize) {
            problem = kManifestTooLarge;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return manifestFromText(text, manifest, problem);
}

std::string utcTimestamp(long long unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

bool describeFile(const std::string& path, ManifestFile& facts, std::string& error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + " is not a file";
        return false;
    }
    facts.Path = path;
    facts.Size = static_cast<unsigned long long>(info.st_size);
    facts.Modified = utcTimestamp(static_cast<long long>(info.st_mtim.tv_sec));
    return sha256OfFile(path, facts.SHA256, error);
}

std::vector<ManifestZoneRule> zoneRulesForYears(const std::string& zoneKey, int firstYear, int lastYear)
{
    std::vector<ManifestZoneRule> rules;
    for (int year = firstYear; year <= lastYear; ++year) {
        TimeZoneInformation zone;
        if (!getTimeZoneInfo(zoneKey, year, zone))
            continue;
        ManifestZoneRule rule;
        rule.Year = year;
        rule.Bias = zone.Bias;
        rule.DaylightBias = zone.DaylightBias;
        rule.DaylightStart = zoneRuleText(zone.DaylightDate);
        rule.StandardStart = zoneRuleText(zone.StandardDate);
        rules.push_back(std::move(rule));
    }
    return rules;
}

ManifestCheckResult checkManifest(const ReportManifest& manifest, const std::string& folder)
{
    ManifestCheckResult result;
    const auto check = [&result](const std::string& shownPath, const std::string& path, unsigned long long size,
                                 const std::string& sha256, const std::string* modified, bool isReport) {
        ManifestFile now;
        std::string error;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            result.Findings.push_back({ManifestFinding::Kind::Missing, isReport, shownPath, "missing"});
            return;
        }
        if (!describeFile(path, now, error)) {
            result.Findings.push_back({ManifestFinding::Kind::Missing, isReport, shownPath, error});
            return;
        }
        std::string detail;
        const auto add = [&detail](const std::string& text) { detail += (detail.empty() ? "" : ", ") + text; };
        if (now.Size != size)
            add("size " + std::to_string(now.Size) + ", was " + std::to_string(size));
        if (now.SHA256 != sha256)
            add("SHA-256 differs");
        if (modified && now.Modified != *modified)
            add("modified " + now.Modified + ", was " + *modified);
        if (!detail.empty())
            result.Findings.push_back({ManifestFinding::Kind::Changed, isReport, shownPath, detail});
    };
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (const ManifestReport& report : manifest.Reports) {
        check(report.File, base + report.File, report.Size, report.SHA256, nullptr, true);
        ++result.ReportsChecked;
    }
    for (const ManifestFile& source : manifest.Sources) {
        check(source.Path, source.Path.starts_with('/') ? source.Path : base + source.Path, source.Size,
              source.SHA256, &source.Modified, false);
        ++result.SourcesChecked;
    }
    return result;
}

} // namespace tvx
