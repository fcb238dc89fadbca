/*
 * Shows the product name, the version and a tree of system facts, and writes that tree to a text
 * file or a printer. The constructor gathers the facts, and showAboutBox may append an application
 * node before it runs the box modally. Saving and printing both read the tree back through
 * infoTree, so nodes added later are included. They take the name and version from the members
 * that the setters keep equal to the labels. The blocks that hold a WaitCursor close before a
 * dialog or message box opens.
 */
#include "app/shell/AboutBox.h"
#include "app/widgets/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/PlainTextPrinter.h"
#include "app/widgets/PrinterPaper.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

const char* const kCaptionPrefix = "About ";
const char* const kNotice = "Audit reports for XStudio, DCS and Maestro automation.";
const char* const kGroupTitle = " System Information ";
const char* const kSaveCaption = "Save Application Info";
const char* const kSaveFilter = "Text File (*.TXT)|*.TXT|All Files (*.*)|*.*";
const char* const kSaveExtension = "TXT";
const char* const kInfoFileSuffix = "_Info.txt";
const char* const kMsgUnableToSave = "Unable to save the file.\r\nFilename: ";
const char* const kMsgPagesPrinted = "%1 pages printed";

// Margins in inches and the line pitch of the printed info.
constexpr float kLeftMargin = 0.75f, kRightMargin = 0.5f, kTopMargin = 0.75f, kBottomMargin = 0.5f;
// On a page 11 inches high the margins leave 9.75 inches, which is 58.5 lines at this pitch.
constexpr float kLinesPerInch = 6.0f;

} // namespace

