#pragma once
// The days of a range that gave a report nothing: no audit file, an empty or
// unreadable one, or one whose records belong to other days. Every output
// that covers a range names them in the same words, so a nightly job can
// grep for them and a reader of an affidavit sees the gap.

#include <string>
#include <vector>

#include "core/util/DateTime.h"

namespace tvx {

// "No audit data for KTVX on 12/15/2026."
std::string noAuditDataText(const std::string& stationName, DateTime day);

// The sentences for a list of days: one per day, except that three or more
// days in a row read as one sentence, "No audit data for KTVX from
// 12/20/2026 to 12/31/2026 (12 days)." (a range that runs past the last
// day with data). days need not be sorted; a day given twice counts once.
std::vector<std::string> noAuditDataTexts(const std::string& stationName, std::vector<DateTime> days);

// The days as "yyyy-mm-dd", sorted, each once.
std::vector<std::string> isoDayList(std::vector<DateTime> days);

// The days sorted, each once (whole days).
std::vector<DateTime> sortedDays(std::vector<DateTime> days);

} // namespace tvx
