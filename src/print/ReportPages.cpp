/*
 * Paints a report's active view page by page and returns how many pages came out. printReportPages
 * works in stages that rest on each other: it lists the body lines while counting the printed rows
 * of each group, measures the columns and picks a type size with layoutPrintColumns, cuts the body
 * into pages, and draws last, when the group counts and the page count are final. writeReportPdf
 * runs the same stages on a PDF writer. Widths are twips until the device's resolution is known
 * and device pixels from then on.
 */
#include "print/ReportPages.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_set>

#include "core/report/ReportColumns.h"
#include "print/PageDrawing.h"

namespace tvx::print {

namespace {

const char* const kPrinterNotStarted = "The print job could not be started.";
const char* const kNoRoomForRows = "The page leaves no room for a report line.";
const char* const kContinued = " (continued)";

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPixel = 15;        // at 96 pixels per inch
constexpr int kDefaultPrintWidth = 1000;  // twips, when neither width is given
constexpr int kCellPaddingTwips = 30;     // on each side of a cell's text
constexpr int kFreeTextMinimumTwips = 1300; // a description or agency keeps at least this
constexpr int kLineGapTwips = 200;        // between the texts of a header or footer line

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A PrintWidth of 0 counts as given, and printReportPages leaves such a column out. Only a
// negative one falls back to the screen width, so 80 pixels become 80 * 15 = 1200 twips, or to the
// default when the screen width is not positive either.
int printWidthOf(const ReportViewField& f)
{
    if (f.PrintWidth >= 0)
        return f.PrintWidth;
    return f.ScreenWidth > 0 ? f.ScreenWidth * kTwipsPerPixel : kDefaultPrintWidth;
}

// A field not named here counts as one that must not be cut: its widest value is measured and sets
// the least width of its column.
bool isFreeText(ReportField field) { return field == rfDesc || field == rfAgency; }

// Left and Width include the padding on both sides; drawCells takes it off again before it draws.
struct PrintColumn {
    ReportField Field;
    int Left = 0, Width = 0; // device pixels
    Qt::Alignment Align;
    QString Caption;
    bool FreeText = false;
};

// One printed line of the body: a row (display position) or a group heading.
struct BodyLine {
    bool Heading = false;
    std::size_t Position = 0; // a row's display position
    // An index into the groups only while HasGroup is set; a row outside them may hold
    // groups.size().
    std::size_t Group = 0;    // the group of the row or heading
    bool HasGroup = false;
};

// A page's share of the body lines, from First up to but not including End. Group is read only
// with ContinuedHeading set; that repeated heading is no body line, yet it takes one line of the
// page's room.
struct Page {
    std::size_t First = 0, End = 0;
    bool ContinuedHeading = false; // the page opens with "... (continued)"
    std::size_t Group = 0;
};

// A value's shape for measuring: digits as '0' (report fonts have digits of
// one width), so the thousands of times of a day are one shape.
std::string shapeOf(std::string text)
{
    for (char& c : text)
        if (c >= '1' && c <= '9')
            c = '0';
    return text;
}

// Needs a view with GroupField set, which holds because heading lines are made only for such a
// view. The group's own text goes before its key. printed counts the rows that reach the paper, so
// a group of 12 rows with 5 of them chosen shows (5).
QString groupHeading(const ReportModel& report, const ReportGroup& g, std::size_t printed, bool continued)
{
    const ReportViewDef& view = report.activeView();
    const ReportField field = *view.GroupField;
    const QString key = !g.Text.empty() ? latin1(g.Text)
                        : field == rfDateField
                            ? QString::fromStdString(formatRowTime(static_cast<DateTime>(g.Key), TimePattern::Date))
                            : QString::number(g.Key);
    QString text = latin1(report.fieldInfo(field).Caption) + QStringLiteral(": ") + key;
    if (view.ShowGroupCounts)
        text += QStringLiteral(" (%1)").arg(printed);
    if (continued)
        text += QLatin1String(kContinued);
    return text;
}

// The second pass mark is added here and in the measuring step of printReportPages alike. If the
// two differed, a marked time could be wider than its column and lose its end.
QString cellText(const ReportModel& report, std::size_t position, ReportField field)
{
    QString text = latin1(report.displayText(position, field));
    if (field == rfRealTime && report.row(report.displayOrder()[position]).SecondPass)
        text += latin1(kSecondPassMark);
    return text;
}

} // namespace

// Each lambda holds its own copy of info, so the callbacks stay usable after the caller's info is
// gone. PagePrinted is left empty, which printReportPages accepts.
ReportPageCallbacks pageTextCallbacks(const ReportPrintInfo& info)
{
    ReportPageCallbacks callbacks;
    callbacks.Header = [info](int line, int, int) { return printHeaderTexts(info, line); };
    callbacks.Footer = [info](int line, int page, int count) { return printFooterTexts(info, line, page, count); };
    return callbacks;
}

QString elideMiddle(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideMiddle, std::max(0, width));
}

