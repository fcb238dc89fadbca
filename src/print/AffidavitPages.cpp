/*
 * Lays out and prints a proof-of-broadcast document, one section per station, on a paged paint
 * device or into a PDF. stationSection turns a station's data into body lines that are already
 * wrapped to the page width, so one BodyLine fills one line of paper. printAffidavitPages builds
 * the sections, sizes the columns over all of them, cuts the lines into pages and then draws.
 * Drawing waits until the pages are counted, because the footer shows the total. Measuring and
 * drawing share the device's font metrics, so margins and painter must be set up first.
 */
#include "print/AffidavitPages.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "core/engine/AuditRecord.h"
#include "core/report/DaysWithoutData.h"
#include "print/PageDrawing.h"
#include "print/ReportPages.h"

namespace tvx::print {

namespace {

const char* const kPrinterNotStarted = "The print job could not be started.";
const char* const kNoRoom = "The page leaves no room for the affidavit.";
constexpr const char* kNowPattern = "mm/dd/yyyy h:mm ampm";

constexpr int kTwipsPerInch = 1440;
// Room on both sides of a cell's text: at 600 dpi, 30 * 600 / 1440 gives 12 pixels each side, so a
// column's text width is its own width less 24.
constexpr int kCellPaddingTwips = 30;
constexpr int kLineGapTwips = 200;
constexpr double kAffidavitPointSize = 9.0;

enum class LineKind { Heading, Text, Captions, Cells, Blank, Signature };
// The values index the layouts vector in printAffidavitPages, which holds two entries. A further
// table needs a larger vector there, its own case in tableColumns and a place in the loop that
// computes the widths.
enum Table { AiringTable = 0, TotalTable = 1 };

// One printed line, whatever its kind: page breaks are counted in these, so a kind that needed
// more than one line of height would upset the page count and the positions. The members are
// filled by position in stationSection, so their order matters.
struct BodyLine {
    LineKind Kind = LineKind::Blank;
    int Table = AiringTable;
    QStringList Cells;  // Cells and Captions; Signature: the labels
    QString Text;       // Heading and Text
    bool Bold = false;
    // The run must be unbroken: lines of equal Keep with another line between them count as two
    // blocks. Neighbouring blocks need different numbers, or they merge into one.
    int Keep = 0;       // lines of the same non-zero Keep stay on one page
};

// Station holds the plain name for the page header; the call letters appear only in the body
// lines.
struct Section {
    std::string Station;
    std::vector<BodyLine> Lines;
};

struct Page {
    // Lines First up to but not including End of sections[Section].
    std::size_t Section = 0, First = 0, End = 0;
    int RepeatCaptions = -1; // the table whose captions open the page
};

struct TableColumn {
    QString Caption;
    // The wanted width, not a fixed one. The airing columns add up to 9000 twips, 6.25 inches, and
    // the totals columns to 8200.
    int NaturalTwips;
    // A free text column may be narrower than its texts, which are then cut with an ellipsis. The
    // other columns ask for the width of their widest value.
    bool FreeText;
    Qt::Alignment Align;
};

const std::vector<TableColumn>& tableColumns(int table)
{
    // The order here must match the order in which stationSection fills Cells, since values and
    // columns are paired by index alone. The first column has no caption: it holds the mark of
    // items that did not air.
    static const std::vector<TableColumn> airings = {
        {QString(), 200, false, Qt::AlignHCenter},
        {QStringLiteral("Date"), 1100, false, Qt::AlignLeft},
        {QStringLiteral("Time"), 1100, false, Qt::AlignLeft},
        {QStringLiteral("Cart"), 800, false, Qt::AlignLeft},
        {QStringLiteral("Description"), 3400, true, Qt::AlignLeft},
        {QStringLiteral("Length"), 900, false, Qt::AlignLeft},
        {QStringLiteral("Status"), 1500, false, Qt::AlignLeft},
    };
    static const std::vector<TableColumn> totals = {
        {QStringLiteral("Cart"), 1000, false, Qt::AlignLeft},
        {QStringLiteral("Description"), 4200, true, Qt::AlignLeft},
        {QStringLiteral("Aired"), 1000, false, Qt::AlignRight},
        {QStringLiteral("Not aired as scheduled"), 2000, false, Qt::AlignRight},
    };
    return table == AiringTable ? airings : totals;
}

// Turns each byte into the character of the same number, so no input is rejected and the length
// stays the same.
QString latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Fills lines greedily, breaking at spaces only. A single word wider than width gets a line of its
// own and is not split. Runs of spaces shrink to one, and an empty text gives no line at all.
QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The test for an empty line keeps a too-wide first word from pushing out an empty line
        // before it.
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Hours:minutes:seconds, with the fraction of a second dropped: 453099 hundredths are 4530
// seconds, printed as 1:15:30. Hours are not wrapped at 24, so a long total can read 130:05:00.
std::string lengthTotalText(int64_t hundredths)
{
    const int64_t seconds = hundredths / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

// The name with the call letters in parentheses, or the name alone when there are none. The
// section heading, the certification and the signature block share it, so they name the station
// alike.
std::string stationTitle(const AffidavitStation& station)
{
    return station.CallLetters.empty() ? station.Name : station.Name + " (" + station.CallLetters + ")";
}

// "Aired: 120 items, total length 1:15:30. Not aired as scheduled: 4."
std::string summaryText(const AffidavitStation& station)
{
    std::string text = "Aired: " + std::to_string(station.Aired) + (station.Aired == 1 ? " item" : " items") +
                       ", total length " + lengthTotalText(station.AiredHundredths) + ".";
    if (station.NotAired > 0)
        text += " Not aired as scheduled: " + std::to_string(station.NotAired) + ".";
    return text;
}

// The body of one station's pages.
Section stationSection(const Affidavit& affidavit, const AffidavitStation& station, const QFontMetrics& metrics,
                       int width)
{
    Section section;
    section.Station = station.Name;
    auto& lines = section.Lines;
    // Adds a paragraph as one BodyLine for each wrapped part. The parts carry the same Keep, so a
    // kept paragraph holds together however many lines it takes.
    const auto text = [&](const std::string& t, bool bold = false, int keep = 0) {
        for (const QString& part : wrapText(latin1(t), metrics, width))
            lines.push_back({LineKind::Text, 0, {}, part, bold, keep});
    };
    const auto blank = [&](int keep = 0) { lines.push_back({LineKind::Blank, 0, {}, {}, false, keep}); };

    lines.push_back({LineKind::Heading, 0, {}, latin1(stationTitle(station)), true, 0});
    text("Airings for " + affidavit.subject() + ", " + affidavit.periodText() + ". Dates and times are local to the "
         "station" + (station.ZoneText.empty() ? std::string(".") : ": " + station.ZoneText + "."));
    text(summaryText(station), true);
    // A day without audit data is no day without airings: it is named.
    for (const std::string& gap : noAuditDataTexts(station.Name, station.DaysWithoutData))
        text(gap);
    // Days whose audit file was damaged: their airings may be incomplete.
    for (const AffidavitDamagedDay& damaged : station.DamagedDays)
        text(damaged.Text);
    blank();
    if (station.Lines.empty()) {
        text("No airings were found.");
    } else {
        lines.push_back({LineKind::Captions, AiringTable, {}, {}, true, 0});
        for (const AffidavitLine& l : station.Lines)
            lines.push_back({LineKind::Cells, AiringTable,
                             {l.Aired ? QString() : QString::fromLatin1(kAffidavitNotAiredMark),
                              latin1(affidavitDateText(l)), latin1(affidavitTimeText(l)), latin1(l.Cart),
                              latin1(l.Description), latin1(l.Length), latin1(l.Status)},
                             {}, !l.Aired, 0});
    }
    blank();
    // The heading stays with its captions and first row.
    lines.push_back({LineKind::Heading, 0, {}, QStringLiteral("Totals"), true, 1});
    lines.push_back({LineKind::Captions, TotalTable, {}, {}, true, 1});
    // Comparing addresses finds the first row, which joins the heading and captions in block 1,
    // three lines in all. Without carts the loop adds nothing and the block is just the two lines
    // before it.
    for (const AffidavitCartTotal& c : station.Carts)
        lines.push_back({LineKind::Cells, TotalTable,
                         {latin1(c.Cart), latin1(c.Description), QString::number(c.Aired), QString::number(c.NotAired)},
                         {}, false, &c == &station.Carts.front() ? 1 : 0});
    // The empty second cell keeps the two numbers under their own captions.
    lines.push_back({LineKind::Cells, TotalTable,
                     {QStringLiteral("All carts"), QString(), QString::number(station.Aired),
                      QString::number(station.NotAired)},
                     {}, true, 0});
    text(summaryText(station));
    if (station.NotAired > 0)
        text(kAffidavitNotAiredNote);
    blank();

    // The signature block stays on one page.
    constexpr int kSignatureKeep = 2;
    // The blank lines inside the block carry the same Keep. One with 0 would end the run, and a
    // page break could then part the certification from the signature.
    blank(kSignatureKeep);
    text("The undersigned certifies that the items listed above and not marked " + std::string(kAffidavitNotAiredMark) +
             " were broadcast by " + stationTitle(station) +
             " on the dates and at the times shown, as recorded by the station's automation system.",
         false, kSignatureKeep);
    blank(kSignatureKeep);
    blank(kSignatureKeep);
    lines.push_back({LineKind::Signature, 0, {QStringLiteral("Signature"), QStringLiteral("Date")}, {}, false,
                     kSignatureKeep});
    blank(kSignatureKeep);
    blank(kSignatureKeep);
    // The empty second label tells the drawing code to leave out the second field, so this line
    // has one rule only.
    lines.push_back({LineKind::Signature, 0, {QStringLiteral("Name and title"), QString()}, {}, false, kSignatureKeep});
    blank(kSignatureKeep);
    text("For " + stationTitle(station), true, kSignatureKeep);
    return section;
}

} // namespace

// Gives the texts of one header line, counted from 0. A number outside 0 to 2 gives empty texts,
// which leaves that line blank.
PrintLineTexts affidavitHeaderTexts(const Affidavit& affidavit, const std::string& stationName, int line,
                                    DateTime now)
{
    PrintLineTexts texts;
    switch (line) {
    case 0:
        texts.Centre = kAffidavitTitle;
        texts.CentreBold = true;
        texts.Right = formatDateTime(kNowPattern, now);
        break;
    case 1:
        texts.Centre = stationName + " - " + affidavit.subject();
        break;
    case 2:
        texts.Centre = affidavit.periodText();
        break;
    default:
        break;
    }
    return texts;
}

PrintLineTexts affidavitFooterTexts(int line, int page, int pageCount)
{
    PrintLineTexts texts;
    if (line != 1)
        return texts;
    texts.Left = kProductNotice;
    texts.Centre = kProductName;
    texts.Right = "Page " + std::to_string(page) + " of " + std::to_string(pageCount);
    return texts;
}

int printAffidavitPages(const Affidavit& affidavit, QPagedPaintDevice& device, DateTime now, QString* errorMessage)
{
    // Clears a message left from an earlier call, so that a text found afterwards belongs to this
    // one.
    if (errorMessage != nullptr)
        errorMessage->clear();
    // Sets the message if the caller wants one and gives the 0 that means failure, so a caller can
    // return its result directly.
    const auto fail = [errorMessage](const char* text) {
        if (errorMessage != nullptr)
            *errorMessage = QString::fromLatin1(text);
        return 0;
    };
    // 20 twips make a point. The margins have to be in place before the page rectangle is read
    // below, since the printable area depends on them.
    const double marginPoints = kReportPrintMarginTwips / 20.0;
    device.setPageMargins(QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point);

    QPainter painter;
    if (!painter.begin(&device))
        return fail(kPrinterNotStarted);
    const int dpiX = device.logicalDpiX();
    // Only the size of the printable area is used: the painter's origin is already at its top left
    // corner, so adding the margins again would shift everything.
    const QRect page(QPoint(0, 0), device.pageLayout().paintRectPixels(dpiX).size());
    // Multiplies before dividing to keep the precision, in long long so the product has room: 3400
    // twips at 600 dpi become 1416 pixels.
    const auto toX = [dpiX](int twips) { return static_cast<int>(static_cast<long long>(twips) * dpiX / kTwipsPerInch); };
    const int padding = toX(kCellPaddingTwips);
    const QFont font = printFont(kAffidavitPointSize);
    QFont bold(font);
    bold.setBold(true);
    QFont heading(font);
    heading.setBold(true);
    heading.setPointSizeF(kAffidavitPointSize + 2);
    // Metrics for the device, not the screen: widths must be in the same pixels the painter draws
    // with, or wrapping and column widths would be wrong at print resolution.
    const QFontMetrics metrics(font, &device);
    const QFontMetrics boldMetrics(bold, &device);
    // A quarter more than the font's own spacing. Headings are two points larger but get the same
    // height, so that page breaks can count plain lines.
    const int lineHeight = metrics.lineSpacing() * 5 / 4;
    const int gap = toX(kLineGapTwips);

    std::vector<Section> sections;
    // The texts are wrapped to the printable width, so this comes after the margins and fonts are
    // set. Another paper size needs the sections built again.
    for (const AffidavitStation& station : affidavit.Stations)
        sections.push_back(stationSection(affidavit, station, metrics, page.width()));

    // The columns of both tables, wide enough for every value.
    std::vector<std::vector<PrintColumnLayout>> layouts(2);
    for (int table : {AiringTable, TotalTable}) {
        const std::vector<TableColumn>& columns = tableColumns(table);
        std::vector<PrintColumnNeeds> needs(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            needs[c].Natural = toX(columns[c].NaturalTwips);
            needs[c].FreeText = columns[c].FreeText;
            const int caption = boldMetrics.horizontalAdvance(columns[c].Caption) + 2 * padding;
            // Free text gets a floor instead of a measured need: one long description would
            // otherwise squeeze the other columns. At 600 dpi the floor is 541 pixels, or the
            // caption's width if that is larger.
            if (columns[c].FreeText)
                needs[c].Minimum = std::max(toX(1300), caption);
            else
                needs[c].Needed = caption + 1;
        }
        for (const Section& s : sections)
            for (const BodyLine& l : s.Lines)
                if (l.Kind == LineKind::Cells && l.Table == table)
                    for (std::size_t c = 0; c < columns.size() && c < static_cast<std::size_t>(l.Cells.size()); ++c)
                        if (!columns[c].FreeText)
                            needs[c].Needed = std::max(needs[c].Needed,
                                                       (l.Bold ? boldMetrics : metrics).horizontalAdvance(l.Cells[static_cast<qsizetype>(c)]) +
                                                           2 * padding + 1);
        layoutPrintColumns(needs, page.width(), layouts[static_cast<std::size_t>(table)]);
    }

    // One line more than the header, so a blank line parts it from the body.
    const int bodyTop = (kPrintHeaderLines + 1) * lineHeight;
    const int footerTop = page.height() - kPrintFooterLines * lineHeight;
    // Half a line stays free above the footer. With 3 header and 2 footer lines of 100 pixels on a
    // page 6000 high, the body runs from 400 to 5750 and holds 53 lines. The max guards against
    // dividing by zero.
    const int linesPerPage = (footerTop - lineHeight / 2 - bodyTop) / std::max(lineHeight, 1);
    // Also what lets the paging loop below end: with 20 lines or more there is still room after
    // repeated captions, so each page takes at least one line. The painter is ended before
    // returning, as device must outlive its use.
    if (linesPerPage < 20) {
        painter.end();
        return fail(kNoRoom);
    }

    // Pages: each station from a new page; a table that goes on to the next
    // page repeats its captions there; a kept block never splits.
    std::vector<Page> pages;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const std::vector<BodyLine>& lines = sections[s].Lines;
        std::size_t next = 0;
        do {
            Page p;
            p.Section = s;
            p.First = next;
            int room = linesPerPage;
            // Only a page that opens with a table row needs the captions again. They are not in
            // the section's lines, so they take one line off the room here.
            if (next > 0 && next < lines.size() && lines[next].Kind == LineKind::Cells) {
                p.RepeatCaptions = lines[next].Table;
                --room;
            }
            while (room > 0 && next < lines.size()) {
                const int keep = lines[next].Keep;
                // Checked where a block begins. The last condition matters for a block longer than
                // a page: at the top of a page it is let through and split, because moving it on
                // would give empty pages without end.
                if (keep != 0 && (next == 0 || lines[next - 1].Keep != keep) && next > p.First) {
                    std::size_t size = 0;
                    while (next + size < lines.size() && lines[next + size].Keep == keep)
                        ++size;
                    // A signature block of 11 lines with 10 left ends the page here and opens the
                    // next one; with 11 left it stays.
                    if (static_cast<int>(size) > room)
                        break;
                }
                ++next;
                --room;
            }
            p.End = next;
            pages.push_back(p);
        } while (next < lines.size());
    }
    const int pageCount = static_cast<int>(pages.size());

