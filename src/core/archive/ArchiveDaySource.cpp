/*
 * Decides whether a station day is read from its audit file or from the archive store, and loads
 * its records from there. findDay returns a file name with an Archived flag, and loadDay follows
 * that flag either to the engine's file loader or to a parse of the archived bytes. Both hold the
 * mutex while they use the store.
 */
#include "core/archive/ArchiveDaySource.h"

#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileReader.h"
#include "core/report/MultiDayReport.h"

namespace tvx {

AuditDayFile ArchiveDaySource::findDay(const std::string& stationGUID, DateTime day,
                                       const std::string& expectedFile) const
{
    if (m_preference == ArchiveDayPreference::FilesFirst)
        if (std::string file = findAuditFile(expectedFile); !file.empty())
            return {std::move(file), false};
    ArchivedDay archived;
    bool found = false;
    std::string message;
    {
        std::lock_guard lock(m_mutex);
        // An archive that cannot answer: the day is read from it all the
        // same, and that read names what went wrong.
        if (!m_store.findDay(stationGUID, dateOf(day), archived, found, message))
            return {expectedFile, true};
    }
    if (found)
        return {archived.FileName, true};
    if (m_preference == ArchiveDayPreference::ArchiveFirst)
        return {findAuditFile(expectedFile), false};
    // Under FilesFirst the file was already looked for at the top, so a day in neither place gives
    // an empty name.
    return {};
}

bool ArchiveDaySource::loadDay(AuditEngine& audit, const std::string& stationGUID, DateTime day,
                               const AuditDayFile& file, AuditRecordArray& records, std::string& message,
                               AuditLoadFacts* facts) const
{
    if (!file.Archived)
        return audit.loadAuditFile(records, file.Name, message, facts);
    // Cleared first because the failures below return before the parse, which would leave the
    // caller with the facts of an earlier day.
    if (facts)
        *facts = AuditLoadFacts{};
    std::string bytes;
    {
        // One lock covers the lookup and the byte read, so no other call through this source comes
        // between them. The parse works on the local bytes and needs no lock.
        std::lock_guard lock(m_mutex);
        ArchivedDay archived;
        bool found = false;
        if (!m_store.findDay(stationGUID, dateOf(day), archived, found, message))
            return false;
        if (!found) {
            message = kMsgUnableToOpenFile + file.Name;
            return false;
        }
        if (!m_store.dayBytes(archived.Id, bytes, message))
            return false;
    }
    return parseAuditBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records, message, file.Name,
                           facts);
}

} // namespace tvx
