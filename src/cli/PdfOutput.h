#pragma once
// The printed report as a PDF file, for nightly jobs: the program's printed
// layout, drawn without a display.

#include <string>

#include "core/report/Affidavit.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportPrintTexts.h"

namespace tvx::cli {

struct PdfRequest {
    ReportPrintInfo Info;     // header and footer texts
    bool Landscape = true;
    std::string PageSize;     // letter, a4 or legal; empty: the locale's paper
};

inline constexpr const char* kMsgNoPdfInThisBuild = "this build of tallyvox-cli writes no PDF files";

// Whether this build writes PDF files.
bool pdfSupported();

// Writes the report's active view to fileName; false with problem set.
// pages receives the number of pages written.
bool writePdfReport(const ReportModel& model, const PdfRequest& request, const std::string& fileName, int& pages,
                    std::string& problem);

// Writes the affidavit as portrait pages of pageSize (letter, a4 or legal;
// empty: the locale's paper); now is the date and time in the page headers.
bool writePdfAffidavit(const Affidavit& affidavit, DateTime now, const std::string& fileName,
                       const std::string& pageSize, int& pages, std::string& problem);

} // namespace tvx::cli
