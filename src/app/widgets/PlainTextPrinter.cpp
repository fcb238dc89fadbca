/*
 * Lays a list of text lines out on pages and prints them in two passes that share one page loop.
 * The margins are first turned into pixel positions for the given printer, and a layout that
 * cannot hold a line ends the job there. The first pass then draws into memory, which yields the
 * page count and lets the decoration callbacks stop the job before the printer is touched. Only
 * when it ran through and more than a count was asked for does the second pass draw on the
 * printer. The standard header and footer at the end are ordinary callbacks that size themselves
 * from the resolution of the surface they draw on.
 */
#include "app/widgets/PlainTextPrinter.h"
#include "app/widgets/PrinterPaper.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tvx::app {

namespace {

const char* const kDefaultTitle = "Norhaven Print Results";
const char* const kMarginsTooLarge =
    "vxPrintStrings: the supplied margins are too large, there is no area to print left on the page.";
const char* const kNoLineFits = "vxPrintStrings: the line pitch or the font leaves no room for a line on the page.";
const char* const kPrinterNotStarted = "vxPrintStrings: the print job could not be started.";
const char* const kPageFormat = "Page %1";

const QColor kDecorationGrey(128, 128, 128);

QFont decorationFont()
{
    QFont font(QStringLiteral("Arial"), 8);
    // The hint makes Qt choose another sans serif font where Arial is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A drawing surface with the printer's size and resolution that keeps what is
// drawn in memory: the pages are laid out on it before the real job starts.
class LayoutSurface final : public QPicture {
public:
    explicit LayoutSurface(const QPrinter& printer) : m_printer(printer) {}

protected:
    // Answers with the printer's measures in place of the picture's own. Point-sized fonts and the
    // callbacks' logicalDpiY() therefore give the same pixel sizes in the layout pass as on paper;
    // without this the geometry, computed at printer resolution, would not match the text drawn on
    // it.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_printer.width();
        case PdmHeight: return m_printer.height();
        case PdmWidthMM: return m_printer.widthMM();
        case PdmHeightMM: return m_printer.heightMM();
        case PdmDpiX: return m_printer.logicalDpiX();
        case PdmDpiY: return m_printer.logicalDpiY();
        case PdmPhysicalDpiX: return m_printer.physicalDpiX();
        case PdmPhysicalDpiY: return m_printer.physicalDpiY();
        default: return QPicture::metric(metric);
        }
    }

private:
    // Held by reference, so the printer must outlive the surface.
    const QPrinter& m_printer;
};

// Where things go on each page, in device pixels of the printable area.
struct PageGeometry {
    // Right and Bottom lie one past the last pixel, so that Right - Left is the width of the line
    // area.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QRect HeaderArea, FooterArea;
    int LinePitch = 0;
    int TextHeight = 0;
    int Ascent = 0;
};

