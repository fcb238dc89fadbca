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
const char* const kPrinterNotStarted = "The print job could not be started.";
const char* const kNoRoomForRows = "The page leaves no room for a report line.";

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPixel = 15;         // at 96 pixels per inch
constexpr int kDefaultPrintWidth = 1000;   // twips, when neither width is given
constexpr int kCellPaddingTwips = 20;  // a text wider than its column is cut with an ellipsis

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QFont printFont()
{
    // Arial, or a face with its metrics, so the texts fit the print widths.
    QFont font(QStringLiteral("Arial"), kReportPrintPointSize);
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

struct PrintColumn {
    tvx::ReportField Field;
    int Left = 0, Width = 0;  // device pixels
    Qt::Alignment Align;
    QString Caption;
};

// One printed line of the body: a row (display position) or a group heading.
struct BodyLine {
    bool Heading = false;
    std::size_t Position = 0;  // a row's display position
    std::size_t Group = 0;     // a heading's group
};

int printWidthOf(const tvx::ReportViewField& f)
{
    if (f.PrintWidth >= 0)
        return f.PrintWidth;
    return f.ScreenWidth > 0 ? f.ScreenWidth * kTwipsPerPixel : kDefaultPrintWidth;
}

void drawLine(QPainter& painter, const QRect& rect, const tvx::PrintLineTexts& texts, const QFont& font)
{
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(texts.Left));
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(texts.Right));
    QFont centre(font);
    centre.setBold(texts.CentreBold);
    painter.setFont(centre);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(texts.Centre));
    painter.setFont(font);
}

} // namespace

