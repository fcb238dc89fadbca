/*
 * Shows the cart categories in a grid sorted by name and lets the user add, rename, delete, import
 * and export them. CategoryModel works directly on the GeneralDataSet it was given by reference,
 * and a proxy sorts the view, so a grid row and a list row are different numbers and must be
 * mapped whenever one is used for the other. Names are edited in the cell through a delegate,
 * masks in a separate panel through editMasks(). Cell changes, added rows and removed rows come
 * back as modified(), which markModified() passes on as changed(). Operations that replace or move
 * rows first commit or cancel an open name editor.
 */
#include "app/settings/PreferencesCategoriesPage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

#include "app/settings/CartMaskPanel.h"
#include "app/settings/CartMaskEditDialog.h"
#include "app/settings/RecordNavigator.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/CartMasks.h"
#include "core/settings/Colors.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

constexpr const char* kLogTag = "Tallyvox";

constexpr const char* kColName = "Category Name";
constexpr const char* kColColor = "Text Color";
constexpr const char* kColBkColor = "BackGround";
constexpr const char* kColMasks = "Cart Masks";
constexpr const char* kNewCategoryName = "New Cart Category";
constexpr const char* kNameCaption = "Category Name";
constexpr const char* kNamePrompt = "Enter a Name:";
constexpr const char* kImportCategories = "Import Cart Categories";
constexpr const char* kExportCategories = "Export Cart Categories";
constexpr const char* kMsgNoName = "You must name the cart category.";
constexpr const char* kMsgAppendCategories =
    "Do you want to append cart categories?\r\nAnswer \"No\" to replace existing categories.";
constexpr const char* kImportCaption = "Cart Category Import Filename";
constexpr const char* kExportCaption = "Cart Category File Name";
// Descriptions and patterns alternate, separated by bars, so entries have to be added in pairs.
constexpr const char* kCategoryFilter =
    "Cart Category Files (*.ccf)|*.ccf|Ini Files (*.ini)|*.ini|All Files (*.*)|*.*";
constexpr const char* kCategoryExt = "ccf";

QString L1(const char* text) { return QString::fromLatin1(text); }

// The view's order: names compared by character codes, a to z folded onto A to Z.
class CategorySortProxy final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        // Names equal but for case fall back to their list order, which keeps the sort stable and
        // well defined: "News" in list row 1 comes before "NEWS" in list row 3.
        const int order = compareTextNoCase(left.data().toString().toStdString(), right.data().toString().toStdString());
        return order != 0 ? order < 0 : left.row() < right.row();
    }
};

} // namespace

// ---- model ------------------------------------------------------------------------

CategoryModel::CategoryModel(GeneralDataSet& categories, QObject* parent)
    : QAbstractTableModel(parent), m_categories(categories)
{
}

// The table is flat: a valid parent is a cell, and cells have no children.
int CategoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_categories.count(); }
// The column numbers double as field numbers of the record, which data() and setData() rely on, so
// both must stay in the same order.
int CategoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant CategoryModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the set itself, because an index can outlive the rows it was made
    // for.
    if (!index.isValid() || index.row() >= m_categories.count())
        return {};
    const GeneralDataRecord& row = m_categories.row(index.row());
    // The tool tip gives the same text as the cell, so a mask list cut short in the grid can still
    // be read in full.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case ccName: return QString::fromStdString(row.text(ccName));
    case ccColor: return QString::fromStdString(colorToString(row.integer(ccColor)));
    case ccBkColor: return QString::fromStdString(colorToString(row.integer(ccBkColor)));
    case ccMasks: return QString::fromStdString(row.text(ccMasks));
    default: return {};
    }
}

QVariant CategoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and the other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ccName: return L1(kColName);
    case ccColor: return L1(kColColor);
    case ccBkColor: return L1(kColBkColor);
    case ccMasks: return L1(kColMasks);
    default: return {};
    }
}

Qt::ItemFlags CategoryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // These are the same two columns setData() accepts; the colours can be shown but not edited
    // through this model.
    if (index.isValid() && (index.column() == ccName || index.column() == ccMasks))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CategoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_categories.count())
        return false;
    if (index.column() != ccName && index.column() != ccMasks)
        return false;
    const std::string text = value.toString().toStdString();
    GeneralDataRecord row = m_categories.row(index.row());
    // Writing the same text again counts as success but emits nothing, so opening and closing an
    // editor does not mark the page as modified.
    if (row.text(index.column()) == text)
        return true;
    row.setValue(index.column(), text);
    // The changed record must be handed back to the set before dataChanged goes out, because the
    // proxy then reads the new name to sort the row again.
    m_categories.setRow(index.row(), row);
    emit dataChanged(index, index);
    emit modified();
    return true;
}

