/*
 * Rereads archived days from a store and compares each with its digest, its row count and the
 * audit file on disk. The archive's copy and the file are judged apart, so a changed or missing
 * file does not make a day corrupt. A read error of the store ends the walk, and the report then
 * holds only the days finished before it.
 */
#include "core/archive/ArchiveVerify.h"

#include <sys/stat.h>

#include "core/util/FileDigest.h"

namespace tvx {

std::string ArchiveVerifyReport::line() const
{
    return "Verified " + std::to_string(Days.size()) + " archived days: " + std::to_string(Intact) + " intact, " +
           std::to_string(Corrupt) + " corrupt; files " + std::to_string(Unchanged) + " unchanged, " +
           std::to_string(Changed) + " changed, " + std::to_string(Gone) + " gone.";
}

bool verifyArchive(ArchiveStore& store, const std::string& stationGUID, ArchiveVerifyReport& report,
                   std::string& message, const std::function<void(const ArchiveVerifyDay&)>& checked)
{
    report = ArchiveVerifyReport{};
    std::vector<ArchivedDay> days;
    if (!store.listDays(stationGUID, days, message))
        return false;
    for (const ArchivedDay& day : days) {
        ArchiveVerifyDay v;
        v.Day = day;
        std::string bytes;
        if (!store.dayBytes(day.Id, bytes, message))
            return false;
        int64_t rows = 0;
        if (!store.countDayRows(day.Id, rows, message))
            return false;
        // The row count is part of the check: 2,000 records with 1,999 rows are corrupt even when
        // the bytes match. Sizes are compared first, which spares the hash when they differ.
        v.Intact = static_cast<int64_t>(bytes.size()) == day.Size && sha256Hex(bytes) == day.Sha256 &&
                   rows == int64_t{day.Records};
        struct stat st {};
        if (::stat(day.FileName.c_str(), &st) != 0) {
            v.File = ArchivedFileState::Gone;
        } else {
            std::string sha, error;
            // A false return from sha256OfFile counts as Changed too; Gone comes only from a
            // failed stat.
            v.File = sha256OfFile(day.FileName, sha, error) && sha == day.Sha256 ? ArchivedFileState::Unchanged
                                                                                  : ArchivedFileState::Changed;
        }
        (v.Intact ? report.Intact : report.Corrupt)++;
        switch (v.File) {
        case ArchivedFileState::Unchanged: ++report.Unchanged; break;
        case ArchivedFileState::Changed: ++report.Changed; break;
        case ArchivedFileState::Gone: ++report.Gone; break;
        }
        // Called before the move below, while v still holds its day.
        if (checked)
            checked(v);
        report.Days.push_back(std::move(v));
    }
    return true;
}

} // namespace tvx
