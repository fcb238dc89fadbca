/*
 * Builds clipboard text for chosen report rows. Both public functions pass through one worker and
 * differ only in the RealTime pattern they give it; a null pattern keeps the RealTime text the
 * source supplies. The worker scans the chosen rows once to settle the RealTime width, then writes
 * the header and the rows with that one width so the columns line up.
 */
#include "core/report/ReportCopy.h"

#include <algorithm>
#include <utility>

#include "core/report/ReportWriters.h"

namespace tvx {

namespace {

bool copyText(const ReportRowSource& source, std::vector<std::size_t> positions,
              const std::string* realTimePattern, std::string& result)
try {
    result.clear();
    // A selection of 7, 2, 7 becomes 2, 7: display order, and no row copied twice. The vector came
    // by value, so the caller's order is untouched.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // The second pass of the repeated hour reads "01:15:00 (2)"; the column
    // widens for it so that the others stay in line.
    const std::size_t count = source.rowCount();
    bool secondPass = false;
    for (std::size_t position : positions)
        secondPass = secondPass || (position < count && source.rowInSecondPass(position));
    const int realTimeWidth = (realTimePattern ? kDatedRealTimeWidth : kPaddedWidths[rfRealTime]) +
                              (secondPass ? static_cast<int>(kSecondPassMark.size()) : 0);

    std::string text = reportHeaderLine(rfcClipboard, realTimeWidth);
    text.append(kReportLineEnd);
    ColumnTexts texts;
    for (std::size_t position : positions) {
        // The positions are ascending, so the first one past the end means the rest are too.
        if (position >= count)
            break;
        source.rowTexts(position, texts);
        if (realTimePattern) {
            const DateTime realTime = source.rowRealTime(position);
            texts[rfRealTime] = realTime != 0 ? formatDateTime(*realTimePattern, realTime) : std::string();
        }
        // Added after the pattern text has replaced the cell; the other way round the mark would
        // be lost.
        if (source.rowInSecondPass(position))
            texts[rfRealTime] += kSecondPassMark;
        appendReportRow(text, rfcClipboard, texts, realTimeWidth);
        text.append(kReportLineEnd);
    }
    result = std::move(text);
    return true;
} catch (...) {
    result.clear();
    return false;
}

} // namespace

bool copyRecordsText(const ReportRowSource& source, const std::vector<std::size_t>& positions, std::string& text)
{
    return copyText(source, positions, nullptr, text);
}

bool copyRecordsTextMultiDay(const ReportRowSource& source, const std::vector<std::size_t>& positions,
                     const std::string& realTimePattern, std::string& text)
{
    return copyText(source, positions, &realTimePattern, text);
}

} // namespace tvx
