/*
 * Lets the user choose how a report is printed, then prints it to a printer or a PDF file. The
 * dialog is filled from an options record and hands back a new one, which the print command stores
 * for the next time and uses to set up the printer. An empty printer name stands for the PDF file
 * throughout. To print a view other than the active one, the command switches the shared report
 * model to it for the job, so it saves the list's state beforehand and restores it in a fixed
 * order afterwards. The page layout itself is left to the print library.
 */
#include "app/widgets/ReportPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/PrinterPaper.h"
#include "app/widgets/ReportView.h"

namespace tvx::app {

namespace {

// The dialog's own texts.
const char* const kPdfFileEntry = "PDF File";
const char* const kPrinterLabel = "Printer:";
const char* const kFileLabel = "File:";
const char* const kBrowseCaption = "Print to PDF File";
const char* const kPdfFilter = "PDF files (*.pdf)";
const char* const kViewLabel = "View:";
const char* const kGroupHeadingsText = "Print group headings";
const char* const kOrientationTitle = "Orientation";
const char* const kPortraitText = "Portrait";
const char* const kLandscapeText = "Landscape";
const char* const kSelectedOnlyText = "Print only selected items";
const char* const kPrintButtonText = "Print";
const char* const kNoFileName = "Enter the name of the PDF file to print to.";

// The length comes from the view, so the text needs no terminating zero.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The choice of printer (or PDF file) made last, for the whole program run.
QString& lastPrinterChoice()
{
    static QString choice;
    return choice;
}
// Needed beside the name because an empty choice is a real one, the PDF file, and cannot also mean
// that nothing was chosen yet.
bool& printerChosen()
{
    static bool chosen = false;
    return chosen;
}

} // namespace

// Full page mode is switched off first, so that drawing starts at the corner of the printable area
// and not of the paper. The work and the result are those of the print library's function of the
// same name.
int printReportPages(const tvx::ReportModel& report, QPrinter& printer, const ReportPrintCallbacks& callbacks,
                      bool groupHeadings, const std::vector<uint32_t>* onlyRows, QString* errorMessage)
{
    printer.setFullPage(false);
    return tvx::print::printReportPages(report, printer, callbacks, groupHeadings, onlyRows, errorMessage);
}

// --- The print dialog -------------------------------------------------------------------------------

ReportPrintDialog::ReportPrintDialog(const tvx::ReportModel& report, const ReportPrintOptions& options,
                                       QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setWindowTitle(QString::fromLatin1(report.kind() == tvx::ReportKind::MultiDay ? tvx::kPrintDialogCaptionMultiDay
                                                                                    : tvx::kPrintDialogCaption));
    auto* form = new QFormLayout;

    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("cbPrinter"));
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        m_printer->addItem(name, name);
    // Added last and with empty data; updateControls and options() recognise the PDF file by that
    // empty string, and the fallback below relies on its position.
    m_printer->addItem(QString::fromLatin1(kPdfFileEntry), QString());
    // The window's own last choice, else the last one made in the program,
    // else the system's default printer, else the PDF file.
    QString wanted = options.PrinterName;
    // A stored PDF file name with no printer name means the PDF file was the window's last choice,
    // so wanted stays empty and finds that entry.
    if (wanted.isEmpty() && options.PdfFileName.isEmpty())
        wanted = printerChosen() ? lastPrinterChoice() : QPrinterInfo::defaultPrinterName();
    const int printerIndex = m_printer->findData(wanted);
    // A printer that no longer exists falls back to the last entry, the PDF file: with three
    // printers the count is 4 and index 3 is selected.
    m_printer->setCurrentIndex(printerIndex >= 0 ? printerIndex : m_printer->count() - 1);
    form->addRow(QString::fromLatin1(kPrinterLabel), m_printer);

