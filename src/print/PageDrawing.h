#pragma once
// The pieces every printed document of the program shares: the print font
// and the header and footer lines of three texts.

#include <QFont>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <functional>

#include "core/report/ReportPrintTexts.h"
#include "print/PdfDocumentInfo.h"

class QPainter;
class QPdfWriter;

namespace tvx::print {

// The print face (Arial, or one with its metrics) at a point size.
QFont printFont(double pointSize);

// Draws a header or footer line: the centre text centred, the left and right
// texts in the room beside it, a long left text (a file path) shortened in
// its middle, so that no two texts ever overlap. gap: the least room between
// two texts.
void drawLine(QPainter& painter, const QRect& rect, const PrintLineTexts& texts, const QFont& font, int gap);

// How a PDF file is laid out and what it says about itself.
struct PdfSetup {
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    PaperSize Paper = defaultPaperSize(); // the locale's unless chosen
    PdfDocumentInfo Document;
};

// Writes a PDF of pages at 600 dpi: draw fills the writer and returns its
// page count (0 with errorMessage set when it fails); the document
// information is added when the pages are done. The file is written beside
// fileName and put in its place only when complete, so an interrupted job
// never leaves half a PDF under the document's name. Returns the pages
// written, or 0 with errorMessage set.
int writePdf(const QString& fileName, const PdfSetup& setup, const std::function<int(QPdfWriter& writer)>& draw,
             QString* errorMessage);

} // namespace tvx::print
