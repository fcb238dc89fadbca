#pragma once
// Ingest: station days from the audit folders into the archive. A day is
// stored when it is new or its file changed (size, modification time or
// SHA-256), each day in one transaction that replaces the day's rows, so a
// second run stores nothing and a killed run leaves every day either as it
// was or wholly replaced. Evidence is never replaced by less: a file shorter
// than the archived one, or damaged when the archived one is not, is refused
// and named, and the archived day is kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/archive/ArchiveStore.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx {

// A station row (columns of StationColumn) as the archive keeps it.
ArchiveStation archiveStationOf(const GeneralDataRecord& station);

enum class ArchiveDayOutcome : uint8_t { New, Changed, Unchanged, Refused, Failed };

struct ArchiveDayResult {
    ArchiveDayOutcome Outcome = ArchiveDayOutcome::Failed;
    std::size_t Rows = 0;  // rows stored (New and Changed)
    std::string Text;      // the refusal or the failure, naming the file
};

// Ingests the audit file file as the station's day. nowSecs is stored as
// the ingest time.
ArchiveDayResult ingestArchiveDay(ArchiveStore& store, const ArchiveStation& station, DateTime day,
                                  const std::string& file, int64_t nowSecs);

// The days whose audit files the station's folder holds (names "mmddyy" +
// file code + ".ADT" in any case), in order.
std::vector<DateTime> auditDaysInFolder(const ArchiveStation& station);

struct ArchiveIngestProgress {
    std::size_t Station = 0;   // index in the stations ingested
    DateTime Day = 0;
    std::size_t Done = 0, Total = 0; // station days
    const ArchiveDayResult* Result = nullptr;
};

struct ArchiveIngestSummary {
    int New = 0, Changed = 0, Unchanged = 0, Refused = 0, Failed = 0;
    int Missing = 0;          // days of an asked range without an audit file
    int64_t Rows = 0;         // rows stored
    std::vector<std::string> Problems; // each refusal and failure, in order
    bool Stopped = false;
    // "Archive: 3 new, 1 changed, 5 unchanged, 1 refused; 4500 rows." with
    // ", 1 failed" after refused when a day failed.
    std::string line() const;
    bool failed() const { return Failed > 0; }
};

// Ingests the stations' days from firstDay to lastDay, or every day found in
// their audit folders when firstDay is 0. progress hears of each station day
// after it; returning false stops the run.
ArchiveIngestSummary ingestArchive(ArchiveStore& store, const std::vector<ArchiveStation>& stations,
                                   DateTime firstDay, DateTime lastDay,
                                   const std::function<bool(const ArchiveIngestProgress&)>& progress = {});

} // namespace tvx
