#pragma once
// The document information of every PDF file the program writes: Title,
// Author "Tallyvox", Subject and Creator "Tallyvox <version>", as PDF readers
// (and pdfinfo) show them. Qt's PDF writer records a title and a creator
// only, so the whole set is added after Qt has written the file, as an
// incremental update: a new information dictionary, a cross-reference
// section for it and a trailer that continues the file's own. Every PDF
// reader takes the last trailer's information as the document's.

#include <QByteArray>
#include <QPageSize>
#include <QString>

#include "core/report/Affidavit.h"
#include "core/report/ReportPrintTexts.h"
#include "print/PaperSize.h"

namespace tvx::print {

struct PdfDocumentInfo {
    QString Title;
    QString Subject;
};

QString pdfAuthor();   // "Tallyvox"
QString pdfCreator();  // "Tallyvox <version>"

// A printed report's: the title given for it (--title, or the title of the
// print dialog) when there is one, else the title line of its pages
// ("KTVX Audit Report for December 15, 2026"); the subject "Audit report for
// <station>, 12/15/2026" (a range: "12/01/2026 - 12/15/2026").
PdfDocumentInfo reportPdfInfo(const ReportPrintInfo& info);

// An affidavit's: "Affidavit of Performance - Customer ACME" and the subject
// "Affidavit of performance for Customer ACME, Dec 1, 2026 thru Dec 15, 2026".
PdfDocumentInfo affidavitPdfInfo(const Affidavit& affidavit);

// Adds the document information to the bytes of a PDF written by Qt. False,
// the bytes unchanged, when they do not end as such a PDF does (a trailer
// naming its catalog, then startxref and an offset) or are encrypted.
bool addPdfDocumentInfo(QByteArray& pdf, const PdfDocumentInfo& document);

// The same for a PDF file that Qt's printer wrote in place: the file is read
// and put back through a temporary file beside it. A target that is not a
// regular file (a FIFO, a device) cannot be read back and is left as it is.
// False with errorMessage set when the file cannot be read or written.
bool addPdfDocumentInfoToFile(const QString& fileName, const PdfDocumentInfo& document, QString* errorMessage);

// The Qt page size of a paper.
QPageSize pageSizeOf(PaperSize paper);

} // namespace tvx::print