// Turns margins measured from the paper edge into positions measured from the printable area,
// where the painter has its origin. Example at 600 dpi with a 100 pixel unprintable border on the
// left: a margin of 0.5 inch is 300 pixels from the paper edge, so Left becomes 200. On failure
// error is set and g may be only partly filled.
bool computeGeometry(const QPrinter& printer, const QFont& font, float leftMargin, float rightMargin,
                     float topMargin, float bottomMargin, float linesPerInch, PageGeometry& g, QString& error)
{
    const int dpiX = printer.logicalDpiX();
    const int dpiY = printer.logicalDpiY();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int offX = page.left() - paper.left();
    const int offY = page.top() - paper.top();

    int left = static_cast<int>(std::lround(leftMargin * dpiX));
    int top = static_cast<int>(std::lround(topMargin * dpiY));
    int right = paper.width() - static_cast<int>(std::lround(rightMargin * dpiX));
    int bottom = paper.height() - static_cast<int>(std::lround(bottomMargin * dpiY));
    // A margin smaller than the unprintable border is widened to it. With the same 100 pixel
    // border, 0.1 inch gives 60 pixels, is raised to 100, and Left becomes 0.
    left = std::max(left, offX);
    top = std::max(top, offY);
    right = std::min(right, page.width() + offX);
    bottom = std::min(bottom, page.height() + offY);
    if (left >= right || top >= bottom) {
        error = QString::fromLatin1(kMarginsTooLarge);
        return false;
    }

    g.Left = left - offX;
    g.Top = top - offY;
    g.Right = right - offX;
    g.Bottom = bottom - offY;
    g.HeaderArea = QRect(g.Left, 0, g.Right - g.Left, g.Top);
    g.FooterArea = QRect(g.Left, g.Bottom, g.Right - g.Left, page.height() - g.Bottom);

    const QFontMetrics metrics(font, &printer);
    g.TextHeight = metrics.height();
    g.Ascent = metrics.ascent();
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // The second test mirrors the line loop in printPages: it ensures that at least one line fits
    // on a page, without which that loop would add pages forever.
    if (!(linesPerInch > 0.0f) || g.Top > g.Bottom - g.TextHeight) {
        error = QString::fromLatin1(kNoLineFits);
        return false;
    }
    // Rounded to whole pixels: 600 dpi at 7 lines per inch is 85.7, so lines are 86 pixels apart.
    g.LinePitch = static_cast<int>(std::lround(dpiY / linesPerInch));
    return true;
}

// Runs the page loop on painter; newPage starts the next page. Returns the
// number of the last page; continuePrinting is false when a callback stopped.
int printPages(QPainter& painter, const std::function<void()>& newPage, const QStringList& strings,
               const QFont& font, const PageGeometry& g, const PageDecorationProc& headerProc,
               const PageDecorationProc& footerProc, const QString& title, bool& continuePrinting)
{
    // Runs one callback, if there is one, between save and restore so that its pen and font do not
    // leak into the text lines. The callback receives continuePrinting by reference, which is how
    // it stops the loop below.
    const auto decorate = [&](const PageDecorationProc& proc, int page, const QRect& area) {
        if (!proc)
            return;
        painter.save();
        proc(painter, page, area, title, continuePrinting);
        painter.restore();
        painter.setFont(font);
    };

    painter.setFont(font);
    int page = 1;
    qsizetype next = 0;
    continuePrinting = true;
    // A stop in the header callback leaves before any line of that page is drawn; a stop in the
    // footer callback ends the loop after the page is filled. Example: with Top 300, Bottom 1000,
    // text height 90 and pitch 100, lines start at 300 to 900, seven to a page.
    while (next < strings.size() && continuePrinting) {
        decorate(headerProc, page, g.HeaderArea);
        if (!continuePrinting)
            break;
        int y = g.Top;
        // Lines are placed by the top of their text, as the layout measures them.
        while (next < strings.size() && y <= g.Bottom - g.TextHeight) {
            // drawText takes the baseline, so the ascent is added to the top of the line.
            painter.drawText(QPoint(g.Left, y + g.Ascent), strings[next]);
            ++next;
            y += g.LinePitch;
        }
        decorate(footerProc, page, g.FooterArea);
        // A new page is started only while lines remain, so a list that exactly fills its last
        // page is not followed by a blank one.
        if (next < strings.size() && continuePrinting) {
            ++page;
            newPage();
        }
    }
    return page;
}

} // namespace

QString defaultPrintTitle() { return QString::fromLatin1(kDefaultTitle); }

