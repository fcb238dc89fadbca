#pragma once
// Plain text page printing: a list of lines printed page after page, one
// printed line per text line, with a decoration drawn by a callback in the
// header and in the footer area of every page. The program prints its plain
// lists (list dialog, system information) this way.

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPrinter;

namespace tvx::app {

// Draws the decoration of one page. painter: the page's surface, in device
// pixels of the printable area (painter.device() gives the resolution);
// pageNumber counts from 1; area: the header or footer area; title: as given to
// printPlainText. Setting continuePrinting to false stops the job, and then
// nothing is printed. The painter's state (font, pen) is restored after the call.
using PageDecorationProc = std::function<void(QPainter& painter, int pageNumber, const QRect& area,
                                               const QString& title, bool& continuePrinting)>;

// Prints strings in font, never wrapping or cutting a line.
// Margins are the distances of the line area from the paper edges in inches
// (never inside the printer's unprintable border); the line pitch is
// 1/linesPerInch inch. The header area spans the line area's width from the
// top of the printable area to the top margin, the footer area from the bottom
// margin to the bottom of the printable area.
// printer: the printer to print on, configured by the caller (a PDF file, for
// instance); nullptr prints on the default printer.
// countOnly lays the pages out and prints nothing.
// Returns the number of pages (1 for an empty list, which prints nothing), or
// 0 when a callback stopped the job. When the job cannot be done (margins that
// leave no line area, no line fitting on a page, a printer that cannot be
// started) it returns 0 and sets *errorMessage; otherwise *errorMessage is cleared.
// The pages are laid out in full before anything reaches the printer, so the
// callbacks run twice per page when the job is printed: once while laying out
// and once while printing.
int printPlainText(const QStringList& strings, const QFont& font, bool countOnly, float leftMargin,
                   float rightMargin, float topMargin, float bottomMargin, float linesPerInch,
                   const PageDecorationProc& headerProc, const PageDecorationProc& footerProc,
                   const QString& title, QPrinter* printer = nullptr, QString* errorMessage = nullptr);

// The standard header: a grey rule near the bottom of the area and, above it,
// the title (a default title when empty) in small grey Arial.
void printPlainTextHeader(QPainter& painter, int pageNumber, const QRect& area, const QString& title,
                   bool& continuePrinting);
// The standard footer: a grey rule at the top of the area; below it the print
// date and time at the left and "Page n" ending at the right.
void printPlainTextFooter(QPainter& painter, int pageNumber, const QRect& area, const QString& title,
                   bool& continuePrinting);

// The title printed by printPlainTextHeader when none is given.
QString defaultPrintTitle();

} // namespace tvx::app
