// The Find Aired Items window's results commands: copy, save (CSV or Excel
// workbook), print and PDF of the rows found, from the Results button and the
// list's pop-up menu.

#include "app/find/FindAiredItemsWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/FixedPitchFont.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/PlainTextPrinter.h"
#include "app/widgets/PrinterPaper.h"
#include "app/widgets/WaitCursor.h"
#include "core/util/FileUtil.h"

namespace tvx::app {

namespace {

const char* const kSaveResultsCaption = "Save Aired Items";
const char* const kSaveResultsFilter = "CSV File (*.csv)|*.csv|Excel Workbook (*.xlsx)|*.xlsx";
const char* const kSavePdfCaption = "Save Aired Items as PDF";
const char* const kPdfFilter = "PDF File (*.pdf)|*.pdf";
const char* const kPrintTitle = "Aired Items";

// Margins in inches and the line pitch of the printed list.
constexpr float kLeftMargin = 0.5f, kRightMargin = 0.5f, kTopMargin = 0.75f, kBottomMargin = 0.6f;
// Seven lines to the inch give a pitch of 72 / 7, about 10.3 points, enough room for the 7 point
// font that layOutResultPages passes along with it.
constexpr float kLinesPerInch = 7.0f;

// Reads UTF-8, which undoes the toStdString calls in resultHeadings and resultRows, so cell text
// comes back unchanged. The helper of the same name in FindAiredItemsWindow.cpp reads Latin-1 and
// must not be swapped for this one.
QString fromStd(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// One menu serves both the button and the list's pop-up, so the two can't offer different
// commands. m_view must exist already, so buildLayout calls this after creating it.
void FindAiredItemsWindow::buildResultCommands(QPushButton* button)
{
    auto* menu = new QMenu(this);
    const auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QAction* copy = add("CopyResultsAction", QStringLiteral("&Copy"), &FindAiredItemsWindow::copyResults);
    copy->setShortcut(QKeySequence::Copy);
    // Limiting the shortcut to the list and its children leaves the copy key in the value field to
    // that field. The context counts for widgets that hold the action, hence the addAction on
    // m_view below.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addAction(copy);
    add("SaveResultsAction", QStringLiteral("&Save as CSV or Workbook..."), &FindAiredItemsWindow::saveResults);
    menu->addSeparator();
    add("PrintResultsAction", QStringLiteral("&Print..."), &FindAiredItemsWindow::printResults);
    add("SaveResultsPdfAction", QStringLiteral("Save as P&DF..."), &FindAiredItemsWindow::saveResultsPdf);
    button->setMenu(menu);
    // The same commands on the list's pop-up menu, for the rows under the pointer.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position is in viewport coordinates, so mapping it through the view
    // itself would be off by the header's height. It only places the menu; the commands take their
    // rows from resultRows.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& pos) {
        if (m_model.count() > 0)
            menu->exec(m_view->viewport()->mapToGlobal(pos));
    });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions())
            action->setEnabled(m_model.count() > 0);
    });
}