int printPlainText(const QStringList& strings, const QFont& font, bool countOnly, float leftMargin,
                   float rightMargin, float topMargin, float bottomMargin, float linesPerInch,
                   const PageDecorationProc& headerProc, const PageDecorationProc& footerProc,
                   const QString& title, QPrinter* printer, QString* errorMessage)
{
    QString error;
    // Failures return through here; a job stopped by a callback returns 0 directly and leaves
    // *errorMessage cleared, which lets the caller tell the two apart.
    const auto fail = [&]() {
        if (errorMessage)
            *errorMessage = error;
        return 0;
    };
    if (errorMessage)
        errorMessage->clear();

    // Owns the fallback printer until the function returns; a printer passed in stays the
    // caller's.
    std::unique_ptr<QPrinter> defaultPrinter;
    if (!printer) {
        defaultPrinter = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        // Must come before computeGeometry, which reads the paper size and the resolution from the
        // printer.
        setDefaultPaper(*defaultPrinter);
        printer = defaultPrinter.get();
    }

    PageGeometry geometry;
    if (!computeGeometry(*printer, font, leftMargin, rightMargin, topMargin, bottomMargin, linesPerInch,
                         geometry, error))
        return fail();
    // An empty list gives one empty page that is never sent to the printer.
    if (strings.isEmpty())
        return 1;

    bool continuePrinting = true;
    int pages = 0;
    {
        // The pages are drawn over one another here, since newPage does nothing; only the page
        // count and the stop flag are used and the picture is dropped. The block ends the painter
        // before its surface goes away.
        LayoutSurface surface(*printer);
        QPainter painter(&surface);
        pages = printPages(painter, [] {}, strings, font, geometry, headerProc, footerProc, title, continuePrinting);
    }
    if (!continuePrinting)
        return 0;
    if (countOnly)
        return pages;

    QPainter painter;
    if (!painter.begin(printer)) {
        error = QString::fromLatin1(kPrinterNotStarted);
        return fail();
    }
    // The callbacks run again from page 1 and may still stop the job, so the flag is checked once
    // more afterwards.
    pages = printPages(painter, [printer] { printer->newPage(); }, strings, font, geometry, headerProc,
                       footerProc, title, continuePrinting);
    if (!continuePrinting) {
        // The abort has to come while the job is still open, because end() would finish it.
        printer->abort();
        painter.end();
        return 0;
    }
    painter.end();
    return pages;
}

// Works upwards from the bottom of the area, with distances as fractions of an inch. At 600 dpi
// the rule is 33 pixels above the bottom and 8 pixels thick (one point), and the title text ends
// 60 pixels above the bottom.
void printPlainTextHeader(QPainter& painter, int /*pageNumber*/, const QRect& area, const QString& title,
                   bool& /*continuePrinting*/)
{
    const int dpiY = painter.device()->logicalDpiY();
    const int areaBottom = area.y() + area.height();
    const int lineY = areaBottom - dpiY / 18;
    QPen pen(kDecorationGrey, std::lround(dpiY / 72.0), Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(area.x(), lineY, area.x() + area.width(), lineY);

    painter.setFont(decorationFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const QString text = title.isEmpty() ? defaultPrintTitle() : title;
    const int y = areaBottom - dpiY / 10 - metrics.height();
    painter.drawText(QPoint(area.x(), y + metrics.ascent()), text);
}

// Works downwards from the top of the area: the rule lies on its edge and the text starts 1/18
// inch below. Both texts share one baseline, and the page text is moved left by its own width so
// that it ends at the right edge.
void printPlainTextFooter(QPainter& painter, int pageNumber, const QRect& area, const QString& /*title*/,
                   bool& /*continuePrinting*/)
{
    const int dpiY = painter.device()->logicalDpiY();
    QPen pen(kDecorationGrey, std::lround(dpiY / 72.0), Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(area.x(), area.y(), area.x() + area.width(), area.y());

    painter.setFont(decorationFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = area.y() + dpiY / 18 + metrics.ascent();
    const QString pageText = QString::fromLatin1(kPageFormat).arg(pageNumber);
    painter.drawText(QPoint(area.x() + area.width() - metrics.horizontalAdvance(pageText), baseline), pageText);

    // The user's short date and long time, without the zone name some locales add.
    const QLocale locale;
    // The clock is read once, so the date and the time belong together even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // A format such as "h:mm:ss AP t" becomes "h:mm:ss AP " and trimmed() below removes the blank
    // left at the end.
    timeFormat.remove(QLatin1Char('t'));
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(now.time(), timeFormat.trimmed());
    painter.drawText(QPoint(area.x(), baseline), stamp);
}

} // namespace tvx::app
