/*
 * Shows settings as a two-column tree, captions on the left and live editor widgets on the right,
 * and moves the keyboard between those editors. Each item carries its name as item data in column
 * 0, and lookups go by that name, not the caption. addRow ties an editor and its child widgets to
 * their item and routes their events through eventFilter, which makes the focused editor's row
 * current and turns Enter, Tab and Shift+Tab into moves. A category has to be added first, because
 * addRow hangs its item under the one addCategory returned.
 */
#include "app/settings/PropertyGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace tvx::app {

namespace {

constexpr int kNameRole = Qt::UserRole + 1;
// Dynamic property that holds the row's item as a raw, unowned pointer, so the item has to stay
// alive while its editor still gets events.
const char* const kRowProperty = "propertyGridRow";

QColor categoryBackground() { return QColor(0x60, 0x60, 0x60); }

} // namespace

PropertyGrid::PropertyGrid(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIndentation(12);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree itself takes no focus, so keys go to the editors and reach the grid through
    // eventFilter.
    setFocusPolicy(Qt::NoFocus);
    setAlternatingRowColors(false);
    header()->setStretchLastSection(true);
    // Fixed stops the user from dragging the column edge, while setColumnWidth still works, which
    // addRow relies on to widen it.
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setColumnWidth(0, kCaptionWidth);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QTreeWidgetItem* PropertyGrid::addCategory(const QString& name, const QString& caption)
{
    auto* item = new QTreeWidgetItem(this, QStringList{caption});
    item->setData(0, kNameRole, name);
    item->setFlags(Qt::ItemIsEnabled);
    QFont bold = font();
    bold.setBold(true);
    item->setFont(0, bold);
    for (int c = 0; c < 2; ++c) {
        item->setBackground(c, categoryBackground());
        item->setForeground(c, Qt::white);
    }
    // Spanning and expanding act through the view, so the item must already be in the tree;
    // passing this to its constructor did that.
    item->setFirstColumnSpanned(true);
    item->setExpanded(true);
    return item;
}

QTreeWidgetItem* PropertyGrid::addRow(QTreeWidgetItem* category, const QString& name, const QString& caption,
                                       QWidget* editor, const QString& hint)
{
    auto* item = new QTreeWidgetItem(category, QStringList{caption});
    item->setData(0, kNameRole, name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!hint.isEmpty()) {
        item->setToolTip(0, hint);
        item->setStatusTip(0, hint);
    }
    if (editor) {
        if (!hint.isEmpty())
            editor->setToolTip(hint);
        setItemWidget(item, 1, editor);
        // The row is as high as the editor wants, but at least the font height plus 8: with a 16
        // pixel font and an editor hint of 22, max(22, 24) gives 24.
        item->setSizeHint(1, QSize(0, qMax(editor->sizeHint().height(), fontMetrics().height() + 8)));
        watchEditor(editor, item);
    }
    category->setExpanded(true);
    // The caption column is kCaptionWidth wide, or wider where a caption in
    // the font in use would be cut.
    int depth = 0;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++depth;
    // A row directly under a category has depth 1, so with an indentation of 12 a 150 pixel
    // caption needs 150 + 24 + 16 = 190 and fits in 200, while one of 180 needs 220 and widens the
    // column. The column never shrinks here.
    const int needed = fontMetrics().horizontalAdvance(caption) + indentation() * (depth + 1) + 16;
    if (needed > columnWidth(0))
        setColumnWidth(0, needed);
    return item;
}

QTreeWidgetItem* PropertyGrid::row(const QString& name) const
{
    // Walks categories as well as rows in tree order, so the first item wins when a name is used
    // twice. The const_cast is there because the iterator takes a non-const tree; nothing is
    // changed.
    for (QTreeWidgetItemIterator it(const_cast<PropertyGrid*>(this)); *it; ++it)
        if (rowName(*it) == name)
            return *it;
    return nullptr;
}

QWidget* PropertyGrid::editor(const QString& name) const
{
    QTreeWidgetItem* item = row(name);
    return item ? itemWidget(item, 1) : nullptr;
}

QString PropertyGrid::rowName(const QTreeWidgetItem* item) { return item ? item->data(0, kNameRole).toString() : QString(); }

QString PropertyGrid::currentRowName() const { return rowName(currentItem()); }

void PropertyGrid::focusRow(const QString& name)
{
    if (QTreeWidgetItem* item = row(name))
        focusItem(item);
}

void PropertyGrid::focusItem(QTreeWidgetItem* item)
{
    // Opens the ancestors first, so that the row is laid out and its editor is on screen to take
    // the focus.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
    if (QWidget* editor = itemWidget(item, 1)) {
        // A composite editor gives the focus to its first focusable part.
        QWidget* target = editor->focusPolicy() != Qt::NoFocus ? editor : editor->nextInFocusChain();
        // When no part of the editor follows it in the focus chain, the next widget lies outside
        // it; the ancestor test keeps the focus from jumping there. The Tab reason makes a line
        // edit select its text, as with a normal Tab.
        if (target && (target == editor || editor->isAncestorOf(target)))
            target->setFocus(Qt::TabFocusReason);
    }
}

QMenu* PropertyGrid::addExpandCollapseMenu(const QString& expandCaption, const QString& collapseCaption)
{
    auto* menu = new QMenu(this);
    QAction* expand = menu->addAction(expandCaption, this, &QTreeWidget::expandAll);
    expand->setObjectName(QStringLiteral("puExpandAll"));
    QAction* collapse = menu->addAction(collapseCaption, this, &QTreeWidget::collapseAll);
    collapse->setObjectName(QStringLiteral("puCollapseAll"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so deleting it also drops the connection. A second
    // call would connect a second menu to the same signal.
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(viewport()->mapToGlobal(pos)); });
    return menu;
}

void PropertyGrid::watchEditor(QWidget* editor, QTreeWidgetItem* row)
{
    editor->setProperty(kRowProperty, QVariant::fromValue(static_cast<void*>(row)));
    editor->installEventFilter(this);
    // Key and focus events go to the part that has the focus, not to its container, so each
    // descendant is watched too. Only children that exist now are found: a composite editor must
    // be complete before it is passed to addRow.
    for (QWidget* child : editor->findChildren<QWidget*>()) {
        child->setProperty(kRowProperty, QVariant::fromValue(static_cast<void*>(row)));
        child->installEventFilter(this);
    }
}

QTreeWidgetItem* PropertyGrid::nextEditableRow(QTreeWidgetItem* from, bool forward) const
{
    // Steps before the first test, so the starting row is never returned. The iterator also enters
    // collapsed branches, whose rows focusItem then opens; categories drop out because they have
    // no editor.
    QTreeWidgetItemIterator it(from);
    const auto step = [&] { forward ? ++it : --it; };
    for (step(); *it; step()) {
        QTreeWidgetItem* item = *it;
        bool visible = !item->isHidden();
        // isHidden tells only about the item itself, so a row under a hidden category is found by
        // checking its ancestors.
        for (QTreeWidgetItem* p = item->parent(); p && visible; p = p->parent())
            visible = !p->isHidden();
        QWidget* editor = itemWidget(item, 1);
        if (visible && editor && editor->isEnabled())
            return item;
    }
    return nullptr;
}

bool PropertyGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = static_cast<QTreeWidgetItem*>(watched->property(kRowProperty).value<void*>());
    if (!row)
        return QTreeWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        if (currentItem() != row)
            setCurrentItem(row);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad arrives with KeypadModifier, which is masked out so that it
        // counts as plain.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        bool forward = true;
        bool move = false;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain)
            move = true;
        else if (key->key() == Qt::Key_Tab && plain)
            move = true;
        else if (key->key() == Qt::Key_Backtab) {
            // Shift+Tab arrives as Key_Backtab with Shift held, so the plain test is not applied
            // here.
            move = true;
            forward = false;
        }
        // Past the last row (or before the first) the key does its usual work.
        if (move) {
            if (QTreeWidgetItem* next = nextEditableRow(row, forward)) {
                focusItem(next);
                // Swallows the key, so that Enter does not also press a dialog's default button
                // and Tab does not move the focus a second time.
                return true;
            }
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

} // namespace tvx::app