TableRow FindAiredItemsWindow::resultHeadings() const
{
    TableRow headings;
    for (int c = 0; c < m_model.columnCount(); ++c)
        headings.push_back(m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    return headings;
}

// Gives the selected rows, or the whole list when nothing is selected, as the text the list
// displays. Copying, saving and printing share it, so they follow the same rule.
std::vector<TableRow> FindAiredItemsWindow::resultRows() const
{
    std::vector<int> rows;
    if (const QItemSelectionModel* selection = m_view->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows.push_back(index.row());
    if (rows.empty()) {
        rows.resize(static_cast<std::size_t>(m_model.count()));
        for (int r = 0; r < m_model.count(); ++r)
            rows[static_cast<std::size_t>(r)] = r;
    }
    // The selection comes in no promised order: rows clicked as 7, 2, 5 must go out as 2, 5, 7.
    // The model sorts its own items, so ascending row numbers are the order on screen.
    std::sort(rows.begin(), rows.end());
    std::vector<TableRow> table;
    table.reserve(rows.size());
    for (const int r : rows) {
        TableRow row;
        for (int c = 0; c < m_model.columnCount(); ++c)
            row.push_back(m_model.data(m_model.index(r, c), Qt::DisplayRole).toString().toStdString());
        table.push_back(std::move(row));
    }
    return table;
}

void FindAiredItemsWindow::copyResults()
{
    if (m_model.count() == 0)
        return;
    QString text;
    // Cells are parted by tabs with none after the last, so a spreadsheet pastes each value into
    // its own cell. The headings go first even when a single row is selected.
    const auto line = [&text](const TableRow& row) {
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i > 0 ? QStringLiteral("\t") : QString()) + fromStd(row[i]);
        text += QLatin1Char('\n');
    };
    line(resultHeadings());
    for (const TableRow& row : resultRows())
        line(row);
    QGuiApplication::clipboard()->setText(text);
}

bool FindAiredItemsWindow::saveResults()
{
    if (m_model.count() == 0)
        return false;
    const QString fileName = FileDialogs::getSaveFileName(this, QString::fromLatin1(kSaveResultsCaption),
                                                          QStringLiteral("AiredItems.csv"),
                                                          QString::fromLatin1(kSaveResultsFilter), QStringLiteral("csv"));
    if (fileName.isEmpty())
        return false;
    std::string message;
    bool ok = false;
    {
        // The inner block ends the wait cursor before the error message can come up.
        WaitCursor wait;
        const TableRow headings = resultHeadings();
        const std::vector<TableRow> rows = resultRows();
        // The extension decides, in any case of letters: Week.XLSX becomes a workbook, and other
        // names, even Week.txt, get CSV text.
        if (fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
            ok = writeTableWorkbook(fileName.toStdString(), "Aired Items", headings, rows, message);
        } else {
            ok = writeFileAtomically(fileName.toStdString(), tableCsvText(headings, rows), &message);
        }
    }
    if (!ok) {
        messageBox(fromStd(message), MessageType::Error, mbOK, this);
        return false;
    }
    return true;
}

// Measures first and pads afterwards, since a column's width is known only once each row has been
// seen. Returns the page count, where printResultsOn takes 0 as a failure explained in error.
int FindAiredItemsWindow::layOutResultPages(QPrinter& printer, QString& error) const
{
    // Padded columns in a fixed-pitch font, the headings above a rule.
    const TableRow headings = resultHeadings();
    const std::vector<TableRow> rows = resultRows();
    std::vector<qsizetype> widths(headings.size(), 0);
    const auto measure = [&widths](const TableRow& row) {
        // Widths count characters of the decoded text, not UTF-8 bytes, or accented letters would
        // widen a column. Cells beyond the headings are dropped here and in the line helper below.
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], fromStd(row[c]).size());
    };
    measure(headings);
    for (const TableRow& row : rows)
        measure(row);
    const auto line = [&widths](const TableRow& row) {
        QString text;
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            text += fromStd(row[c]).leftJustified(widths[c] + 2);
        return text.trimmed();
    };
    QStringList lines{line(headings)};
    // The rule is as long as the padded columns: widths 4, 10 and 8 give 6 + 12 + 10 = 28 dashes.
    qsizetype total = 0;
    for (const qsizetype w : widths)
        total += w + 2;
    lines << QString(total, QLatin1Char('-'));
    for (const TableRow& row : rows)
        lines << line(row);
    // Set here so that paper and PDF both come out landscape. It runs after the print dialog, so
    // it replaces the orientation chosen there.
    printer.setPageOrientation(QPageLayout::Landscape);
    return printPlainText(lines, fixedPitchFont(7), false, kLeftMargin, kRightMargin, kTopMargin, kBottomMargin,
                          kLinesPerInch, printPlainTextHeader, printPlainTextFooter, QString::fromLatin1(kPrintTitle),
                          &printer, &error);
}

bool FindAiredItemsWindow::printResultsOn(QPrinter& printer)
{
    QString error;
    int pages = 0;
    {
        WaitCursor wait;
        pages = layOutResultPages(printer, error);
    }
    if (pages == 0) {
        messageBox(error, MessageType::Error, mbOK, this);
        return false;
    }
    return true;
}

bool FindAiredItemsWindow::printResults()
{
    if (m_model.count() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setDefaultPaper(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printResultsOn(printer);
}

bool FindAiredItemsWindow::saveResultsPdf()
{
    if (m_model.count() == 0)
        return false;
    const QString fileName = FileDialogs::getSaveFileName(this, QString::fromLatin1(kSavePdfCaption),
                                                          QStringLiteral("AiredItems.pdf"), QString::fromLatin1(kPdfFilter),
                                                          QStringLiteral("pdf"));
    if (fileName.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Naming the format outright makes a PDF whatever the file name ends in.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setDefaultPaper(printer);
    const QString days = m_firstDay->date().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" - ") +
                         m_lastDay->date().toString(QStringLiteral("MM/dd/yyyy"));
    // One arg call fills both places in a single pass, so a %2 typed in the value field isn't
    // taken for a place to fill.
    const print::PdfDocumentInfo document{QString::fromLatin1(kPrintTitle),
                                          QStringLiteral("Aired items for %1, %2").arg(m_value->text(), days)};
    printer.setDocName(document.Title);
    printer.setCreator(print::pdfCreator());
    if (!printResultsOn(printer))
        return false;
    QString error;
    // Works on the finished file, so it has to follow the printing. When it fails the method
    // returns false although the pages are already written.
    if (!print::addPdfDocumentInfoToFile(fileName, document, &error)) {
        messageBox(error, MessageType::Error, mbOK, this);
        return false;
    }
    return true;
}

} // namespace tvx::app
