#pragma once
// tallyvox-cli archive: the stations' audit days into the group archive,
// each day that is new or whose file changed; and archive verify, which
// checks every archived day's bytes against its SHA-256 and its audit file.

#include <ostream>

#include "cli/CommandOptions.h"

namespace tvx::cli {

int runArchive(const ArchiveOptions& options, std::ostream& out, std::ostream& err);

} // namespace tvx::cli
