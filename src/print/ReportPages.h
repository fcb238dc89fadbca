#pragma once
// The printed report: the active view's rows (or some of them), page after
// page, on any paged device (a printer, or a PDF file). Every page has three
// header lines, the column captions over a rule, the body (rows, with a
// heading before each group, repeated at the top of a page that continues a
// group) and two footer lines. Columns take the view's print widths scaled to
// the page's printable width; the values of times, lengths, numbers, codes and
// statuses are never cut, only the long free texts (description, agency) are
// shortened when the page is too narrow, never below a useful width, and the
// type gets smaller before a value is cut.

#include <QPageLayout>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/report/ReportModel.h"
#include "core/report/ReportPrintTexts.h"
#include "print/PageDrawing.h"

class QFontMetrics;
class QPagedPaintDevice;

namespace tvx::print {

// Asked for every header line (0 to 2) and footer line (0 to 1) of a page;
// page counts from 1 to pageCount.
using PrintLineProc = std::function<PrintLineTexts(int line, int page, int pageCount)>;

struct ReportPageCallbacks {
    PrintLineProc Header;
    PrintLineProc Footer;
    // Called after each page is drawn, with its number.
    std::function<void(int page)> PagePrinted;
};

inline constexpr int kReportPrintMarginTwips = 360;
inline constexpr double kReportPrintPointSize = 8.0;
// The smallest type the layout falls back to before a value would be cut.
inline constexpr double kReportPrintSmallestPointSize = 6.0;

// A column as laid out on the page (device pixels).
struct PrintColumnLayout {
    int Left = 0;
    int Width = 0;
};

// The widths of the columns on a page of the given width: each column at
// least its needed width (free texts: at least their minimum), the view's
// natural widths scaled so that together they fill the page. Returns false
// (widths as small as allowed) when even that does not fit.
struct PrintColumnNeeds {
    int Natural = 0;   // the view's print width
    int Needed = 0;    // the widest value or caption; 0 for a free text
    int Minimum = 0;   // a free text's least useful width
    bool FreeText = false;
};
bool layoutPrintColumns(const std::vector<PrintColumnNeeds>& needs, int pageWidth, std::vector<PrintColumnLayout>& out);

// Header and footer lines from printHeaderTexts and printFooterTexts of a fixed info.
ReportPageCallbacks pageTextCallbacks(const ReportPrintInfo& info);

// Prints the active view of report on device (its page size and orientation
// set by the caller; the margins are set here). onlyRows, when given, holds
// the row numbers to print; groupHeadings prints a heading line ("Hour: 7
// (12)", the count of printed rows) before each group of a grouped view. An
// empty report prints one page of headers and captions. Returns the number of
// pages, or 0 with *errorMessage set when the device cannot be painted on or
// a page holds no row.
int printReportPages(const ReportModel& report, QPagedPaintDevice& device, const ReportPageCallbacks& callbacks,
                     bool groupHeadings, const std::vector<uint32_t>* onlyRows, QString* errorMessage = nullptr);

// The report as a PDF file, on the paper, in the orientation and with the
// document information of setup (see reportPdfInfo). Needs a
// QGuiApplication (any platform, "offscreen" included).
int writeReportPdf(const ReportModel& report, const QString& fileName, const PdfSetup& setup,
                   const ReportPageCallbacks& callbacks, bool groupHeadings, QString* errorMessage = nullptr);

// A long text shortened in its middle ("/audit/…/031019S7.ADT") to fit width
// pixels of the given font metrics; whole when it fits.
QString elideMiddle(const QString& text, const QFontMetrics& metrics, int width);

} // namespace tvx::print
