#pragma once
// The archive in one SQLite file: the embedded default, no server. Each day
// is stored in one transaction through prepared statements; the file runs in
// write-ahead-log mode, so a killed ingest leaves the last committed day.

#include <memory>
#include <string>

#include "core/archive/ArchiveStore.h"

namespace tvx {

bool openSqliteArchive(const std::string& path, std::unique_ptr<ArchiveStore>& store, std::string& message);

} // namespace tvx
