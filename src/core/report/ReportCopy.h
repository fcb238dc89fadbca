#pragma once
// The clipboard text of the selected rows of a report: the padded header line
// and the selected rows in display order, each followed by CR LF.

#include <cstddef>
#include <string>
#include <vector>

#include "core/report/ReportColumns.h"

namespace tvx {

// Single-day report: positions are the display positions of the selected
// rows; they are written in display order whatever order they come in, and
// positions past the last row are skipped.
// False (text empty) only when building the text failed, e.g. out of memory.
bool copyRecordsText(const ReportRowSource& source, const std::vector<std::size_t>& positions, std::string& text);

// Multi-day report: as above, with RealTime written with the active view's
// display pattern ("mm-dd-yy hh:nn:ss", or "hh:nn:ss" in the day-grouped
// views) and padded to 18, in the header line too.
bool copyRecordsTextMultiDay(const ReportRowSource& source, const std::vector<std::size_t>& positions,
                     const std::string& realTimePattern, std::string& text);

} // namespace tvx
