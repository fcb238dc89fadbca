#pragma once
// The paper every printer of the program starts with: the locale's (Letter
// in the United States and Canada, A4 in most other places), which the print
// dialog may then change.

#include <QPrinter>

#include "print/PdfDocumentInfo.h"

namespace tvx::app {

inline void setDefaultPaper(QPrinter& printer)
{
    printer.setPageSize(print::pageSizeOf(print::defaultPaperSize()));
}

} // namespace tvx::app
