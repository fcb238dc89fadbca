/*
 * Turns the twelve column texts of a report row into one line of text in the format chosen by a
 * code, and makes the matching header lines. Padded, CSV and tabbed rows are first measured and
 * then written straight into a buffer of that size; the same two steps are offered to callers as
 * reportRowSize and putReportRow. The measuring and writing halves must agree byte for byte, or
 * the writer would overrun the buffer or leave part of it unfilled. The CBSI and Selector layouts
 * are put together piece by piece by appending, and have no measured form.
 */
#include "core/report/ReportWriters.h"

#include <algorithm>
#include <cstring>

#include "core/engine/AuditRecord.h"
#include "core/report/ReportRows.h"
#include "core/util/ShortCopy.h"

namespace tvx {

namespace {

// Indexed by the report's column numbers, like the column texts and kPaddedWidths, so the order
// here must stay the same as theirs.
constexpr const char* kColumnNames[kReportColumnCount] = {
    "RealTime", "Log Time", "Action", "Function", "Seq", "CartNo",
    "Description", "Length", "Agency", "CustNo", "Chnl", "Status",
};

constexpr int kCBSIRuleLength = 130;

// A negative width counts as zero; cast directly, it would become a huge size.
std::size_t sizeOfWidth(int width)
{
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

// Named for the side that gets the blanks: "ab" in width 5 becomes "ab" and three blanks. A longer
// text is not cut, it pushes the rest of the line to the right.
void appendRight(std::string& line, std::string_view text, int width)
{
    line.append(text);
    if (text.size() < sizeOfWidth(width))
        line.append(sizeOfWidth(width) - text.size(), ' ');
}

void appendLeft(std::string& line, std::string_view text, int width)
{
    if (text.size() < sizeOfWidth(width))
        line.append(sizeOfWidth(width) - text.size(), ' ');
    line.append(text);
}

void appendCenter(std::string& line, std::string_view text, int width)
{
    const std::size_t w = sizeOfWidth(width);
    // This guard also keeps the subtractions below from wrapping around, as the sizes are
    // unsigned.
    if (text.size() >= w) {
        line.append(text);
        return;
    }
    // An odd blank goes to the right: "Action" in width 9 gets one blank before it and two after.
    const std::size_t before = (w - text.size()) / 2;
    line.append(before, ' ');
    line.append(text);
    line.append(w - before - text.size(), ' ');
}

// The width a padded column takes: its text, filled with blanks to the
// column's width.
std::size_t paddedWidth(const ColumnViews& t, int c, int realTimeWidth)
{
    // A text longer than its column widens it for that row, so the result is never less than the
    // text size and the blank fill in putPadded cannot go negative.
    return std::max(t[c].size(), sizeOfWidth(c == rfRealTime ? realTimeWidth : kPaddedWidths[c]));
}

// Adds up the same paddedWidth values that putPadded steps by, which is what keeps the two in
// agreement.
std::size_t paddedSize(const ColumnViews& t, int realTimeWidth)
{
    std::size_t size = 0;
    for (int c = 0; c < kReportColumnCount; ++c)
        size += paddedWidth(t, c, realTimeWidth);
    return size;
}

// The padded columns: each text followed by the blanks that fill its width.
char* putPadded(char* out, const ColumnViews& t, int realTimeWidth)
{
    for (int c = 0; c < kReportColumnCount; ++c) {
        const std::size_t width = paddedWidth(t, c, realTimeWidth);
        copyShort(out, t[c].data(), t[c].size());
        std::memset(out + t[c].size(), ' ', width - t[c].size());
        out += width;
    }
    return out;
}

void appendPadded(std::string& line, const ColumnViews& t, int realTimeWidth)
{
    // The line is grown once and filled in place. The views must not point into line itself,
    // because resize may move its storage.
    const std::size_t start = line.size();
    line.resize(start + paddedSize(t, realTimeWidth));
    putPadded(line.data() + start, t, realTimeWidth);
}

// The columns with separator between them and the texts before and after
// them. The three texts are the format's own, of sizes known here, so they
// are stored without a copy loop.
template <std::size_t BeforeSize, std::size_t SeparatorSize, std::size_t AfterSize>
std::size_t joinedSize(const ColumnViews& t, const char (&)[BeforeSize], const char (&)[SeparatorSize],
                       const char (&)[AfterSize])
{
    // The sizes count each text's closing NUL, which is not written.
    std::size_t size = BeforeSize - 1 + AfterSize - 1 + (SeparatorSize - 1) * (kReportColumnCount - 1);
    // For CSV the fixed part is 2 outer quotes plus 11 separators of 3 characters, 35 in all; for
    // tabbed it is 11 tabs.
    for (const std::string_view& text : t)
        size += text.size();
    return size;
}

template <std::size_t BeforeSize, std::size_t SeparatorSize, std::size_t AfterSize>
char* putJoined(char* out, const ColumnViews& t, const char (&before)[BeforeSize],
                const char (&separator)[SeparatorSize], const char (&after)[AfterSize])
{
    // The array sizes include the closing NUL, so one is taken off each, as in joinedSize.
    constexpr std::size_t beforeSize = BeforeSize - 1, separatorSize = SeparatorSize - 1, afterSize = AfterSize - 1;
    std::memcpy(out, before, beforeSize);
    out += beforeSize;
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c > 0) {
            std::memcpy(out, separator, separatorSize);
            out += separatorSize;
        }
        copyShort(out, t[c].data(), t[c].size());
        out += t[c].size();
    }
    std::memcpy(out, after, afterSize);
    return out + afterSize;
}

template <std::size_t BeforeSize, std::size_t SeparatorSize, std::size_t AfterSize>
void appendJoined(std::string& line, const ColumnViews& t, const char (&before)[BeforeSize],
                  const char (&separator)[SeparatorSize], const char (&after)[AfterSize])
{
    const std::size_t start = line.size();
    line.resize(start + joinedSize(t, before, separator, after));
    putJoined(line.data() + start, t, before, separator, after);
}

// The CSV and tabbed formats' texts around and between the columns.
constexpr char kCsvBefore[] = "\"";
// Closes one quoted column and opens the next; the first opening and the last closing quote come
// from the texts before and after.
constexpr char kCsvSeparator[] = "\",\"";
constexpr char kCsvAfter[] = "\"";
constexpr char kTabbedSeparator[] = "\t";
constexpr char kNothing[] = "";

void appendCSV(std::string& line, const ColumnViews& t) { appendJoined(line, t, kCsvBefore, kCsvSeparator, kCsvAfter); }

void appendTabbed(std::string& line, const ColumnViews& t) { appendJoined(line, t, kNothing, kTabbedSeparator, kNothing); }

bool isOkStatus(std::string_view status)
{
    return strToStatus(status) == stOk;
}

// With no text over its width the line is 99 characters, the same as the column titles in
// cbsiHeaderBlock. A width changed here must be changed there too.
void appendCBSI(std::string& line, const ColumnViews& t)
{
    const bool ok = isOkStatus(t[rfStatus]);
    appendRight(line, t[rfRealTime], 9);
    appendRight(line, t[rfLogTime], 9);
    appendRight(line, t[rfAction], 9);
    appendRight(line, t[rfCartNo], 8);
    appendRight(line, t[rfDesc], 25);
    appendLeft(line, t[rfLength], 9);
    line += ' ';
    appendRight(line, t[rfCustNo], 8);
    // Both branches fill 14 characters; an OK status is centred in the first 10 of them and so
    // stands further left than the others.
    if (ok) {
        appendCenter(line, t[rfStatus], 10);
        line.append(4, ' ');
    } else {
        appendCenter(line, t[rfStatus], 14);
    }
    line += ' ';
    appendLeft(line, t[rfChannel], 5);
    line += ' ';
}

void appendSelector(std::string& line, const ColumnViews& t)
{
    // Keeps the minutes and seconds: "03:25.50" becomes "03:25". A shorter text is taken whole.
    const std::string_view length = t[rfLength].substr(0, 5);
    appendRight(line, t[rfLogTime], 8);
    appendRight(line, t[rfCartNo], 11);
    appendRight(line, length, 5);
    line.append(30, ' ');
    appendRight(line, t[rfDesc], 24);
    line += 'S';
    // RealTime is given only for rows with an OK status; otherwise eight blanks hold its place so
    // that the fields after it do not shift.
    appendRight(line, isOkStatus(t[rfStatus]) ? t[rfRealTime] : std::string_view(), 8);
    appendRight(line, length, 5);
    line.append(30, ' ');
}

} // namespace

