/*
 * Shows lines of text in a list with fixed tab stops and exports the same lines to a printer, a
 * file or the clipboard. The list widget itself holds the text: setLines() fills it, and every
 * export reads it back through lines(). Saving and copying share joinedLines(), while printing
 * passes the lines to printPlainText() with the title from printTitle(). The title prefix is
 * stored by setTitlePrefix(), but whether its strip is visible is decided when the dialog is
 * shown.
 */
#include "app/widgets/TextListDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QVBoxLayout>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/FixedPitchFont.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/PlainTextPrinter.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

const char* const kDefaultCaption = "Information";
// Appended to the window title, hence the leading colon: three pages of the default list read
// "Information: 3 page(s) printed".
const char* const kPagesPrinted = ": %1 page(s) printed";
// Pairs of description and pattern separated by bars, the form passed to FileDialogs; Qt's own
// filter syntax separates entries with ";;".
const char* const kSaveFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
const char* const kSaveCaption = "Save List to File";
const char* const kSaveFailed = "Unable to save the file ";

// Tab stops of the list, and the room left after the widest line.
constexpr int kTabWidth = 100;
constexpr int kWidthReserve = 5;

// Page layout of printed lists, in inches.
constexpr float kLeftMargin = 0.75f, kRightMargin = 0.5f, kTopMargin = 0.75f, kBottomMargin = 1.0f;
constexpr float kLinesPerInch = 6.0f;

// Draws item texts with the list's tab stops; an item is as wide as its
// widest text plus the reserve, so a wide line gives the list a horizontal
// scroll range.
class TabbedItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Works in two passes: the style draws the item with its text removed, giving background,
    // selection and focus, then the text is drawn on top with tab stops. Leaving the text in for
    // the first pass would draw it twice, the first time without these stops.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
        textOption.setWrapMode(QTextOption::NoWrap);
        textOption.setTabStopDistance(kTabWidth);
        painter->save();
        painter->setFont(opt.font);
        // The style no longer picks the text colour, so the selected state has to be looked up
        // here to stay readable on the highlight.
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(opt.rect).adjusted(2, 0, 0, 0), text, textOption);
        painter->restore();
    }

    // Must measure with the same tab width and 2-pixel left inset as paint(), or the scroll range
    // would not match the drawn text. A line measuring 300 pixels gives 300 + 2 + 5 = 307. An
    // empty line still gets the height of one text line.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QFontMetrics metrics(opt.font);
        const QSize text = metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, opt.text, kTabWidth);
        return {text.width() + 2 + kWidthReserve, std::max(text.height(), metrics.height())};
    }
};