// ---- the box -----------------------------------------------------------------

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAboutDX"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_productLabel = new QLabel(this);
    m_productLabel->setObjectName(QStringLiteral("lblProduct"));
    QFont big = m_productLabel->font();
    // Scales with the user's font: a 9 point label becomes 9 * 2 + 4 = 22 points.
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    m_productLabel->setFont(big);

    auto* versionCaption = new QLabel(QStringLiteral("Version:"), this);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("lblVersion"));
    // Lets the user mark and copy the version, as with the build text below.
    m_versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_buildLabel = new QLabel(buildText(), this);
    m_buildLabel->setObjectName(QStringLiteral("lblBuild"));
    m_buildLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_buildLabel->setWordWrap(true);
    m_noticeLabel = new QLabel(QString::fromLatin1(kNotice), this);
    m_noticeLabel->setObjectName(QStringLiteral("lblNotice"));
    m_noticeLabel->setWordWrap(true);

    auto* group = new QGroupBox(QString::fromLatin1(kGroupTitle), this);
    group->setObjectName(QStringLiteral("gbSystemInfo"));
    m_tree = new QTreeWidget(group);
    m_tree->setObjectName(QStringLiteral("tvSystemInfo"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The menu is opened by showTreeMenu instead of by Qt, so that the print action can be updated
    // just before it appears.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &AboutDialog::showTreeMenu);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_tree);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(versionCaption);
    versionRow->addWidget(m_versionLabel, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_productLabel);
    layout->addLayout(versionRow);
    layout->addWidget(m_buildLabel);
    layout->addWidget(m_noticeLabel);
    layout->addWidget(group, 1);
    layout->addLayout(buttonRow);

    // The tree's pop-up menu.
    auto addAction = [this](const char* name, const char* text, auto slot) {
        // The dialog owns the action, while adding it to m_tree puts it in the list that
        // showTreeMenu reads. The order of the calls below is therefore the order in the menu.
        auto* action = new QAction(QString::fromLatin1(text), this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        m_tree->addAction(action);
        return action;
    };
    addAction("puExpandAll", "Expand All", &AboutDialog::expandAll);
    addAction("puCollapseAll", "Collapse All", &AboutDialog::collapseAll);
    addAction("puSaveInfo", "Save Info to File", &AboutDialog::saveInfoToFile);
    // Kept in a member because showTreeMenu sets its enabled state each time.
    m_printAction = addAction("puPrintInfo", "Print Info (Default Printer)", &AboutDialog::printInfoWithDialog);

    setProductName(QString::fromLatin1(kProductName));
    // The namespace is needed: inside the class a bare versionText() would find the member, which
    // returns the still empty m_versionText. The setters and addNode use the labels and the tree,
    // so these calls must stay after those are created.
    setVersionText(tvx::app::versionText());
    for (const InfoNode& node : gatherSystemInfo())
        addNode(node);
    resize(480, 520);
}

void AboutDialog::setProductName(const QString& name)
{
    // The stored name also becomes part of the suggested file name, and the window title is passed
    // along with the print job.
    m_productName = name;
    m_productLabel->setText(name);
    setWindowTitle(QString::fromLatin1(kCaptionPrefix) + name);
}

void AboutDialog::setVersionText(const QString& version)
{
    m_versionText = version;
    m_versionLabel->setText(version);
}

void AboutDialog::setNotice(const QString& notice) { m_noticeLabel->setText(notice); }

void AboutDialog::addItem(QTreeWidgetItem* parent, const InfoNode& node)
{
    // Adds the node before its children and calls itself for each child, so any depth of nesting
    // keeps its order. The parent item owns the new one.
    auto* item = new QTreeWidgetItem(parent, QStringList{node.Text});
    for (const InfoNode& child : node.Children)
        addItem(item, child);
}

void AboutDialog::addNode(const InfoNode& node)
{
    auto* item = new QTreeWidgetItem(m_tree, QStringList{node.Text});
    for (const InfoNode& child : node.Children)
        addItem(item, child);
}

InfoTree AboutDialog::infoTree() const
{
    // A lambda cannot refer to itself by name, so it is handed itself as the first argument to
    // recurse. Collapsed branches are copied too, since the walk follows the items and not what is
    // on screen.
    const auto toNode = [](const auto& self, const QTreeWidgetItem* item) -> InfoNode {
        InfoNode node{item->text(0), {}};
        for (int i = 0; i < item->childCount(); ++i)
            node.Children.push_back(self(self, item->child(i)));
        return node;
    };
    InfoTree tree;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        tree.push_back(toNode(toNode, m_tree->topLevelItem(i)));
    return tree;
}

void AboutDialog::expandAll() { m_tree->expandAll(); }
void AboutDialog::collapseAll() { m_tree->collapseAll(); }

void AboutDialog::showTreeMenu(const QPoint& pos)
{
    // Checked at every opening, because printers can be added or removed while the box is open.
    m_printAction->setEnabled(!QPrinterInfo::availablePrinterNames().isEmpty());
    QMenu menu(this);
    // The menu only borrows the actions, so they survive when it is destroyed at the end of this
    // call.
    menu.addActions(m_tree->actions());
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

bool AboutDialog::saveInfoToFile()
{
    // With a product name of "Demo" the dialog starts at "Demo_Info.txt" in the program folder.
    const QString start = QDir(QString::fromStdString(programFolder())).filePath(m_productName + QString::fromLatin1(kInfoFileSuffix));
    const QString fileName = FileDialogs::getSaveFileName(this, QString::fromLatin1(kSaveCaption), start,
                                                           QString::fromLatin1(kSaveFilter), QString::fromLatin1(kSaveExtension));
    // An empty name means the user cancelled, so no warning is shown, unlike a failed write below.
    if (fileName.isEmpty())
        return false;
    bool written = false;
    {
        WaitCursor busy;
        // The time stamp is taken when the file is written, not when the box was opened.
        const QStringList lines = infoFileLines(m_productName, m_versionText, infoTree(),
                                                 infoTimeStamp(QDateTime::currentDateTime()));
        QString error;
        written = writeInfoFile(fileName, lines, error);
    }
    if (!written)
        messageBox(QString::fromLatin1(kMsgUnableToSave) + fileName, MessageType::Warning, mbOK, this);
    return written;
}

int AboutDialog::printInfo(QPrinter* printer, QString* error) const
{
    const QStringList lines = infoPrintLines(m_productName, m_versionText, infoTree(),
                                              infoTimeStamp(QDateTime::currentDateTime()));
    // Uses the tree's font, so the printout follows what the box shows. The printer pointer is
    // passed on as it is, null included.
    return printPlainText(lines, m_tree->font(), false, kLeftMargin, kRightMargin, kTopMargin, kBottomMargin,
                          kLinesPerInch, printPlainTextHeader, printPlainTextFooter, windowTitle(), printer, error);
}

void AboutDialog::printInfoWithDialog()
{
    QPrinter printer;
    // Set before the print dialog is created on this printer, so that the dialog starts from this
    // paper and the user can still change it.
    setDefaultPaper(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int pages = 0;
    QString error;
    {
        WaitCursor busy;
        pages = printInfo(&printer, &error);
    }
    // The error text decides, not the page count: 0 pages with no error would be reported as "0
    // pages printed".
    if (!error.isEmpty()) {
        messageBox(error, MessageType::Error, mbOK, this);
        return;
    }
    messageBox(QString::fromLatin1(kMsgPagesPrinted).arg(pages), MessageType::Information, mbOK, this);
}

// ---- the About command -------------------------------------------------------

void showAboutBox(QWidget* parent, const std::optional<ApplicationFacts>& application)
{
    QWhatsThis::leaveWhatsThisMode();
    AboutDialog* box = nullptr;
    {
        WaitCursor busy;
        // Built under the wait cursor because the constructor gathers the system information.
        box = new AboutDialog(parent);
        // Added after construction, so the application node comes last in the tree.
        if (application)
            box->addNode(applicationNode(*application));
    }
    // The parent may be a child widget, so the offset is taken from its top-level window, frame
    // included. Without a parent no position is set.
    if (parent)
        box->move(parent->window()->frameGeometry().topLeft() + QPoint(100, 50));
    box->exec();
    // The parent would otherwise keep each closed box until it is destroyed itself.
    delete box;
}

} // namespace tvx::app