    // Draws one row, or the captions when cells is empty, since a missing cell falls back to its
    // column's caption. It puts the plain font back afterwards, as the other drawing code expects.
    const auto drawCells = [&](int y, int table, const QStringList& cells, bool boldCells) {
        const std::vector<TableColumn>& columns = tableColumns(table);
        const std::vector<PrintColumnLayout>& layout = layouts[static_cast<std::size_t>(table)];
        painter.setFont(boldCells ? bold : font);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int width = layout[c].Width - 2 * padding;
            // A column left with no room for text is skipped, rather than drawn into an empty or
            // reversed rectangle.
            if (width <= 0)
                continue;
            QString text = c < static_cast<std::size_t>(cells.size()) ? cells[static_cast<qsizetype>(c)]
                                                                       : columns[c].Caption;
            // Uses the metrics of the font just set, so bold text is cut by its bold width. Text
            // that fits is left whole.
            if (painter.fontMetrics().horizontalAdvance(text) > width)
                text = painter.fontMetrics().elidedText(text, Qt::ElideRight, width);
            painter.drawText(QRect(layout[c].Left + padding, y, width, lineHeight), columns[c].Align | Qt::AlignVCenter,
                             text);
        }
        painter.setFont(font);
    };
    const auto drawCaptions = [&](int y, int table) {
        drawCells(y, table, {}, true);
        const std::vector<PrintColumnLayout>& layout = layouts[static_cast<std::size_t>(table)];
        const int right = layout.back().Left + layout.back().Width;
        // The rule lies on the lower edge of the caption line and takes no line of its own. It
        // ends with the last column, or at the page edge if the columns reach beyond it.
        painter.drawLine(0, y + lineHeight, std::min(right, page.width()), y + lineHeight);
    };

