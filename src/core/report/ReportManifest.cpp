/*
 * Reads a run's manifest, gathers the facts recorded in one, and later checks files against those
 * facts. The check describes each file afresh with the same function that yields size, time and
 * digest, so both sides compare in the same form. Differences are collected as findings and do not
 * stop the check, so one pass covers every report and source listed.
 */
#include "core/report/ReportManifest.h"

#include <cerrno>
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

} // namespace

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
    // Asking the open descriptor rather than the path means the file tested is the one read below.
    // A FIFO or folder is turned away here, before any read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a file";
        return false;
    }
    // Checked before the reserve, so an oversized file does not cause an equally large allocation.
    if (static_cast<unsigned long long>(info.st_size) > kMaxManifestSize) {
        problem = kManifestTooLarge;
        return false;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal arrived before any data did; the read is simply repeated.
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
    // gmtime_r fills this local struct instead of the C library's shared one. It returns null when
    // the year cannot be represented, and the result is then empty.
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return {};
    char text[32];
    // 0 gives "1970-01-01T00:00:00Z", 20 characters, which fits the buffer with its terminator.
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
    // The digest comes last, so when it fails the path, size and time in facts are already set;
    // use facts only after true.
    return sha256OfFile(path, facts.SHA256, error);
}

std::vector<ManifestZoneRule> zoneRulesForYears(const std::string& zoneKey, int firstYear, int lastYear)
{
    std::vector<ManifestZoneRule> rules;
    for (int year = firstYear; year <= lastYear; ++year) {
        TimeZoneInformation zone;
        // A year without zone data is left out, so the result can have gaps: find an entry by its
        // Year, not by its position. A firstYear after lastYear gives an empty list.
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
    // Compares one file with its recorded facts and adds at most one finding. A null modified
    // skips the time comparison, as is done for reports.
    const auto check = [&result](const std::string& shownPath, const std::string& path, unsigned long long size,
                                 const std::string& sha256, const std::string* modified, bool isReport) {
        ManifestFile now;
        std::string error;
        struct stat info {};
        // Looked at first so that an absent file reads just "missing"; describeFile's longer error
        // is kept for a file that exists but cannot be read.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            result.Findings.push_back({ManifestFinding::Kind::Missing, isReport, shownPath, "missing"});
            return;
        }
        if (!describeFile(path, now, error)) {
            result.Findings.push_back({ManifestFinding::Kind::Missing, isReport, shownPath, error});
            return;
        }
        std::string detail;
        // Joins the differences into one text, such as "size 120, was 100, SHA-256 differs".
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
    // An empty folder stays empty, leaving names relative to the current folder; a slash added
    // there would point at the root.
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (const ManifestReport& report : manifest.Reports) {
        check(report.File, base + report.File, report.Size, report.SHA256, nullptr, true);
        ++result.ReportsChecked;
    }
    for (const ManifestFile& source : manifest.Sources) {
        // An absolute source path is used as it stands, a relative one is looked up under folder.
        // The finding shows the path as the manifest has it.
        check(source.Path, source.Path.starts_with('/') ? source.Path : base + source.Path, source.Size,
              source.SHA256, &source.Modified, false);
        ++result.SourcesChecked;
    }
    return result;
}

} // namespace tvx
