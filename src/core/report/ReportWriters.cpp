#include "core/report/ReportWriters.h"

#include "core/engine/AuditRecord.h"

namespace tvx {

namespace {

constexpr const char* kColumnNames[kReportColumnCount] = {
    "RealTime", "Log Time", "Action", "Function", "Seq", "CartNo",
    "Description", "Length", "Agency", "CustNo", "Chnl", "Status",
};

constexpr int kCBSIRuleLength = 130;

std::size_t Width(int width)
{
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

void AppendRight(std::string& line, std::string_view text, int width)
{
    line.append(text);
    if (text.size() < Width(width))
        line.append(Width(width) - text.size(), ' ');
}

void AppendLeft(std::string& line, std::string_view text, int width)
{
    if (text.size() < Width(width))
        line.append(Width(width) - text.size(), ' ');
    line.append(text);
}

void AppendCenter(std::string& line, std::string_view text, int width)
{
    const std::size_t w = Width(width);
    if (text.size() >= w) {
        line.append(text);
        return;
    }
    const std::size_t before = (w - text.size()) / 2;
    line.append(before, ' ');
    line.append(text);
    line.append(w - before - text.size(), ' ');
}

void AppendPadded(std::string& line, const TColumnTexts& t, int realTimeWidth)
{
    for (int c = 0; c < kReportColumnCount; ++c)
        AppendRight(line, t[c], c == rfRealTime ? realTimeWidth : kPaddedWidths[c]);
}

void AppendCSV(std::string& line, const TColumnTexts& t)
{
    line += '"';
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c > 0)
            line += "\",\"";
        line += t[c];
    }
    line += '"';
}

void AppendTabbed(std::string& line, const TColumnTexts& t)
{
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c > 0)
            line += '\t';
        line += t[c];
    }
}

bool IsOkStatus(const std::string& status)
{
    return StrToStatus(status) == stOk;
}

void AppendCBSI(std::string& line, const TColumnTexts& t)
{
    const bool ok = IsOkStatus(t[rfStatus]);
    AppendRight(line, t[rfRealTime], 9);
    AppendRight(line, t[rfLogTime], 9);
    AppendRight(line, t[rfAction], 9);
    AppendRight(line, t[rfCartNo], 8);
    AppendRight(line, t[rfDesc], 25);
    AppendLeft(line, t[rfLength], 9);
    line += ' ';
    AppendRight(line, t[rfCustNo], 8);
    if (ok) {
        AppendCenter(line, t[rfStatus], 10);
        line.append(4, ' ');
    } else {
        AppendCenter(line, t[rfStatus], 14);
    }
    line += ' ';
    AppendLeft(line, t[rfChannel], 5);
    line += ' ';
}

void AppendSelector(std::string& line, const TColumnTexts& t)
{
    const std::string_view length = std::string_view(t[rfLength]).substr(0, 5);
    AppendRight(line, t[rfLogTime], 8);
    AppendRight(line, t[rfCartNo], 11);
    AppendRight(line, length, 5);
    line.append(30, ' ');
    AppendRight(line, t[rfDesc], 24);
    line += 'S';
    AppendRight(line, IsOkStatus(t[rfStatus]) ? std::string_view(t[rfRealTime]) : std::string_view(), 8);
    AppendRight(line, length, 5);
    line.append(30, ' ');
}

} // namespace

std::string PadRightStr(std::string_view text, int width)
{
    std::string s;
    AppendRight(s, text, width);
    return s;
}

std::string PadLeftStr(std::string_view text, int width)
{
    std::string s;
    AppendLeft(s, text, width);
    return s;
}

std::string CenterStr(std::string_view text, int width)
{
    std::string s;
    AppendCenter(s, text, width);
    return s;
}

void AppendReportRow(std::string& line, int code, const TColumnTexts& texts, int realTimeWidth)
{
    switch (code) {
    case rfcClipboard:
    case rfcPadded:
        AppendPadded(line, texts, realTimeWidth);
        break;
    case rfcCSV:
        AppendCSV(line, texts);
        break;
    case rfcTabbed:
        AppendTabbed(line, texts);
        break;
    case rfcCBSI:
        AppendCBSI(line, texts);
        break;
    case rfcSelector:
        AppendSelector(line, texts);
        break;
    default:
        break;
    }
}

std::string ReportRowLine(int code, const TColumnTexts& texts, int realTimeWidth)
{
    std::string line;
    AppendReportRow(line, code, texts, realTimeWidth);
    return line;
}

std::string ReportHeaderLine(int code, int realTimeWidth)
{
    std::string line;
    switch (code) {
    case rfcClipboard:
    case rfcPadded:
        for (int c = 0; c < kReportColumnCount; ++c)
            AppendRight(line, kColumnNames[c], c == rfRealTime ? realTimeWidth : kPaddedWidths[c]);
        break;
    case rfcCSV: {
        TColumnTexts names;
        for (int c = 0; c < kReportColumnCount; ++c)
            names[c] = kColumnNames[c];
        AppendCSV(line, names);
        break;
    }
    case rfcTabbed:
        // Every name is followed by a tab, the last one too.
        for (int c = 0; c < kReportColumnCount; ++c) {
            line += kColumnNames[c];
            line += '\t';
        }
        break;
    default:
        break;
    }
    return line;
}

std::vector<std::string> CBSIHeaderBlock(const std::string& callLetters, TDateTime reportDate)
{
    std::string columns;
    AppendRight(columns, "RealTime", 9);
    AppendRight(columns, "Log Time", 9);
    AppendCenter(columns, "Action", 9);
    AppendRight(columns, "CartNum", 8);
    AppendCenter(columns, "Description", 25);
    AppendCenter(columns, "Length", 9);
    columns += ' ';
    AppendRight(columns, "CustNo", 8);
    AppendCenter(columns, "Status", 12);
    columns.append(3, ' ');
    AppendLeft(columns, "Chnl", 5);
    columns += ' ';

    const std::string rule(kCBSIRuleLength, '-');
    return {rule, columns, rule, callLetters + " " + FormatDateTime("mm/dd/yy", reportDate)};
}

std::vector<std::string> ReportFileHeaderLines(int code, bool includeHeader, const std::string& callLetters,
                                               TDateTime reportDate, int realTimeWidth)
{
    switch (code) {
    case rfcCBSI:
        return CBSIHeaderBlock(callLetters, reportDate);
    case rfcSelector:
        return {};
    case rfcClipboard:
    case rfcPadded:
    case rfcCSV:
    case rfcTabbed:
        if (includeHeader)
            return {ReportHeaderLine(code, realTimeWidth)};
        return {};
    default:
        return {};
    }
}

} // namespace tvx