std::string padRightStr(std::string_view text, int width)
{
    std::string s;
    appendRight(s, text, width);
    return s;
}

std::string padLeftStr(std::string_view text, int width)
{
    std::string s;
    appendLeft(s, text, width);
    return s;
}

std::string centerStr(std::string_view text, int width)
{
    std::string s;
    appendCenter(s, text, width);
    return s;
}

void appendReportRow(std::string& line, int code, const ColumnTexts& texts, int realTimeWidth)
{
    ColumnViews views;
    // The views borrow the strings in texts, so nothing is copied and they are valid only as long
    // as texts is.
    for (std::size_t c = 0; c < views.size(); ++c)
        views[c] = texts[c];
    appendReportRow(line, code, views, realTimeWidth);
}

// The views point into scratch, so the caller must keep it alive and unchanged while using them,
// and read one row before fetching the next into the same scratch.
void ReportRowSource::rowViews(std::size_t position, bool datedRealTime, ColumnTexts& scratch,
                               ColumnViews& views) const
{
    rowTexts(position, scratch);
    if (datedRealTime) {
        scratch[rfRealTime].clear();
        appendRowTime(scratch[rfRealTime], rowRealTime(position), TimePattern::DateTime);
    }
    // Taken after RealTime is rewritten, as a view made earlier could point at storage the string
    // has given up.
    for (std::size_t c = 0; c < views.size(); ++c)
        views[c] = scratch[c];
}

