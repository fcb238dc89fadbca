#pragma once
// The archive on a PostgreSQL server (libpq), for a group that outgrows one
// machine. The rows table is partitioned by month (a partition is made when
// the first day of its month is stored), the raw days have a table of their
// own, and a day's rows go in through COPY. The password comes from libpq's
// own sources (the URI, PGPASSWORD, ~/.pgpass) and never appears in what the
// store says.

#include <memory>
#include <string>

#include "core/archive/ArchiveStore.h"

namespace tvx {

bool openPostgresArchive(const std::string& uri, std::unique_ptr<ArchiveStore>& store, std::string& message);

} // namespace tvx