int printReportPages(const tvx::ReportModel& report, QPrinter& printer, const ReportPrintCallbacks& callbacks,
                      bool groupHeadings, const std::vector<uint32_t>* onlyRows, QString* errorMessage)
{
    if (errorMessage != nullptr)
        errorMessage->clear();
    const auto fail = [errorMessage](const char* text) {
        if (errorMessage != nullptr)
            *errorMessage = QString::fromLatin1(text);
        return 0;
    };

    const double marginPoints = kReportPrintMarginTwips / 20.0;
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point);

    // The body lines, in display order.
    const tvx::ReportViewDef& view = report.activeView();
    const std::vector<uint32_t>& order = report.displayOrder();
    const std::vector<tvx::ReportGroup>& groups = report.groups();
    std::unordered_set<uint32_t> wanted;
    if (onlyRows != nullptr)
        wanted.insert(onlyRows->begin(), onlyRows->end());
    std::vector<BodyLine> body;
    std::vector<std::size_t> printedInGroup(groups.size(), 0);
    const bool headings = groupHeadings && view.GroupField.has_value();
    std::size_t group = 0;
    std::size_t headingOfGroup = SIZE_MAX;
    for (std::size_t p = 0; p < order.size(); ++p) {
        if (onlyRows != nullptr && wanted.count(order[p]) == 0)
            continue;
        while (group < groups.size() && p >= groups[group].First + groups[group].Count)
            ++group;
        if (headings && group < groups.size()) {
            if (headingOfGroup != group) {
                body.push_back({true, 0, group});
                headingOfGroup = group;
            }
            ++printedInGroup[group];
        }
        body.push_back({false, p, 0});
    }

    QPainter painter;
    if (!painter.begin(&printer))
        return fail(kPrinterNotStarted);

    const QFont font = printFont();
    QFont bold(font);
    bold.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const int lineHeight = metrics.lineSpacing();
    const int dpiX = printer.logicalDpiX();
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const auto toX = [dpiX](int twips) { return static_cast<int>(static_cast<long long>(twips) * dpiX / kTwipsPerInch); };

    std::vector<PrintColumn> columns;
    int x = 0;
    for (const tvx::ReportViewField& f : view.Fields) {
        const int width = printWidthOf(f);
        if (width <= 0)
            continue;
        const tvx::ReportFieldInfo info = report.fieldInfo(f.Field);
        columns.push_back({f.Field, x, toX(width),
                           info.Align == tvx::FieldAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft,
                           latin1(info.Caption)});
        x += toX(width);
    }
    const int padding = toX(kCellPaddingTwips);

    // Page layout: header lines, a blank line, the captions over a rule, the
    // body, and the footer lines at the bottom.
    const int bodyTop = (tvx::kPrintHeaderLines + 2) * lineHeight + lineHeight / 2;
    const int footerTop = page.height() - tvx::kPrintFooterLines * lineHeight;
    const int linesPerPage = (footerTop - lineHeight / 2 - bodyTop) / std::max(lineHeight, 1);
    if (linesPerPage < 2) {
        painter.end();
        return fail(kNoRoomForRows);
    }

    const auto drawCells = [&](int y, const std::function<QString(const PrintColumn&)>& textOf) {
        for (const PrintColumn& c : columns) {
            if (c.Left >= page.width())
                break;
            const int width = std::min(c.Width, page.width() - c.Left) - padding;
            if (width <= 0)
                continue;
            const QString text = painter.fontMetrics().elidedText(textOf(c), Qt::ElideRight, width);
            painter.drawText(QRect(c.Left + padding, y, width, lineHeight), c.Align | Qt::AlignVCenter, text);
        }
    };

    int pageNumber = 0;
    std::size_t next = 0;
    do {
        ++pageNumber;
        if (pageNumber > 1)
            printer.newPage();
        for (int line = 0; line < tvx::kPrintHeaderLines; ++line)
            if (callbacks.Header)
                drawLine(painter, QRect(0, line * lineHeight, page.width(), lineHeight),
                         callbacks.Header(line, pageNumber), font);
        const int captionTop = (tvx::kPrintHeaderLines + 1) * lineHeight;
        painter.setFont(bold);
        drawCells(captionTop, [](const PrintColumn& c) { return c.Caption; });
        painter.setFont(font);
        painter.drawLine(0, captionTop + lineHeight, std::min(x, page.width()), captionTop + lineHeight);

        for (int slot = 0; slot < linesPerPage && next < body.size(); ++slot, ++next) {
            const BodyLine& line = body[next];
            const int y = bodyTop + slot * lineHeight;
            if (line.Heading) {
                // A heading never ends a page.
                if (slot == linesPerPage - 1)
                    break;
                const tvx::ReportGroup& g = groups[line.Group];
                const tvx::ReportField field = *view.GroupField;
                QString key = !g.Text.empty() ? QString::fromLatin1(g.Text.data(), static_cast<qsizetype>(g.Text.size()))
                              : field == tvx::rfDateField
                                  ? QString::fromStdString(tvx::formatRowTime(static_cast<tvx::DateTime>(g.Key),
                                                                              tvx::TimePattern::Date))
                                  : QString::number(g.Key);
                QString text = latin1(report.fieldInfo(field).Caption) + QStringLiteral(": ") + key;
                if (view.ShowGroupCounts)
                    text += QStringLiteral(" (%1)").arg(printedInGroup[line.Group]);
                painter.setFont(bold);
                painter.drawText(QRect(padding, y, page.width() - padding, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 text);
                painter.setFont(font);
                continue;
            }
            const bool secondPass = report.row(report.displayOrder()[line.Position]).SecondPass;
            drawCells(y, [&](const PrintColumn& c) {
                QString text = latin1(report.displayText(line.Position, c.Field));
                if (secondPass && c.Field == tvx::rfRealTime)
                    text += QLatin1String(tvx::kSecondPassMark.data(), qsizetype(tvx::kSecondPassMark.size()));
                return text;
            });
        }

        for (int line = 0; line < tvx::kPrintFooterLines; ++line)
            if (callbacks.Footer)
                drawLine(painter, QRect(0, footerTop + line * lineHeight, page.width(), lineHeight),
                         callbacks.Footer(line, pageNumber), font);
        if (callbacks.PagePrinted)
            callbacks.PagePrinted(pageNumber);
    } while (next < body.size());

    painter.end();
    return pageNumber;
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
    m_printer->addItem(QString::fromLatin1(kPdfFileEntry), QString());
    const int printerIndex = m_printer->findData(options.PrinterName);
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
    print->setText(QString::fromLatin1(kPrintButtonText));
    print->setObjectName(QStringLiteral("btnPrint"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString name = FileDialogs::getSaveFileName(this, QString::fromLatin1(kBrowseCaption), m_fileName->text(),
                                                           QString::fromLatin1(kPdfFilter), QStringLiteral("pdf"));
        if (!name.isEmpty())
            m_fileName->setText(name);
    });
    connect(m_printer, &QComboBox::currentIndexChanged, this, &ReportPrintDialog::updateControls);
    connect(m_view, &QComboBox::currentIndexChanged, this, &ReportPrintDialog::updateControls);
    updateControls();
}

