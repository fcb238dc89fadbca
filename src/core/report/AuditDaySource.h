#pragma once
// Where a report, a search or a summary takes a station day's audit data
// from. By default that is the station's audit folder; the group archive
// offers the same days from the raw bytes it keeps, so everything made from
// a day is made by the same reader over the same bytes.

#include <string>

#include "core/engine/AuditRecord.h"
#include "core/util/DateTime.h"

namespace tvx {

class AuditEngine;
struct AuditLoadFacts;

// A station day's audit file as a source found it.
struct AuditDayFile {
    // The file's name: as found in the folder, or as it was archived. Empty
    // when the day has no audit data here.
    std::string Name;
    bool Archived = false; // the bytes come from the archive
    bool found() const { return !Name.empty(); }
};

class AuditDaySource {
public:
    virtual ~AuditDaySource() = default;
    // The day's audit file of the station (by its GUID); expectedFile is the
    // name its audit folder would hold. May be called from several threads.
    virtual AuditDayFile findDay(const std::string& stationGUID, DateTime day, const std::string& expectedFile) const = 0;
    // Reads what findDay found into records, as AuditEngine::loadAuditFile
    // reads a file (the same messages, naming file.Name).
    virtual bool loadDay(AuditEngine& audit, const std::string& stationGUID, DateTime day, const AuditDayFile& file,
                         AuditRecordArray& records, std::string& message, AuditLoadFacts* facts) const = 0;
};

// The day from source, or from the audit folder when source is null.
AuditDayFile findAuditDay(const AuditDaySource* source, const std::string& stationGUID, DateTime day,
                          const std::string& expectedFile);
bool loadAuditDay(const AuditDaySource* source, AuditEngine& audit, const std::string& stationGUID, DateTime day,
                  const AuditDayFile& file, AuditRecordArray& records, std::string& message, AuditLoadFacts* facts);

} // namespace tvx
