#pragma once
// The printed affidavit of performance: for each station, on pages of its
// own, the airings (not-aired items marked), the totals per cart and for the
// station, and a signature block in the station's name. The pages carry the
// same header and footer lines, type and margins as the printed report.

#include <QPageLayout>
#include <QString>

#include "core/report/Affidavit.h"
#include "core/report/ReportPrintTexts.h"
#include "print/PaperSize.h"

class QPagedPaintDevice;

namespace tvx::print {

// Header line 0 to 2 and footer line 0 to 1 of an affidavit page.
PrintLineTexts affidavitHeaderTexts(const Affidavit& affidavit, const std::string& stationName, int line,
                                    DateTime now);
PrintLineTexts affidavitFooterTexts(int line, int page, int pageCount);

// Prints the affidavit on device; now is the printing date and time shown in
// the header. Returns the number of pages, or 0 with *errorMessage set.
int printAffidavitPages(const Affidavit& affidavit, QPagedPaintDevice& device, DateTime now,
                        QString* errorMessage = nullptr);

// The affidavit as a PDF file of portrait pages of that paper, written
// through a temporary file, with its document information
// (affidavitPdfInfo). Needs a QGuiApplication.
int writeAffidavitPdf(const Affidavit& affidavit, const QString& fileName, DateTime now, PaperSize paper,
                      QString* errorMessage = nullptr);

} // namespace tvx::print
