#pragma once
// The Cart Categories page of the preferences dialog: a grid over the live
// category list (sorted by name in the view), a navigator, the "Cart Masks"
// drop-down panel, new rows that ask for a name and a first mask, and the
// import and export of ".ccf" files from the grid's context menu.

#include <QAbstractTableModel>
#include <functional>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include "core/settings/GeneralDataSet.h"

class QAction;
class QMenu;
class QSortFilterProxyModel;

namespace tvx::app {

class RecordNavigator;

// The category list as a table; column i is list column i.
class CategoryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CategoryModel(GeneralDataSet& categories, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void appendRow(const GeneralDataRecord& row);
    void removeCategory(int row);
    // Resets the model around a change of the whole list.
    void reset(const std::function<void()>& change = {});

signals:
    // A value, a row or the whole list changed through the model.
    void modified();

private:
    GeneralDataSet& m_categories;
};

// The grid: a double-click, F2 or the navigator's Edit opens the cell's
// editor; on the "Cart Masks" column that is the drop-down panel.
class CategoryGrid final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    using QTableView::edit;

signals:
    void maskEditRequested(const QModelIndex& index);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

// Name cells: refuses an empty name; remembers its open editor so that the
// navigator can store or cancel it.
class CategoryNameDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QWidget* openEditor() const { return m_editor; }

private:
    mutable QPointer<QWidget> m_editor;
};

// Mask cells: the comma text with a drop-down arrow.
class CartMaskCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PreferencesCategoriesPage final : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesCategoriesPage(GeneralDataSet& categories, QWidget* parent = nullptr);

    // Modified through the grid or an import.
    bool modified() const { return m_modified; }
    void clearModified() { m_modified = false; }
    // The list was sorted or replaced beneath the page.
    void listSorted();
    void selectFirstRow();

    CategoryGrid* grid() const { return m_grid; }
    CategoryModel* model() const { return m_model; }
    QMenu* contextMenu() const { return m_menu; }
    // The list row of the grid's current row; -1 when none.
    int currentListRow() const;
    // Makes the grid row that shows list row current.
    void selectListRow(int row);

public slots:
    void insertCategory();
    void deleteCategory();
    void editCurrent();
    void postEdit();
    void cancelEdit();
    void editMasks(const QModelIndex& index);
    void importCategories();
    void exportCategories();

signals:
    void changed();

private:
    void markModified();

    GeneralDataSet& m_categories;
    bool m_modified = false;
    CategoryModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    CategoryGrid* m_grid = nullptr;
    CategoryNameDelegate* m_nameDelegate = nullptr;
    RecordNavigator* m_nav = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_exportAction = nullptr;
};

} // namespace tvx::app