void CategoryModel::appendRow(const GeneralDataRecord& row)
{
    // The view has to hear of the new row before the set grows. With 3 categories the new one gets
    // row 3, so first and last are both the old count.
    beginInsertRows({}, m_categories.count(), m_categories.count());
    m_categories.add(row);
    endInsertRows();
    emit modified();
}

void CategoryModel::removeCategory(int row)
{
    // A row outside the list, such as the -1 that currentListRow() gives for no selection, is
    // ignored.
    if (row < 0 || row >= m_categories.count())
        return;
    beginRemoveRows({}, row, row);
    m_categories.remove(row);
    endRemoveRows();
    emit modified();
}

void CategoryModel::reset(const std::function<void()>& change)
{
    // The change runs between the two reset calls, so attached views and the proxy drop their
    // indexes and read everything anew. Without a change this is a plain refresh. modified() is
    // not emitted here; a caller that alters data has to report it.
    beginResetModel();
    if (change)
        change();
    endResetModel();
}

// ---- grid and delegates ------------------------------------------------------------------

bool CategoryGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A masks cell opens the panel instead of an editor in the cell. AllEditTriggers is what
    // QAbstractItemView passes for edit(index) called from code, so that route is covered too.
    // Returning false tells the view that no editor was opened.
    if (index.isValid() && index.column() == ccMasks &&
        (trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AllEditTriggers)) {
        emit maskEditRequested(index);
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

QWidget* CategoryNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setObjectName(QStringLiteral("edtCategoryName"));
    // Remembered so that postEdit() and cancelEdit() can reach the editor while it is open.
    m_editor = editor;
    return editor;
}

void CategoryNameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // A blank name is not written to the model, so the category keeps its old one.
    if (edit && edit->text().trimmed().isEmpty()) {
        messageBox(L1(kMsgNoName), MessageType::Information, mbOK, editor->window());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void CartMaskCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The style draws the background, selection and focus with no text; the text is drawn below in
    // a narrower rectangle that leaves room for the mark.
    opt.text.clear();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);

    const int arrow = 14;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Takes 4 pixels off the left and 14 + 6 = 20 off the right. In a cell 200 wide the text ends
    // at offset 179, while the mark, centred at 189, spans 185 to 193, so the two do not meet.
    QRect textRect = option.rect.adjusted(4, 0, -arrow - 6, 0);
    // The same painter goes on to draw other cells, so its pen, brush and hints must be put back.
    painter->save();
    painter->setPen(ink);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    // The drop-down mark.
    const QPointF c(option.rect.right() - arrow / 2.0 - 3, option.rect.center().y() + 1);
    const QPolygonF mark{{c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() + 2}};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    painter->drawPolygon(mark);
    painter->restore();
}

// ---- page ------------------------------------------------------------------------------

