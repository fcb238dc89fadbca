/*
 * Finds and loads one station's audit day, through the station's day source if it has one and from
 * the audit folder otherwise. Both calls need the same source, since loadAuditDay takes the
 * AuditDayFile that findAuditDay returned.
 */
#include "core/report/AuditDaySource.h"

#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileReader.h"
#include "core/report/MultiDayReport.h"

namespace tvx {

AuditDayFile findAuditDay(const AuditDaySource* source, const std::string& stationGUID, DateTime day,
                          const std::string& expectedFile)
{
    if (source != nullptr)
        return source->findDay(stationGUID, day, expectedFile);
    return AuditDayFile{findAuditFile(expectedFile), false};
}

bool loadAuditDay(const AuditDaySource* source, AuditEngine& audit, const std::string& stationGUID, DateTime day,
                  const AuditDayFile& file, AuditRecordArray& records, std::string& message, AuditLoadFacts* facts)
{
    if (source != nullptr)
        return source->loadDay(audit, stationGUID, day, file, records, message, facts);
    // Without a source file.Name alone picks the day; stationGUID and day are not used.
    return audit.loadAuditFile(records, file.Name, message, facts);
}

} // namespace tvx
