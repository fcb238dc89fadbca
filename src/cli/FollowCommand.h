#pragma once
// tallyvox-cli report --follow: the rows of a day, then the rows of the
// records the automation appends to its audit file as they come, until the
// process is interrupted (SIGINT or SIGTERM, exit status 0). For a wall
// screen or a log shipper.

#include <ostream>
#include <string>

#include "cli/CliReportLoad.h"

namespace tvx::cli {

// What is wrong with --follow among the report's other options; empty when
// nothing is. It follows a single day, written to standard output as padded,
// tabbed or csv rows.
std::string followUsageProblem(bool multiDay, const std::string& format, const std::string& output,
                               bool dailyDir);

// Writes the loaded day (its header lines when header is set, then its rows)
// as format code 3, 4 or 5 to out, then the new rows of each batch of records
// appended to the day's audit file, flushing after each batch; a file that
// was replaced or got shorter is named on err and written anew; a file that
// was removed (or has something else than a file in its place) is named once
// and written anew when it is back. Polls every pollMs milliseconds until
// interrupted; an append longer than a piece is read piece after piece.
int followReport(CliReport& report, int code, bool header, std::ostream& out, std::ostream& err, int pollMs = 250);

} // namespace tvx::cli