PreferencesCategoriesPage::PreferencesCategoriesPage(GeneralDataSet& categories, QWidget* parent)
    : QWidget(parent), m_categories(categories)
{
    setObjectName(QStringLiteral("tsCartCategories"));
    m_model = new CategoryModel(categories, this);
    m_proxy = new CategorySortProxy(this);
    m_proxy->setSourceModel(m_model);
    // A renamed or added category moves to its sorted place at once, so view rows may shift after
    // any change of the model.
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(ccName, Qt::AscendingOrder);

    m_grid = new CategoryGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridCartCategories"));
    m_grid->setModel(m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The edit() override of the grid catches both of these triggers for the masks column.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setSectionResizeMode(ccMasks, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(ccName, Qt::AscendingOrder);
    // The order is fixed to the name column; the sort indicator is only for show.
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->setColumnWidth(ccName, 220);
    // The colour columns are hidden, not left out, so the column numbers still match the fields of
    // the record.
    m_grid->setColumnHidden(ccColor, true);
    m_grid->setColumnHidden(ccBkColor, true);
    m_nameDelegate = new CategoryNameDelegate(m_grid);
    m_grid->setItemDelegateForColumn(ccName, m_nameDelegate);
    m_grid->setItemDelegateForColumn(ccMasks, new CartMaskCellDelegate(m_grid));

    m_nav = new RecordNavigator(this);
    m_nav->setObjectName(QStringLiteral("cxNavCartCategories"));
    m_nav->setButtonVisible(NavButton::First, false);
    m_nav->setButtonVisible(NavButton::Last, false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_nav, 0, Qt::AlignLeft);

    m_menu = new QMenu(this);
    QAction* import = m_menu->addAction(L1(kImportCategories), this, &PreferencesCategoriesPage::importCategories);
    import->setObjectName(QStringLiteral("puImportCategories"));
    m_exportAction = m_menu->addAction(L1(kExportCategories), this, &PreferencesCategoriesPage::exportCategories);
    m_exportAction->setObjectName(QStringLiteral("puExportCategories"));
    // Checked each time the menu opens, since the number of categories changes while the page is
    // in use.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_exportAction->setEnabled(m_categories.count() > 0); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so it is mapped from there;
    // mapping from the grid would be off by the header's height.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });

    connect(m_model, &CategoryModel::modified, this, &PreferencesCategoriesPage::markModified);
    connect(m_grid, &CategoryGrid::maskEditRequested, this, &PreferencesCategoriesPage::editMasks);
    connect(m_nav, &RecordNavigator::clicked, this, [this](NavButton kind) {
        switch (kind) {
        // Prior and Next step through the sorted view and stop at its ends. With no current row
        // the index gives -1, and in a filled grid both then select row 0.
        case NavButton::Prior: m_grid->selectRow(qMax(0, m_grid->currentIndex().row() - 1)); break;
        case NavButton::Next: m_grid->selectRow(qMin(m_proxy->rowCount() - 1, m_grid->currentIndex().row() + 1)); break;
        case NavButton::First: m_grid->selectRow(0); break;
        case NavButton::Last: m_grid->selectRow(m_proxy->rowCount() - 1); break;
        case NavButton::Insert: insertCategory(); break;
        case NavButton::Delete: deleteCategory(); break;
        case NavButton::Edit: editCurrent(); break;
        case NavButton::Post: postEdit(); break;
        case NavButton::Cancel: cancelEdit(); break;
        case NavButton::Refresh: listSorted(); break;
        }
    });
}

// Called through modified() for edits, additions and removals, and directly by the import, whose
// model reset emits no modified().
void PreferencesCategoriesPage::markModified()
{
    m_modified = true;
    emit changed();
}

int PreferencesCategoriesPage::currentListRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // Returns a row of the category list, not of the grid, or -1 when nothing is current.
    return current.isValid() ? m_proxy->mapToSource(current).row() : -1;
}

void PreferencesCategoriesPage::selectListRow(int row)
{
    // Takes a list row and looks up where the proxy shows it; a row outside the list gives an
    // invalid index and leaves the selection alone.
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(row, ccName));
    if (index.isValid()) {
        m_grid->setCurrentIndex(index);
        m_grid->selectRow(index.row());
    }
}

void PreferencesCategoriesPage::selectFirstRow()
{
    if (m_proxy->rowCount() > 0) {
        m_grid->setCurrentIndex(m_proxy->index(0, ccName));
        m_grid->selectRow(0);
    }
}

void PreferencesCategoriesPage::listSorted()
{
    const int row = currentListRow();
    // A model reset clears the current index, so the category is remembered by name and looked up
    // again afterwards. With no current row, an empty name or a name not found, the first row is
    // selected.
    const QString name = row >= 0 ? QString::fromStdString(m_categories.row(row).text(ccName)) : QString();
    m_model->reset();
    const int found = name.isEmpty() ? -1 : m_categories.find(ccName, name.toStdString());
    if (found >= 0)
        selectListRow(found);
    else
        selectFirstRow();
}

void PreferencesCategoriesPage::insertCategory()
{
    // Commits a name still being typed before the dialogs open and the rows change.
    postEdit();
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(L1(kNameCaption));
    box.setLabelText(L1(kNamePrompt));
    box.setTextValue(L1(kNewCategoryName));
    if (box.exec() != QDialog::Accepted)
        return;
    const QString name = box.textValue().trimmed();
    if (name.isEmpty()) {
        messageBox(L1(kMsgNoName), MessageType::Information, mbOK, this);
        return;
    }
    QString mask;
    // Cancelling here adds nothing: the row is made only once both a name and a mask are given.
    if (!CartMaskEditDialog::execute(this, mask))
        return;
    m_model->appendRow(makeCategoryRow(name.toStdString(), mask.toStdString()));
    // The new row is last in the list, wherever the sorting shows it. With 5 categories before,
    // the count is now 6 and the list row 5, which selectListRow() turns into a grid row.
    selectListRow(m_categories.count() - 1);
}

