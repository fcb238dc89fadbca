#include "core/report/ReportCopy.h"

#include <algorithm>
#include <utility>

#include "core/report/ReportWriters.h"

namespace tvx {

namespace {

bool CopyText(const TReportRowSource& source, std::vector<std::size_t> positions,
              const std::string* realTimePattern, std::string& result)
try {
    result.clear();
    const int realTimeWidth = realTimePattern ? kDatedRealTimeWidth : kPaddedWidths[rfRealTime];
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    std::string text = ReportHeaderLine(rfcClipboard, realTimeWidth);
    text.append(kReportLineEnd);
    TColumnTexts texts;
    const std::size_t count = source.RowCount();
    for (std::size_t position : positions) {
        if (position >= count)
            break;
        source.RowTexts(position, texts);
        if (realTimePattern) {
            const TDateTime realTime = source.RowRealTime(position);
            texts[rfRealTime] = realTime != 0 ? FormatDateTime(*realTimePattern, realTime) : std::string();
        }
        AppendReportRow(text, rfcClipboard, texts, realTimeWidth);
        text.append(kReportLineEnd);
    }
    result = std::move(text);
    return true;
} catch (...) {
    result.clear();
    return false;
}

} // namespace

bool fCopyRecsText(const TReportRowSource& source, const std::vector<std::size_t>& positions, std::string& text)
{
    return CopyText(source, positions, nullptr, text);
}

bool fCopyRecsTextMD(const TReportRowSource& source, const std::vector<std::size_t>& positions,
                     const std::string& realTimePattern, std::string& text)
{
    return CopyText(source, positions, &realTimePattern, text);
}

} // namespace tvx
