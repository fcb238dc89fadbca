/*
 * Brings station days from audit files into the archive store. ingestArchive first lists the days
 * of each station, from a date range or a folder scan, so that progress can report a total. It
 * then finds each day's file and hands it to ingestArchiveDay, which compares it with the archived
 * day, decodes it and has the store replace the day. The results feed the counters and problem
 * texts of the summary.
 */
#include "core/archive/ArchiveIngest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/archive/ArchiveRows.h"
#include "core/engine/AuditFileDay.h"
#include "core/report/MultiDayReport.h"
#include "core/settings/Stations.h"
#include "core/util/FileDigest.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

std::string dayText(DateTime day) { return formatDateTime("mm/dd/yyyy", day); }

bool modificationTime(const std::string& file, int64_t& ns)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    // Widened to 64 bits before the product, which would not fit in 32. A time of 2 s and 5 ns
    // becomes 2000000005.
    ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The length test must come first, since std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

ArchiveStation archiveStationOf(const GeneralDataRecord& station)
{
    ArchiveStation s;
    s.GUID = station.text(scGUID);
    s.Name = station.text(scName);
    s.CallLetters = station.text(scID);
    s.StationNo = station.text(scNo);
    s.FileCode = stationFileCode(s.StationNo);
    s.LogPath = station.text(scLogPath);
    s.ZoneKey = station.text(scTimeZoneName);
    s.ZoneText = station.text(scTimeZoneText);
    s.ObserveDST = station.boolean(scObserveDST);
    return s;
}

ArchiveDayResult ingestArchiveDay(ArchiveStore& store, const ArchiveStation& station, DateTime day,
                                  const std::string& file, int64_t nowSecs)
{
    // The outcome starts as Failed, so the early returns for failures need to set only the text.
    ArchiveDayResult result;
    const std::string subject = "The audit file " + file + " of " + station.Name + " for " + dayText(day);
    std::string bytes;
    int64_t modified = 0;
    if (!readWholeFile(file, bytes) || !modificationTime(file, modified)) {
        result.Text = subject + " could not be read.";
        return result;
    }
    ArchivedDay archived;
    bool found = false;
    std::string message;
    if (!store.findDay(station.GUID, day, archived, found, message)) {
        result.Text = message;
        return result;
    }
    const std::string sha = sha256Hex(bytes);
    const int64_t size = static_cast<int64_t>(bytes.size());
    // All three must match. A file with the same bytes but a new modification time goes on to be
    // decoded and stored again, and then counts as Changed.
    if (found && archived.Size == size && archived.ModifiedNs == modified && archived.Sha256 == sha) {
        result.Outcome = ArchiveDayOutcome::Unchanged;
        return result;
    }
    ArchiveDayDecode decoded;
    // Decoded ahead of the refusals below because the damage test needs its result. A file that
    // cannot be decoded is therefore Failed, even when it is also shorter than the archived one.
    if (!decodeArchiveDay(station, day, bytes, file, decoded, message)) {
        result.Text = subject + " could not be read: " + message;
        return result;
    }
    // With 1000 bytes archived, a file of 900 is refused, while one of 1000 with other content
    // passes on to the damage test.
    if (found && size < archived.Size) {
        result.Outcome = ArchiveDayOutcome::Refused;
        result.Text = subject + " is shorter than the archived one (" + std::to_string(size) + " bytes, " +
                      std::to_string(archived.Size) + " archived): the archived day is kept.";
        return result;
    }
    // A damaged file is still stored when the day is new or when the archived copy is damaged as
    // well.
    if (found && decoded.Damaged && !archived.Damaged) {
        result.Outcome = ArchiveDayOutcome::Refused;
        result.Text = subject + " is damaged and the archived one is not: the archived day is kept. " +
                      decoded.DamageText;
        return result;
    }
    ArchivedDay facts;
    facts.StationGUID = station.GUID;
    facts.StationName = station.Name;
    facts.Day = day;
    facts.FileName = file;
    facts.Size = size;
    facts.ModifiedNs = modified;
    facts.Sha256 = sha;
    facts.IngestedAt = nowSecs;
    facts.Records = decoded.Records;
    facts.Damaged = decoded.Damaged;
    if (!store.replaceDay(station, facts, bytes, decoded.Rows, message)) {
        result.Text = subject + " could not be archived: " + message;
        return result;
    }
    // Set only after the store accepted the day, so a failed replacement reports no rows.
    result.Outcome = found ? ArchiveDayOutcome::Changed : ArchiveDayOutcome::New;
    result.Rows = decoded.Rows.size();
    return result;
}

