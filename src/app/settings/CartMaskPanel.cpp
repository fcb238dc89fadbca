/*
 * Edits one cell's comma text of cart masks as a sorted list in a small modal window.
 * editCartMasks() is the way in: it fills the panel, places it by the cell, runs it and joins the
 * list back into comma text. While the panel runs, the items of m_list are the only store of the
 * masks, so adding, editing and deleting work straight on them and a rejected panel is simply
 * dropped. The Add, Edit and Delete buttons share their slots with the double-click and with the
 * keys caught by eventFilter().
 */
#include "app/settings/CartMaskPanel.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/settings/CartMaskEditDialog.h"
#include "app/widgets/MessageBox.h"
#include "core/settings/CartMasks.h"

namespace tvx::app {

// The extern declaration in the header gives this constant external linkage; without it a const
// pointer at namespace scope would be private to this source file.
const char* const kMsgNoCartMask = "You must define at least one cart mask.";

namespace {

constexpr const char* kHeader = "Add, Edit, Delete Cart Masks";
constexpr const char* kAddMask = "&Add Mask";
constexpr const char* kEditMask = "&Edit Mask";
constexpr const char* kDeleteMask = "&Delete Mask";
constexpr const char* kDone = "Do&ne";
constexpr const char* kMsgSelectMask = "You must select a mask.";

QPushButton* panelButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter could then
    // click it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CartMaskPanel::CartMaskPanel(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("pnlCartMasks"));
    setWindowTitle(QString::fromLatin1(kHeader));
    setModal(true);

    // The window is frameless, so this box draws the border; the zero margins of the outer layout
    // let it reach the window's edge.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* header = new QLabel(QString::fromLatin1(kHeader), frame);
    header->setObjectName(QStringLiteral("lblCartMasksHeader"));
    header->setAlignment(Qt::AlignCenter);
    // A label does not fill its background by itself; without this the grey Window colour would
    // not show.
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0x60, 0x60, 0x60));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setContentsMargins(4, 3, 4, 3);

    m_list = new QListWidget(frame);
    m_list->setObjectName(QStringLiteral("lbxCartMasks"));
    // Items added later go to their sorted place, which is also the order masks() returns.
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont mono = m_list->font();
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_list->setFont(mono);
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CartMaskPanel::editMask);

    QPushButton* add = panelButton(frame, "btnAddMask", kAddMask);
    QPushButton* edit = panelButton(frame, "btnEditMask", kEditMask);
    QPushButton* del = panelButton(frame, "btnDeleteMask", kDeleteMask);
    QPushButton* done = panelButton(frame, "btnDone", kDone);
    connect(add, &QPushButton::clicked, this, &CartMaskPanel::addMask);
    connect(edit, &QPushButton::clicked, this, &CartMaskPanel::editMask);
    connect(del, &QPushButton::clicked, this, &CartMaskPanel::deleteMask);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(del);
    buttons->addStretch(1);
    buttons->addWidget(done);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 6, 6);
    layout->addWidget(header);
    layout->addLayout(body);
    resize(300, 200);
}

void CartMaskPanel::setMasks(const QString& commaText)
{
    // Empty entries are skipped, so an empty comma text gives an empty list with no current row.
    m_list->clear();
    for (const std::string& mask : commaTextToList(commaText.toStdString()))
        if (!mask.empty())
            m_list->addItem(QString::fromStdString(mask));
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

QStringList CartMaskPanel::masks() const
{
    QStringList masks;
    for (int i = 0; i < m_list->count(); ++i)
        masks << m_list->item(i)->text();
    return masks;
}

void CartMaskPanel::selectMask(const QString& mask)
{
    const QList<QListWidgetItem*> found = m_list->findItems(mask, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
}

void CartMaskPanel::addMask()
{
    QString mask;
    if (!CartMaskEditDialog::execute(this, mask))
        return;
    // A mask already in the list is not added twice.
    if (m_list->findItems(mask, Qt::MatchExactly).isEmpty())
        m_list->addItem(mask);
    // Selects the new row or, for a mask that was already there, the existing one.
    selectMask(mask);
}

void CartMaskPanel::editMask()
{
    QListWidgetItem* item = m_list->currentItem();
    // An item can be current without being selected, so both are checked.
    if (!item || !item->isSelected()) {
        messageBox(QString::fromLatin1(kMsgSelectMask), MessageType::Information, mbOK, this);
        return;
    }
    QString mask = item->text();
    if (!CartMaskEditDialog::execute(this, mask))
        return;
    // Renaming onto another row merges the two: with A123 and B123 in the list, changing A123 to
    // B123 deletes the first row and leaves one B123. An unchanged text takes the other branch, so
    // the item is not mistaken for its own duplicate.
    if (mask != item->text() && !m_list->findItems(mask, Qt::MatchExactly).isEmpty())
        delete item; // the new text is already in the list
    else
        item->setText(mask);
    m_list->sortItems();
    selectMask(mask);
}

void CartMaskPanel::deleteMask()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    delete item;
    // The neighbour that becomes current is selected too, because the check above wants a selected
    // item; Delete can then be pressed repeatedly.
    if (QListWidgetItem* next = m_list->currentItem())
        next->setSelected(true);
}

bool CartMaskPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the handling of the key, so Enter does not travel on to the dialog.
    // Other keys pass through, and Escape reaches QDialog, which rejects the panel.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert: addMask(); return true;
        case Qt::Key_Delete: deleteMask(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: editMask(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool editCartMasks(QWidget* parent, const QRect& rect, QString& commaText)
{
    CartMaskPanel panel(parent);
    panel.setMasks(commaText);
    panel.resize(qMax(rect.width(), 300), panel.height());
    // The panel goes directly below the cell, or above it when it would pass the screen's lower
    // edge. With a cell at y 1000, 20 high, the first try is 1020; a panel 200 high would end at
    // 1220, so on a screen ending at 1079 it moves to 1000 - 200 - 1 = 799.
    QPoint pos = rect.bottomLeft() + QPoint(0, 1);
    if (const QScreen* screen = QGuiApplication::screenAt(rect.center())) {
        const QRect avail = screen->availableGeometry();
        if (pos.y() + panel.height() > avail.bottom())
            pos.setY(rect.top() - panel.height() - 1);
        pos.setX(qBound(avail.left(), pos.x(), avail.right() - panel.width()));
    }
    panel.move(pos);
    if (panel.exec() != QDialog::Accepted)
        return false;
    const QStringList masks = panel.masks();
    if (masks.isEmpty()) {
        messageBox(QString::fromLatin1(kMsgNoCartMask), MessageType::Warning, mbOK, parent);
        return false;
    }
    std::vector<std::string> items;
    for (const QString& mask : masks)
        items.push_back(mask.toStdString());
    // The texts are compared as a whole, so a stored value whose masks were not in sorted order
    // counts as changed after Done, even if the user touched nothing.
    const QString text = QString::fromStdString(listToCommaText(items));
    if (text == commaText)
        return false;
    commaText = text;
    return true;
}

} // namespace tvx::app