// Starts from the width each column wants, then either spreads the spare pixels or cuts the free
// texts; the other columns are not narrowed. out is filled in both outcomes, so a caller can still
// print a layout that does not fit.
bool layoutPrintColumns(const std::vector<PrintColumnNeeds>& needs, int pageWidth, std::vector<PrintColumnLayout>& out)
{
    const std::size_t n = needs.size();
    out.assign(n, {});
    if (n == 0)
        return true;
    std::vector<long long> width(n);
    for (std::size_t i = 0; i < n; ++i)
        width[i] = needs[i].FreeText ? std::max(needs[i].Natural, needs[i].Minimum)
                                     : std::max(needs[i].Natural, needs[i].Needed);
    long long total = std::accumulate(width.begin(), width.end(), 0LL);
    bool fits = true;
    if (total <= pageWidth) {
        // Scale up to fill the page, in proportion to the widths.
        const long long extra = pageWidth - total;
        // Shares round down, so the last column takes what is left over: three columns of 100 on a
        // page of 400 get 33 each and end as 133, 133 and 134.
        long long given = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const long long share = total > 0 ? extra * width[i] / total : extra / static_cast<long long>(n);
            width[i] += share;
            given += share;
        }
        width[n - 1] += extra - given;
    } else {
        // Shorten the free texts toward their minimum, in proportion.
        const long long over = total - pageWidth;
        // Only what a free text holds above its minimum can go. With a fixed column of 300, free
        // texts of 400 (minimum 200) and 200 (minimum 100) and a page of 750, over is 150 and
        // shrinkable 300; the cuts are 100 and 50, leaving 300, 300 and 150.
        long long shrinkable = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (needs[i].FreeText)
                shrinkable += width[i] - needs[i].Minimum;
        if (shrinkable >= over && shrinkable > 0) {
            long long taken = 0;
            std::size_t lastFree = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (!needs[i].FreeText)
                    continue;
                const long long cut = over * (width[i] - needs[i].Minimum) / shrinkable;
                width[i] -= cut;
                taken += cut;
                lastFree = i;
            }
            // The cuts round down too; the last free text gives up the missing pixels so that the
            // columns end exactly at the page width.
            if (lastFree < n)
                width[lastFree] -= over - taken;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                if (needs[i].FreeText)
                    width[i] = needs[i].Minimum;
            fits = false;
        }
    }
    int left = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i].Left = left;
        out[i].Width = static_cast<int>(width[i]);
        left += out[i].Width;
    }
    return fits;
}