// Ends every line, the last one too, with CR LF: "a" and "b" become "a\r\nb\r\n", and an empty
// list gives an empty string.
QString joinedLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Restores the cursor however the scope is left.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TextListDialog::TextListDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListBoxDlgDX"));
    setWindowTitle(QString::fromLatin1(kDefaultCaption));
    setSizeGripEnabled(true);
    resize(520, 400);

    m_prefixLabel = new QLabel(this);
    m_prefixLabel->setObjectName(QStringLiteral("lblTitlePrefix"));
    m_prefixLabel->hide();

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbxLines"));
    m_list->setFont(fixedPitchFont(9));
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted along with the list.
    m_list->setItemDelegate(new TabbedItemDelegate(m_list));
    // Item widths differ because sizeHint() measures each text; uniform sizes would let one item's
    // size stand for all.
    m_list->setUniformItemSizes(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("btnOK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prefixLabel);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("puListMenu"));
    m_printAction = m_menu->addAction(QStringLiteral("Print List to Default Printer"));
    m_printAction->setObjectName(QStringLiteral("puPrintList"));
    QAction* saveAction = m_menu->addAction(QStringLiteral("Save List to File"));
    saveAction->setObjectName(QStringLiteral("puSaveList"));
    QAction* copyAction = m_menu->addAction(QStringLiteral("Copy List to Clipboard"));
    copyAction->setObjectName(QStringLiteral("puCopyList"));
    // The lambda drops the checked flag that triggered() carries, so printList() runs with its
    // default null printer.
    connect(m_printAction, &QAction::triggered, this, [this] { printList(); });
    connect(saveAction, &QAction::triggered, this, [this] { saveListToFile(); });
    connect(copyAction, &QAction::triggered, this, &TextListDialog::copyListToClipboard);
    // The default printer can change while the dialog is open, so the print item is checked again
    // each time the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &TextListDialog::updateMenuStates);
    // The position arrives in viewport coordinates, so it is mapped through the viewport and not
    // through the list, whose frame would shift the menu.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_list->viewport()->mapToGlobal(pos)); });
    updateMenuStates();
}

void TextListDialog::setLines(const QStringList& lines)
{
    m_list->clear();
    m_list->addItems(lines);
}

QStringList TextListDialog::lines() const
{
    QStringList result;
    result.reserve(m_list->count());
    for (int i = 0; i < m_list->count(); ++i)
        result << m_list->item(i)->text();
    return result;
}

// Only the strip's text changes at once; its visibility is settled in showEvent(), so set the
// prefix before showing the dialog.
void TextListDialog::setTitlePrefix(const QString& prefix, bool showPrefix)
{
    m_titlePrefix = prefix;
    m_showPrefix = showPrefix;
    m_prefixLabel->setText(prefix);
}

// With the prefix "Audit" and the default caption the title is "Audit: Information".
QString TextListDialog::printTitle() const
{
    return m_titlePrefix.isEmpty() ? windowTitle() : m_titlePrefix + QStringLiteral(": ") + windowTitle();
}

void TextListDialog::showEvent(QShowEvent* event)
{
    m_prefixLabel->setVisible(m_showPrefix && !m_titlePrefix.isEmpty());
    updateMenuStates();
    QDialog::showEvent(event);
}

void TextListDialog::updateMenuStates()
{
    m_printAction->setEnabled(!QPrinterInfo::defaultPrinter().isNull());
}

// Success is judged by the error text staying empty, not by the page count.
int TextListDialog::printList(QPrinter* printer)
{
    QString error;
    int pages = 0;
    {
        // The inner scope ends before either message box opens, so the user answers it with the
        // normal cursor.
        BusyCursor busy;
        pages = printPlainText(lines(), m_list->font(), false, kLeftMargin, kRightMargin, kTopMargin, kBottomMargin,
                               kLinesPerInch, printPlainTextHeader, printPlainTextFooter, printTitle(), printer, &error);
    }
    if (!error.isEmpty()) {
        messageBox(error, MessageType::Error, mbOK, this);
        return 0;
    }
    messageBox(windowTitle() + QString::fromLatin1(kPagesPrinted).arg(pages), MessageType::Information, mbOK, this);
    return pages;
}

// An empty file name means the user cancelled, which returns false without a message; a failed
// open or commit does show one.
bool TextListDialog::saveListToFile()
{
    const QString fileName =
        FileDialogs::getSaveFileName(this, QString::fromLatin1(kSaveCaption),
                                      QString::fromStdString(programFolder()), QString::fromLatin1(kSaveFilter),
                                      QStringLiteral("txt"));
    if (fileName.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
    // leaves an existing file as it was. An earlier write error also makes commit() return false,
    // which is why write() is not checked on its own.
    QSaveFile file(fileName);
    // Opened without the Text flag because the lines already end in CR LF; on Windows that flag
    // would turn each ending into CR CR LF.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(joinedLines(lines()).toUtf8());
        if (file.commit())
            return true;
    }
    messageBox(QString::fromLatin1(kSaveFailed) + fileName, MessageType::Warning, mbOK, this);
    return false;
}

void TextListDialog::copyListToClipboard() { QGuiApplication::clipboard()->setText(joinedLines(lines())); }

} // namespace tvx::app