void appendReportRow(std::string& line, int code, const ColumnViews& texts, int realTimeWidth)
{
    switch (code) {
    case rfcClipboard:
    case rfcPadded:
        appendPadded(line, texts, realTimeWidth);
        break;
    case rfcCSV:
        appendCSV(line, texts);
        break;
    case rfcTabbed:
        appendTabbed(line, texts);
        break;
    case rfcCBSI:
        appendCBSI(line, texts);
        break;
    case rfcSelector:
        appendSelector(line, texts);
        break;
    // An unknown code leaves the line as it was.
    default:
        break;
    }
}

std::size_t reportRowSize(int code, const ColumnViews& texts, int realTimeWidth)
{
    switch (code) {
    case rfcClipboard:
    case rfcPadded:
        return paddedSize(texts, realTimeWidth);
    case rfcCSV:
        return joinedSize(texts, kCsvBefore, kCsvSeparator, kCsvAfter);
    case rfcTabbed:
        return joinedSize(texts, kNothing, kTabbedSeparator, kNothing);
    // CBSI and Selector have no measured form and give 0, matching putReportRow, which writes
    // nothing for them; use appendReportRow for those.
    default:
        return 0;
    }
}

// out must have room for reportRowSize bytes computed with the same code, texts and width. Returns
// the position after the last byte, so rows can be put one after another; no closing NUL is
// written.
char* putReportRow(char* out, int code, const ColumnViews& texts, int realTimeWidth)
{
    switch (code) {
    case rfcClipboard:
    case rfcPadded:
        return putPadded(out, texts, realTimeWidth);
    case rfcCSV:
        return putJoined(out, texts, kCsvBefore, kCsvSeparator, kCsvAfter);
    case rfcTabbed:
        return putJoined(out, texts, kNothing, kTabbedSeparator, kNothing);
    default:
        return out;
    }
}

std::string csvQuoted(std::string_view text)
{
    std::string s = "\"";
    for (char c : text) {
        // An inner quote is doubled, as CSV readers expect: a"b becomes "a""b".
        if (c == '"')
            s += '"';
        s += c;
    }
    return s + '"';
}

std::string reportRowLine(int code, const ColumnTexts& texts, int realTimeWidth)
{
    std::string line;
    appendReportRow(line, code, texts, realTimeWidth);
    return line;
}

// Codes other than the four handled here give an empty line. The padded header uses the same
// widths as the rows, so realTimeWidth must match the one used for them.
std::string reportHeaderLine(int code, int realTimeWidth)
{
    std::string line;
    switch (code) {
    case rfcClipboard:
    case rfcPadded:
        for (int c = 0; c < kReportColumnCount; ++c)
            appendRight(line, kColumnNames[c], c == rfRealTime ? realTimeWidth : kPaddedWidths[c]);
        break;
    case rfcCSV: {
        ColumnViews names;
        for (int c = 0; c < kReportColumnCount; ++c)
            names[c] = kColumnNames[c];
        appendCSV(line, names);
        break;
    }
    case rfcTabbed:
        // Every name is followed by a tab, the last one too.
        for (int c = 0; c < kReportColumnCount; ++c) {
            // This gives 12 tabs where a row has 11. The workbook's column names are split at
            // these tabs, so without the last one Status would be lost.
            line += kColumnNames[c];
            line += '\t';
        }
        break;
    default:
        break;
    }
    return line;
}

std::vector<std::string> cbsiHeaderBlock(const std::string& callLetters, DateTime reportDate)
{
    std::string columns;
    appendRight(columns, "RealTime", 9);
    appendRight(columns, "Log Time", 9);
    appendCenter(columns, "Action", 9);
    appendRight(columns, "CartNum", 8);
    appendCenter(columns, "Description", 25);
    appendCenter(columns, "Length", 9);
    columns += ' ';
    appendRight(columns, "CustNo", 8);
    // Status takes 12 characters plus 3 blanks here, the same 15 that a row uses for its
    // 14-character status and the blank after it.
    appendCenter(columns, "Status", 12);
    columns.append(3, ' ');
    appendLeft(columns, "Chnl", 5);
    columns += ' ';

    const std::string rule(kCBSIRuleLength, '-');
    return {rule, columns, rule, callLetters + " " + formatDateTime("mm/dd/yy", reportDate)};
}

bool formatHasHeaderChoice(int code)
{
    return code == rfcClipboard || code == rfcPadded || code == rfcCSV || code == rfcTabbed;
}

// The result is empty when the file starts directly with rows. includeHeader matters only for the
// formats that formatHasHeaderChoice accepts: CBSI gets its block in any case and Selector never
// has one.
std::vector<std::string> reportFileHeaderLines(int code, bool includeHeader, const std::string& callLetters,
                                               DateTime reportDate, int realTimeWidth)
{
    switch (code) {
    case rfcCBSI:
        return cbsiHeaderBlock(callLetters, reportDate);
    case rfcSelector:
        return {};
    case rfcClipboard:
    case rfcPadded:
    case rfcCSV:
    case rfcTabbed:
        if (includeHeader)
            return {reportHeaderLine(code, realTimeWidth)};
        return {};
    default:
        return {};
    }
}

} // namespace tvx
