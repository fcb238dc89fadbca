#pragma once
// A ready demo program folder: three stations (Eastern time with daylight
// saving, Sydney, and Phoenix without daylight saving), cart categories,
// templates and generated audit files for a run of days. The command line's
// demo command and the program's first start make it.

#include <string>

#include "core/util/DateTime.h"

namespace tvx {

struct DemoFolderSummary {
    std::string Home; // the folder, absolute
    int Stations = 0, Categories = 0, Templates = 0, AuditFiles = 0;
    DateTime FirstDay = 0, LastDay = 0;
};

// Makes home (created when missing) the program folder and fills it: days
// days of records audit records per station, ending on end. Sets the program
// folder to home. False with problem set when something cannot be written.
bool makeDemoFolder(std::string home, int days, DateTime end, int records, DemoFolderSummary& summary,
                    std::string& problem);

} // namespace tvx