    m_fileName = new QLineEdit(options.PdfFileName, this);
    m_fileName->setObjectName(QStringLiteral("edFileName"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName);
    fileRow->addWidget(browse);
    form->addRow(QString::fromLatin1(kFileLabel), fileRow);

    m_view = new QComboBox(this);
    m_view->setObjectName(QStringLiteral("cbView"));
    const std::string& chosen = options.ViewName.empty() ? report.activeView().Name : options.ViewName;
    // The user sees titles, while the view is identified by the name kept as item data. If no name
    // matches, the combo box stays on its first entry.
    for (const tvx::ReportViewDef& v : report.views()) {
        m_view->addItem(latin1(v.Title), latin1(v.Name));
        if (v.Name == chosen)
            m_view->setCurrentIndex(m_view->count() - 1);
    }
    form->addRow(QString::fromLatin1(kViewLabel), m_view);

    m_groupHeadings = new QCheckBox(QString::fromLatin1(kGroupHeadingsText), this);
    m_groupHeadings->setObjectName(QStringLiteral("chkGroupHeadings"));
    m_groupHeadings->setChecked(options.GroupHeadings);
    form->addRow(m_groupHeadings);

    auto* orientation = new QGroupBox(QString::fromLatin1(kOrientationTitle), this);
    // Both radio buttons have the group box as parent, which makes them exclude each other.
    m_portrait = new QRadioButton(QString::fromLatin1(kPortraitText), orientation);
    m_portrait->setObjectName(QStringLiteral("rbPortrait"));
    m_landscape = new QRadioButton(QString::fromLatin1(kLandscapeText), orientation);
    m_landscape->setObjectName(QStringLiteral("rbLandscape"));
    (options.Orientation == QPageLayout::Portrait ? m_portrait : m_landscape)->setChecked(true);
    auto* orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(m_portrait);
    orientationRow->addWidget(m_landscape);
    form->addRow(orientation);

    m_selectedOnly = new QCheckBox(QString::fromLatin1(kSelectedOnlyText), this);
    m_selectedOnly->setObjectName(QStringLiteral("chkSelectedOnly"));
    m_selectedOnly->setChecked(options.SelectedOnly);
    form->addRow(m_selectedOnly);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* print = buttons->button(QDialogButtonBox::Ok);
    // Only the text changes; the button keeps its accepting role and so still leads to accept().
    print->setText(QString::fromLatin1(kPrintButtonText));
    print->setObjectName(QStringLiteral("btnPrint"));
    // accept is virtual, so this connection reaches the override below with its check of the file
    // name.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString name = FileDialogs::getSaveFileName(this, QString::fromLatin1(kBrowseCaption), m_fileName->text(),
                                                           QString::fromLatin1(kPdfFilter), QStringLiteral("pdf"));
        // An empty result leaves the name already entered in place.
        if (!name.isEmpty())
            m_fileName->setText(name);
    });
    // Connected only now, because updateControls uses controls that did not exist yet while the
    // combo boxes were being filled. The direct call afterwards sets the initial state.
    connect(m_printer, &QComboBox::currentIndexChanged, this, &ReportPrintDialog::updateControls);
    connect(m_view, &QComboBox::currentIndexChanged, this, &ReportPrintDialog::updateControls);
    updateControls();
}

// Enables the file controls for the PDF entry only, and the group headings box only for a view
// that has a group field. Disabling does not clear a box or a name, so a choice survives switching
// to another printer or view and back, and options() still reports it.
void ReportPrintDialog::updateControls()
{
    const bool toFile = m_printer->currentData().toString().isEmpty();
    m_fileName->setEnabled(toFile);
    // Found by its object name, which must stay the same as the one set in the constructor, since
    // the result is used without a null check.
    findChild<QPushButton*>(QStringLiteral("btnBrowse"))->setEnabled(toFile);
    bool grouped = false;
    const std::string name = m_view->currentData().toString().toStdString();
    for (const tvx::ReportViewDef& v : m_report.views())
        if (v.Name == name)
            grouped = v.GroupField.has_value();
    m_groupHeadings->setEnabled(grouped);
}

// Reads the controls as they stand, disabled ones included, so the PDF file name is kept even when
// a printer is chosen. PagesPrinted starts again at 0.
ReportPrintOptions ReportPrintDialog::options() const
{
    ReportPrintOptions o;
    o.ViewName = m_view->currentData().toString().toStdString();
    o.GroupHeadings = m_groupHeadings->isChecked();
    o.Orientation = m_portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
    o.SelectedOnly = m_selectedOnly->isChecked();
    o.PrinterName = m_printer->currentData().toString();
    // Trimmed, so that a name made only of blanks counts as missing in accept().
    o.PdfFileName = m_fileName->text().trimmed();
    return o;
}

