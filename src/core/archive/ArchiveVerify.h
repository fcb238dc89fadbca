#pragma once
// Verify: every archived day's raw bytes against the SHA-256 taken at
// ingest, and against its audit file when the file still exists.

#include <functional>
#include <string>
#include <vector>

#include "core/archive/ArchiveStore.h"

namespace tvx {

enum class ArchivedFileState : uint8_t {
    Unchanged, // the audit file holds the archived bytes
    Changed,   // the audit file holds other bytes
    Gone,      // no audit file at the archived name
};

struct ArchiveVerifyDay {
    ArchivedDay Day;
    bool Intact = false;                     // the bytes match their SHA-256 and size, one row per record
    ArchivedFileState File = ArchivedFileState::Gone;
};

struct ArchiveVerifyReport {
    std::vector<ArchiveVerifyDay> Days;
    int Intact = 0, Corrupt = 0;
    int Unchanged = 0, Changed = 0, Gone = 0;
    // "Verified 9 archived days: 9 intact, 0 corrupt; files 7 unchanged, 1 changed, 1 gone."
    std::string line() const;
    bool ok() const { return Corrupt == 0; }
};

// Checks every archived day (of one station when stationGUID is set).
// False with message when the archive could not be read.
bool verifyArchive(ArchiveStore& store, const std::string& stationGUID, ArchiveVerifyReport& report,
                   std::string& message, const std::function<void(const ArchiveVerifyDay&)>& checked = {});

} // namespace tvx