int printReportPages(const ReportModel& report, QPagedPaintDevice& device, const ReportPageCallbacks& callbacks,
                     bool groupHeadings, const std::vector<uint32_t>* onlyRows, QString* errorMessage)
{
    if (errorMessage != nullptr)
        errorMessage->clear();
    const auto fail = [errorMessage](const QString& text) {
        if (errorMessage != nullptr)
            *errorMessage = text;
        return 0;
    };

    // A twip is a twentieth of a point, so 360 twips are 18 points. The margins must be set before
    // the printable rectangle is read below, as its size depends on them.
    const double marginPoints = kReportPrintMarginTwips / 20.0;
    device.setPageMargins(QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point);

    // The body lines, in display order.
    const ReportViewDef& view = report.activeView();
    const std::vector<uint32_t>& order = report.displayOrder();
    const std::vector<ReportGroup>& groups = report.groups();
    // onlyRows holds row numbers, not display positions, hence the lookup by order[p]. A list that
    // is given but empty prints no row; a null one prints them all.
    std::unordered_set<uint32_t> wanted;
    if (onlyRows != nullptr)
        wanted.insert(onlyRows->begin(), onlyRows->end());
    std::vector<BodyLine> body;
    std::vector<std::size_t> printedInGroup(groups.size(), 0);
    const bool headings = groupHeadings && view.GroupField.has_value();
    std::size_t group = 0;
    std::size_t headingOfGroup = SIZE_MAX;
    for (std::size_t p = 0; p < order.size(); ++p) {
        if (onlyRows != nullptr && wanted.count(order[p]) == 0)
            continue;
        // Positions only rise, so one walk through the groups is enough; the loop may pass several
        // groups at once when none of their rows was chosen.
        while (group < groups.size() && p >= groups[group].First + groups[group].Count)
            ++group;
        const bool inGroup = headings && group < groups.size();
        if (inGroup) {
            // The heading is added with the first printed row of its group, so a group without a
            // chosen row gets none.
            if (headingOfGroup != group) {
                body.push_back({true, 0, group, true});
                headingOfGroup = group;
            }
            ++printedInGroup[group];
        }
        body.push_back({false, p, group, inGroup});
    }

    QPainter painter;
    if (!painter.begin(&device))
        return fail(QString::fromLatin1(kPrinterNotStarted));

    const int dpiX = device.logicalDpiX();
    const QRect page(QPoint(0, 0), device.pageLayout().paintRectPixels(dpiX).size());
    const auto toX = [dpiX](int twips) { return static_cast<int>(static_cast<long long>(twips) * dpiX / kTwipsPerInch); };
    const int padding = toX(kCellPaddingTwips);

    // The columns: each value measured once per shape, the type made
    // smaller until every value that must not be cut fits the page.
    std::vector<const ReportViewField*> printed;
    for (const ReportViewField& f : view.Fields)
        if (printWidthOf(f) > 0)
            printed.push_back(&f);
    std::vector<std::unordered_set<std::string>> shapes(printed.size());
    for (const BodyLine& line : body) {
        if (line.Heading)
            continue;
        for (std::size_t c = 0; c < printed.size(); ++c) {
            if (isFreeText(printed[c]->Field))
                continue;
            std::string text = report.displayText(line.Position, printed[c]->Field);
            if (printed[c]->Field == rfRealTime && report.row(order[line.Position]).SecondPass)
                text += kSecondPassMark;
            shapes[c].insert(shapeOf(std::move(text)));
        }
    }
    QFont font;
    std::vector<PrintColumnLayout> layout;
    // Tries 8, 7.5, 7, 6.5 and 6 points and stops at the first that fits. The 0.01 keeps the
    // smallest size in the loop should the steps carry a rounding error. When none fits, font and
    // layout stay those of the last try and the report prints with them.
    for (double points = kReportPrintPointSize; points >= kReportPrintSmallestPointSize - 0.01; points -= 0.5) {
        font = printFont(points);
        QFont boldFont(font);
        boldFont.setBold(true);
        const QFontMetrics metrics(font, &device);
        const QFontMetrics boldMetrics(boldFont, &device);
        std::vector<PrintColumnNeeds> needs;
        for (std::size_t c = 0; c < printed.size(); ++c) {
            PrintColumnNeeds need;
            need.Natural = toX(printWidthOf(*printed[c]));
            need.FreeText = isFreeText(printed[c]->Field);
            // Captions are drawn bold and so measured bold, while the values below are measured in
            // the plain font they are drawn in.
            const int caption = boldMetrics.horizontalAdvance(latin1(report.fieldInfo(printed[c]->Field).Caption));
            if (need.FreeText) {
                need.Minimum = std::max(toX(kFreeTextMinimumTwips), caption + 2 * padding);
            } else {
                int widest = caption;
                for (const std::string& shape : shapes[c])
                    widest = std::max(widest, metrics.horizontalAdvance(latin1(shape)));
                need.Needed = widest + 2 * padding + 1;
            }
            needs.push_back(need);
        }
        if (layoutPrintColumns(needs, page.width(), layout))
            break;
    }
    QFont bold(font);
    bold.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font, &device);
    const int lineHeight = metrics.lineSpacing();
    const int gap = toX(kLineGapTwips);

    std::vector<PrintColumn> columns;
    int right = 0;
    for (std::size_t c = 0; c < printed.size(); ++c) {
        const ReportFieldInfo info = report.fieldInfo(printed[c]->Field);
        columns.push_back({printed[c]->Field, layout[c].Left, layout[c].Width,
                           info.Align == FieldAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft, latin1(info.Caption),
                           isFreeText(printed[c]->Field)});
        right = layout[c].Left + layout[c].Width;
    }

    // Page layout: header lines, a blank line, the captions over a rule, the
    // body, and the footer lines at the bottom.
    const int bodyTop = (kPrintHeaderLines + 2) * lineHeight + lineHeight / 2;
    const int footerTop = page.height() - kPrintFooterLines * lineHeight;
    const int linesPerPage = (footerTop - lineHeight / 2 - bodyTop) / std::max(lineHeight, 1);
    // The paging loop needs two lines to advance: with one, a continued heading would use up the
    // page, or a group heading would be put off again and again, and the loop would not end.
    if (linesPerPage < 2) {
        painter.end();
        return fail(QString::fromLatin1(kNoRoomForRows));
    }

    // The pages first, so that every footer knows how many there are.
    std::vector<Page> pages;
    std::size_t next = 0;
    // The body of the loop runs once even without any lines, which gives an empty report its one
    // page.
    do {
        Page p;
        p.First = next;
        int room = linesPerPage;
        // With 10 lines to a page, a heading and 12 rows split into the heading with 9 rows, then
        // the continued heading with 3.
        if (next > 0 && next < body.size() && !body[next].Heading && body[next].HasGroup) {
            p.ContinuedHeading = true;
            p.Group = body[next].Group;
            --room;
        }
        while (room > 0 && next < body.size()) {
            if (body[next].Heading && room == 1)
                break; // a heading never ends a page
            ++next;
            --room;
        }
        p.End = next;
        pages.push_back(p);
    } while (next < body.size());
    const int pageCount = static_cast<int>(pages.size());

    // Measures with the painter's current font, so the caller sets bold or plain before the call.
    const auto drawCells = [&](int y, const std::function<QString(const PrintColumn&)>& textOf) {
        for (const PrintColumn& c : columns) {
            const int width = c.Width - 2 * padding;
            if (width <= 0)
                continue;
            QString text = textOf(c);
            if (painter.fontMetrics().horizontalAdvance(text) > width)
                text = painter.fontMetrics().elidedText(text, Qt::ElideRight, width);
            painter.drawText(QRect(c.Left + padding, y, width, lineHeight), c.Align | Qt::AlignVCenter, text);
        }
    };
    const auto drawHeading = [&](int y, const QString& text) {
        painter.setFont(bold);
        painter.drawText(QRect(padding, y, page.width() - padding, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.setFont(font);
    };

    for (int pageNumber = 1; pageNumber <= pageCount; ++pageNumber) {
        const Page& p = pages[static_cast<std::size_t>(pageNumber - 1)];
        // Starting the painter has already opened the first page; asking for another one here
        // would leave a blank sheet in front.
        if (pageNumber > 1 && !device.newPage()) {
            painter.end();
            return fail(QString::fromLatin1(kPrinterNotStarted));
        }
        for (int line = 0; line < kPrintHeaderLines; ++line)
            if (callbacks.Header)
                drawLine(painter, QRect(0, line * lineHeight, page.width(), lineHeight),
                         callbacks.Header(line, pageNumber, pageCount), font, gap);
        const int captionTop = (kPrintHeaderLines + 1) * lineHeight;
        painter.setFont(bold);
        drawCells(captionTop, [](const PrintColumn& c) { return c.Caption; });
        painter.setFont(font);
        painter.drawLine(0, captionTop + lineHeight, std::min(right, page.width()), captionTop + lineHeight);

        // Counts lines on this page, not in the body, so a continued heading moves the rows down
        // by one.
        int slot = 0;
        if (p.ContinuedHeading) {
            drawHeading(bodyTop, groupHeading(report, groups[p.Group], printedInGroup[p.Group], true));
            ++slot;
        }
        for (std::size_t i = p.First; i < p.End; ++i, ++slot) {
            const BodyLine& line = body[i];
            const int y = bodyTop + slot * lineHeight;
            if (line.Heading)
                drawHeading(y, groupHeading(report, groups[line.Group], printedInGroup[line.Group], false));
            else
                drawCells(y, [&](const PrintColumn& c) { return cellText(report, line.Position, c.Field); });
        }

        for (int line = 0; line < kPrintFooterLines; ++line)
            if (callbacks.Footer)
                drawLine(painter, QRect(0, footerTop + line * lineHeight, page.width(), lineHeight),
                         callbacks.Footer(line, pageNumber, pageCount), font, gap);
        // Called before the painter is closed, so pages may have been announced although a later
        // failure makes the result 0.
        if (callbacks.PagePrinted)
            callbacks.PagePrinted(pageNumber);
    }

    if (!painter.end())
        return fail(QString::fromLatin1(kPrinterNotStarted));
    return pageCount;
}

int writeReportPdf(const ReportModel& report, const QString& fileName, const PdfSetup& setup,
                   const ReportPageCallbacks& callbacks, bool groupHeadings, QString* errorMessage)
{
    // Passing null for onlyRows prints the whole view. The lambda hands back the page count, or 0
    // with errorMessage set.
    return writePdf(fileName, setup, [&](QPdfWriter& writer) {
        return printReportPages(report, writer, callbacks, groupHeadings, nullptr, errorMessage);
    }, errorMessage);
}

} // namespace tvx::print
