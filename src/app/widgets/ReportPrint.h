#pragma once
// Printing a report view: the active view's shown rows (or the selected ones),
// page after page, with three header and two footer lines per page supplied
// by the report window, the column captions, and a heading line before each
// group, laid out by the print library. The print dialog chooses the printer (or a PDF file), the
// view, the group headings, the orientation and "Print only selected items".

#include <QDialog>
#include <QPageLayout>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/report/ReportModel.h"
#include "core/report/ReportPrintTexts.h"
#include "print/PdfDocumentInfo.h"
#include "print/ReportPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QRadioButton;

namespace tvx::app {

class ReportView;

using ReportPrintCallbacks = tvx::print::ReportPageCallbacks;

// The print dialog's choices; the report window keeps one set between prints,
// so a checked "Print only selected items" stays checked.
struct ReportPrintOptions {
    std::string ViewName;  // the view to print; empty: the active view
    bool GroupHeadings = true;
    QPageLayout::Orientation Orientation = QPageLayout::Landscape;
    bool SelectedOnly = false;
    QString PrinterName;  // empty: print to PdfFileName
    QString PdfFileName;
    int PagesPrinted = 0;  // set by the last print: the pages it made
};

// Prints the active view of report on printer (output, paper and orientation
// set by the caller): the shared page layout of the printed report.
int printReportPages(const tvx::ReportModel& report, QPrinter& printer, const ReportPrintCallbacks& callbacks,
                      bool groupHeadings, const std::vector<uint32_t>* onlyRows, QString* errorMessage = nullptr);

// The print dialog, captioned "Print Audit Report" (single-day) or the
// multi-day caption. Controls: cbPrinter (printers, then the PDF file entry),
// edFileName and btnBrowse (the PDF file), cbView (view titles),
// chkGroupHeadings, rbPortrait, rbLandscape, chkSelectedOnly, btnPrint.
class ReportPrintDialog final : public QDialog {
    Q_OBJECT
public:
    ReportPrintDialog(const tvx::ReportModel& report, const ReportPrintOptions& options, QWidget* parent = nullptr);
    // The choices made, valid after the dialog was accepted.
    ReportPrintOptions options() const;

    void accept() override;

private:
    void updateControls();

    const tvx::ReportModel& m_report;
    QComboBox* m_printer = nullptr;
    QLineEdit* m_fileName = nullptr;
    QComboBox* m_view = nullptr;
    QCheckBox* m_groupHeadings = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QCheckBox* m_selectedOnly = nullptr;
};

// The print command of a report view: shows the print dialog preset from
// options; on Print stores the choices in options and prints the chosen view
// (activated for the job, the active view and its state restored afterwards;
// busy is signalled meanwhile). Returns true when printed; false on Cancel
// (nothing printed) or failure (told to the user).
// document: the title and subject a PDF file carries (see reportPdfInfo).
bool printReportWithDialog(ReportView& view, ReportPrintOptions& options, const ReportPrintCallbacks& callbacks,
                      QWidget* parent = nullptr, const tvx::print::PdfDocumentInfo& document = {});

} // namespace tvx::app