// Keeps the dialog open when the PDF file is chosen without a name. The choice is remembered for
// the program run only after this check, so neither a refused attempt nor Cancel changes it.
void ReportPrintDialog::accept()
{
    const ReportPrintOptions o = options();
    if (o.PrinterName.isEmpty() && o.PdfFileName.isEmpty()) {
        messageBox(QString::fromLatin1(kNoFileName), MessageType::Warning, mbOK, this);
        return;
    }
    lastPrinterChoice() = o.PrinterName;
    printerChosen() = true;
    QDialog::accept();
}

// --- The print command ------------------------------------------------------------------------------

bool printReportWithDialog(ReportView& view, ReportPrintOptions& options, const ReportPrintCallbacks& callbacks,
                      QWidget* parent, const tvx::print::PdfDocumentInfo& document)
{
    // A view without a report has nothing to print and shows no dialog.
    tvx::ReportModel* report = view.report();
    if (report == nullptr)
        return false;
    {
        // The block destroys the dialog before printing starts. On Cancel the caller's options
        // stay untouched.
        ReportPrintDialog dialog(*report, options, parent != nullptr ? parent : &view);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        options = dialog.options();
    }

    QPrinter printer(QPrinter::HighResolution);
    if (options.PrinterName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.PdfFileName);
        printer.setDocName(document.Title);
        printer.setCreator(tvx::print::pdfCreator());
    } else {
        printer.setPrinterName(options.PrinterName);
    }
    // Paper and orientation are set after the output has been chosen, so that they apply to the
    // printer or file really used.
    setDefaultPaper(printer);
    printer.setPageOrientation(options.Orientation);

    // The selected rows by row number, so they are found in any view.
    std::vector<uint32_t> selectedRows;
    // Read before any change of view, because positions refer to the order now shown. Example:
    // with display order 7, 2, 5 and positions 0 and 2 selected, rows 7 and 5 are printed.
    const std::vector<std::size_t> selected = view.selectedPositions();
    if (options.SelectedOnly) {
        const std::vector<uint32_t>& order = report->displayOrder();
        for (std::size_t p : selected)
            if (p < order.size())
                selectedRows.push_back(order[p]);
    }

    options.PagesPrinted = 0;
    // Paired with setBusy(false) below; a return added in between would leave the view busy.
    view.setBusy(true);
    // A copy, since the active view may change before the name is needed to switch back.
    const std::string activeName = report->activeView().Name;
    const bool otherView = !options.ViewName.empty() && options.ViewName != activeName;
    const long current = view.currentPosition();
    QString error;
    int pages = 0;
    if (otherView) {
        // Print the chosen view, then bring the list back as it was.
        const bool changed = report->changedSinceTemplate();
        view.beginUpdate();
        if (report->setActiveView(options.ViewName))
            pages = printReportPages(*report, printer, callbacks, options.GroupHeadings,
                                      options.SelectedOnly ? &selectedRows : nullptr, &error);
        // Runs even when the switch above failed. The view comes back first, then the changed
        // flag, so that the flag has the last word over both switches.
        report->setActiveView(activeName);
        report->setChangedSinceTemplate(changed);
        view.endUpdate();
        // Positions fit again only now that the former view is active, and they are set after
        // endUpdate so that the list has left its update.
        view.selectPositions(selected);
        if (current >= 0) {
            // NoUpdate moves the current row without disturbing the selection just restored. A
            // negative position means there was no current row.
            view.selectionModel()->setCurrentIndex(view.itemModel()->indexOfPosition(static_cast<std::size_t>(current)),
                                                   QItemSelectionModel::NoUpdate);
            report->setCurrentPosition(current);
        }
    } else {
        // A null row list means all shown rows; with "Print only selected items" the list is
        // passed even if it is empty.
        pages = printReportPages(*report, printer, callbacks, options.GroupHeadings,
                                  options.SelectedOnly ? &selectedRows : nullptr, &error);
    }
    view.setBusy(false);
    options.PagesPrinted = pages;

    // A PDF file gets the document information Qt's printer leaves out.
    if (pages > 0 && options.PrinterName.isEmpty() &&
        !tvx::print::addPdfDocumentInfoToFile(options.PdfFileName, document, &error))
        pages = 0;
    // Zero pages count as not printed. The user gets a message only if there is an error text;
    // without one the result is just false.
    if (pages == 0) {
        if (!error.isEmpty())
            messageBox(error, MessageType::Warning, mbOK, parent != nullptr ? parent : &view);
        return false;
    }
    return true;
}

} // namespace tvx::app