void PreferencesCategoriesPage::deleteCategory()
{
    // An edit in the row about to go is dropped; committing it could rename the category and move
    // it just before its removal.
    cancelEdit();
    const int row = currentListRow();
    if (row < 0)
        return;
    // The position is noted before the removal. Deleting grid row 1 of 4 selects the row that
    // moved up into 1; deleting row 3 selects min(3, 2) = 2, the new last row.
    const int viewRow = m_grid->currentIndex().row();
    m_model->removeCategory(row);
    if (m_proxy->rowCount() > 0)
        m_grid->selectRow(qMin(viewRow, m_proxy->rowCount() - 1));
}

void PreferencesCategoriesPage::editCurrent()
{
    QModelIndex index = m_grid->currentIndex();
    if (!index.isValid())
        return;
    // Only the masks column keeps its own editor; from any other column the name is edited.
    if (index.column() != ccMasks)
        index = index.siblingAtColumn(ccName);
    m_grid->setCurrentIndex(index);
    if (index.column() == ccMasks)
        editMasks(index);
    else
        m_grid->edit(index);
}

void PreferencesCategoriesPage::postEdit()
{
    if (QWidget* editor = m_nameDelegate->openEditor()) {
        // The view listens to these delegate signals and has setModelData() store the text. The
        // commit has to come before the close, which ends the editor. A blank name is refused
        // there, so the editor closes and the old name stays.
        emit m_nameDelegate->commitData(editor);
        emit m_nameDelegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void PreferencesCategoriesPage::cancelEdit()
{
    if (QWidget* editor = m_nameDelegate->openEditor())
        emit m_nameDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void PreferencesCategoriesPage::editMasks(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The index comes from the sorted grid, while the category set and the model's setData() need
    // the list row.
    const QModelIndex source = m_proxy->mapToSource(index.siblingAtColumn(ccMasks));
    QString text = QString::fromStdString(m_categories.row(source.row()).text(ccMasks));
    const QModelIndex cell = index.siblingAtColumn(ccMasks);
    // visualRect() is relative to the viewport, and the panel is placed in global coordinates, so
    // the corner is mapped and the size kept.
    const QRect rect(m_grid->viewport()->mapToGlobal(m_grid->visualRect(cell).topLeft()), m_grid->visualRect(cell).size());
    // On false the text is unchanged and nothing is written. On true setData() stores it and its
    // modified() marks the page.
    if (editCartMasks(this, rect, text))
        m_model->setData(source, text, Qt::EditRole);
}

// ---- import and export ------------------------------------------------------------------

void PreferencesCategoriesPage::importCategories()
{
    // Commits an open name editor first, because the reset below would take its row away.
    postEdit();
    const QString file = FileDialogs::getOpenFileName(this, L1(kImportCaption), QString::fromStdString(programFolder()),
                                                       L1(kCategoryFilter));
    if (file.isEmpty())
        return;
    const std::string fileName = QDir::toNativeSeparators(file).toStdString();
    bool append = false;
    // The question is asked only if there is something to keep; with an empty list append stays
    // false. Cancel leaves before anything is changed.
    if (m_categories.count() > 0) {
        switch (messageBox(L1(kMsgAppendCategories), MessageType::Confirmation, mbYes | mbNo | mbCancel, this)) {
        case mbYes: append = true; break;
        case mbNo: append = false; break;
        default: return;
        }
    }
    // Loading can replace every row, so it runs inside the model reset and not as single
    // insertions and removals.
    m_model->reset([&] { loadCategoryInfo(m_categories, fileName, kCartMasksSection, append); });
    logEvent(kLogTag, "Preferences: Cart category info imported from " + fileName + ".");
    selectFirstRow();
    markModified();
}

void PreferencesCategoriesPage::exportCategories()
{
    // A name still being typed is committed, so the file gets it too.
    postEdit();
    // The menu entry is disabled for an empty list, but this check also covers calls made another
    // way.
    if (m_categories.count() == 0)
        return;
    const QString file = FileDialogs::getSaveFileName(this, L1(kExportCaption), QString::fromStdString(programFolder()),
                                                       L1(kCategoryFilter), L1(kCategoryExt));
    if (file.isEmpty())
        return;
    const std::string fileName = QDir::toNativeSeparators(file).toStdString();
    // Uses the same section name as the import, so an exported file can be read back in.
    saveCategoryInfo(m_categories, fileName, kCartMasksSection);
    logEvent(kLogTag, "Preferences: Cart category info exported to " + fileName + ".");
}

} // namespace tvx::app
