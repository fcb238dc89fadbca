#pragma once
// Station days from the archive for reports, searches, summaries and
// affidavits: the archived raw bytes go through the same reader as a file's,
// under the name the file was archived with, so everything made from an
// archived day equals what its file gave.

#include <mutex>

#include "core/archive/ArchiveStore.h"
#include "core/report/AuditDaySource.h"

namespace tvx {

enum class ArchiveDayPreference : uint8_t {
    ArchiveFirst, // the archived bytes of an archived day; the file for the others
    FilesFirst,   // the audit file while it exists; the archive for days whose file is gone
};

class ArchiveDaySource final : public AuditDaySource {
public:
    ArchiveDaySource(ArchiveStore& store, ArchiveDayPreference preference = ArchiveDayPreference::ArchiveFirst)
        : m_store(store), m_preference(preference)
    {
    }

    AuditDayFile findDay(const std::string& stationGUID, DateTime day, const std::string& expectedFile) const override;
    bool loadDay(AuditEngine& audit, const std::string& stationGUID, DateTime day, const AuditDayFile& file,
                 AuditRecordArray& records, std::string& message, AuditLoadFacts* facts) const override;

private:
    ArchiveStore& m_store;
    ArchiveDayPreference m_preference;
    mutable std::mutex m_mutex; // one question to the store at a time
};

} // namespace tvx
