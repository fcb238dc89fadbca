#pragma once
// The pieces every printed document of the program shares: the print font
// and the header and footer lines of three texts.

#include <QFont>
#include <QRect>

#include "core/report/ReportPrintTexts.h"

class QPainter;

namespace tvx::print {

// The print face (Arial, or one with its metrics) at a point size.
QFont printFont(double pointSize);

// Draws a header or footer line: the centre text centred, the left and right
// texts in the room beside it, a long left text (a file path) shortened in
// its middle, so that no two texts ever overlap. gap: the least room between
// two texts.
void drawLine(QPainter& painter, const QRect& rect, const PrintLineTexts& texts, const QFont& font, int gap);

} // namespace tvx::print