void ReportPrintDialog::updateControls()
{
    const bool toFile = m_printer->currentData().toString().isEmpty();
    m_fileName->setEnabled(toFile);
    findChild<QPushButton*>(QStringLiteral("btnBrowse"))->setEnabled(toFile);
    bool grouped = false;
    const std::string name = m_view->currentData().toString().toStdString();
    for (const tvx::ReportViewDef& v : m_report.views())
        if (v.Name == name)
            grouped = v.GroupField.has_value();
    m_groupHeadings->setEnabled(grouped);
}

ReportPrintOptions ReportPrintDialog::options() const
{
    ReportPrintOptions o;
    o.ViewName = m_view->currentData().toString().toStdString();
    o.GroupHeadings = m_groupHeadings->isChecked();
    o.Orientation = m_portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
    o.SelectedOnly = m_selectedOnly->isChecked();
    o.PrinterName = m_printer->currentData().toString();
    o.PdfFileName = m_fileName->text().trimmed();
    return o;
}

void ReportPrintDialog::accept()
{
    const ReportPrintOptions o = options();
    if (o.PrinterName.isEmpty() && o.PdfFileName.isEmpty()) {
        messageBox(QString::fromLatin1(kNoFileName), MessageType::Warning, mbOK, this);
        return;
    }
    QDialog::accept();
}

// --- The print command ------------------------------------------------------------------------------

bool printReportWithDialog(ReportView& view, ReportPrintOptions& options, const ReportPrintCallbacks& callbacks,
                      QWidget* parent)
{
    tvx::ReportModel* report = view.report();
    if (report == nullptr)
        return false;
    {
        ReportPrintDialog dialog(*report, options, parent != nullptr ? parent : &view);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        options = dialog.options();
    }

    QPrinter printer(QPrinter::HighResolution);
    if (options.PrinterName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.PdfFileName);
    } else {
        printer.setPrinterName(options.PrinterName);
    }
    printer.setPageOrientation(options.Orientation);

    // The selected rows by row number, so they are found in any view.
    std::vector<uint32_t> selectedRows;
    const std::vector<std::size_t> selected = view.selectedPositions();
    if (options.SelectedOnly) {
        const std::vector<uint32_t>& order = report->displayOrder();
        for (std::size_t p : selected)
            if (p < order.size())
                selectedRows.push_back(order[p]);
    }

    view.setBusy(true);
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
        report->setActiveView(activeName);
        report->setChangedSinceTemplate(changed);
        view.endUpdate();
        view.selectPositions(selected);
        if (current >= 0) {
            view.selectionModel()->setCurrentIndex(view.itemModel()->indexOfPosition(static_cast<std::size_t>(current)),
                                                   QItemSelectionModel::NoUpdate);
            report->setCurrentPosition(current);
        }
    } else {
        pages = printReportPages(*report, printer, callbacks, options.GroupHeadings,
                                  options.SelectedOnly ? &selectedRows : nullptr, &error);
    }
    view.setBusy(false);

    if (pages == 0) {
        if (!error.isEmpty())
            messageBox(error, MessageType::Warning, mbOK, parent != nullptr ? parent : &view);
        return false;
    }
    return true;
}

} // namespace tvx::app