std::vector<DateTime> auditDaysInFolder(const ArchiveStation& station)
{
    std::vector<DateTime> days;
    std::error_code error;
    // The error code form does not throw, so a folder that is absent or cannot be opened gives an
    // empty list.
    std::filesystem::directory_iterator it(station.LogPath, error);
    if (error)
        return days;
    const std::string suffix = station.FileCode + ".ADT";
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // With a two-character file code the name must have 6 + 2 + 4 = 12 characters. The length
        // is tested first because substr(6) throws on a name shorter than six.
        if (name.size() != 6 + suffix.size() || !equalNoCase(std::string_view(name).substr(6), suffix))
            continue;
        // Six plain digits are required here so that the std::stoi calls below cannot throw.
        if (!std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int month = std::stoi(name.substr(0, 2)), dayOfMonth = std::stoi(name.substr(2, 2));
        const int yy = std::stoi(name.substr(4, 2));
        // Two-digit years from that of kFirstAuditFileYear up belong to the 1900s, lower ones to
        // the 2000s. Were the first year 1990, 95 would give 1995 and 12 would give 2012.
        const int year = yy >= kFirstAuditFileYear % 100 ? 1900 + yy : 2000 + yy;
        const DateTime day = encodeDate(year, month, dayOfMonth);
        // The same bound by which ingestArchive tells a given first day from none.
        if (day >= 1.0)
            days.push_back(day);
    }
    std::sort(days.begin(), days.end());
    // Names that differ only in case can stand for the same day on a case-sensitive file system.
    // std::unique drops only neighbours, so the sort has to come first.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

std::string ArchiveIngestSummary::line() const
{
    return "Archive: " + std::to_string(New) + " new, " + std::to_string(Changed) + " changed, " +
           std::to_string(Unchanged) + " unchanged, " + std::to_string(Refused) + " refused" +
           (Failed > 0 ? ", " + std::to_string(Failed) + " failed" : std::string()) + "; " + std::to_string(Rows) +
           " rows.";
}

ArchiveIngestSummary ingestArchive(ArchiveStore& store, const std::vector<ArchiveStation>& stations,
                                   DateTime firstDay, DateTime lastDay,
                                   const std::function<bool(const ArchiveIngestProgress&)>& progress)
{
    ArchiveIngestSummary summary;
    std::vector<std::vector<DateTime>> days(stations.size());
    std::size_t total = 0;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        // Both ends count and times of day are dropped: the 3rd to the 5th gives three days, and a
        // last day before the first gives none. Without a first day, lastDay is not used.
        if (firstDay >= 1.0) {
            for (DateTime day = dateOf(firstDay); day <= dateOf(lastDay); day += 1)
                days[s].push_back(day);
        } else {
            days[s] = auditDaysInFolder(stations[s]);
        }
        total += days[s].size();
    }
    std::size_t done = 0;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const ArchiveStation& station = stations[s];
        for (const DateTime day : days[s]) {
            ++done;
            // Days found by the folder scan are looked up again here, so a file removed since then
            // counts as Missing.
            const std::string file = findAuditFile(auditFileNameFor(station.LogPath, day, station.FileCode));
            ArchiveDayResult result;
            if (file.empty()) {
                ++summary.Missing;
            } else {
                result = ingestArchiveDay(store, station, day, file, static_cast<int64_t>(std::time(nullptr)));
                switch (result.Outcome) {
                case ArchiveDayOutcome::New: ++summary.New; break;
                case ArchiveDayOutcome::Changed: ++summary.Changed; break;
                case ArchiveDayOutcome::Unchanged: ++summary.Unchanged; break;
                case ArchiveDayOutcome::Refused: ++summary.Refused; break;
                case ArchiveDayOutcome::Failed: ++summary.Failed; break;
                }
                summary.Rows += static_cast<int64_t>(result.Rows);
                if (!result.Text.empty())
                    summary.Problems.push_back(result.Text);
            }
            // Result is null for a day without a file; otherwise it points to a local that lasts
            // only for this call. The day is already counted when progress stops the run, and days
            // stored before stay stored.
            if (progress && !progress({s, day, done, total, file.empty() ? nullptr : &result})) {
                summary.Stopped = true;
                return summary;
            }
        }
    }
    return summary;
}

} // namespace tvx