    for (int pageNumber = 1; pageNumber <= pageCount; ++pageNumber) {
        const Page& p = pages[static_cast<std::size_t>(pageNumber - 1)];
        const Section& section = sections[p.Section];
        // The painter's begin has already opened the first page, so a new one is asked for from
        // the second on; otherwise the document would start with an empty sheet.
        if (pageNumber > 1 && !device.newPage()) {
            painter.end();
            return fail(kPrinterNotStarted);
        }
        for (int line = 0; line < kPrintHeaderLines; ++line)
            drawLine(painter, QRect(0, line * lineHeight, page.width(), lineHeight),
                     affidavitHeaderTexts(affidavit, section.Station, line, now), font, gap);
        int slot = 0;
        // Uses up the line that the paging loop took off the room. Both places must agree, or the
        // last body line would run towards the footer.
        if (p.RepeatCaptions >= 0)
            drawCaptions(bodyTop + slot++ * lineHeight, p.RepeatCaptions);
        for (std::size_t i = p.First; i < p.End; ++i, ++slot) {
            const BodyLine& line = section.Lines[i];
            const int y = bodyTop + slot * lineHeight;
            switch (line.Kind) {
            case LineKind::Heading:
                painter.setFont(heading);
                painter.drawText(QRect(0, y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line.Text);
                painter.setFont(font);
                break;
            case LineKind::Text:
                painter.setFont(line.Bold ? bold : font);
                painter.drawText(QRect(0, y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line.Text);
                painter.setFont(font);
                break;
            case LineKind::Captions:
                drawCaptions(y, line.Table);
                break;
            case LineKind::Cells:
                drawCells(y, line.Table, line.Cells, line.Bold);
                break;
            case LineKind::Signature: {
                // "Signature ________________   Date __________"
                const int base = y + lineHeight - metrics.descent();
                // Three fifths for the first field: on a page 5000 pixels wide with a gap of 83,
                // its rule ends at 2917 and the second label starts at 3000.
                const int split = page.width() * 3 / 5;
                const QString first = line.Cells.value(0), second = line.Cells.value(1);
                painter.drawText(QRect(0, y, split, lineHeight), Qt::AlignLeft | Qt::AlignBottom, first);
                painter.drawLine(metrics.horizontalAdvance(first) + gap, base, split - gap, base);
                if (!second.isEmpty()) {
                    painter.drawText(QRect(split, y, page.width() - split, lineHeight), Qt::AlignLeft | Qt::AlignBottom,
                                     second);
                    painter.drawLine(split + metrics.horizontalAdvance(second) + gap, base, page.width(), base);
                }
                break;
            }
            case LineKind::Blank:
                break;
            }
        }
        for (int line = 0; line < kPrintFooterLines; ++line)
            drawLine(painter, QRect(0, footerTop + line * lineHeight, page.width(), lineHeight),
                     affidavitFooterTexts(line, pageNumber, pageCount), font, gap);
    }
    // Ending the painter finishes the job, which can still fail after the last page is drawn, so
    // the page count is returned only once this succeeds.
    if (!painter.end())
        return fail(kPrinterNotStarted);
    return pageCount;
}

int writeAffidavitPdf(const Affidavit& affidavit, const QString& fileName, DateTime now, PaperSize paper,
                      QString* errorMessage)
{
    // The same errorMessage serves both stages: printAffidavitPages reports drawing failures and
    // writePdf reports file failures. When drawing returns 0, writePdf gives up without writing
    // the target.
    return writePdf(fileName, {QPageLayout::Portrait, paper, affidavitPdfInfo(affidavit)},
                    [&](QPdfWriter& writer) { return printAffidavitPages(affidavit, writer, now, errorMessage); },
                    errorMessage);
}

} // namespace tvx::print
