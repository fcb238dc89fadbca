#pragma once
// The drop-down panel of a category's "Cart Masks" cell: the row's masks in a
// sorted list with Add, Edit, Delete and Done. Insert adds, Delete removes the
// selected mask without asking, Enter or a double-click edits it. Done closes
// the panel and keeps the list; Escape closes it and drops the changes.
//
// The panel is a small modal window placed under the cell, so that the mask
// editor it opens can be modal over it.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace tvx::app {

class CartMaskPanel final : public QDialog {
    Q_OBJECT
public:
    explicit CartMaskPanel(QWidget* parent = nullptr);

    // Fills the list from a comma text.
    void setMasks(const QString& commaText);
    // The masks in list (sorted) order.
    QStringList masks() const;
    QListWidget* list() const { return m_list; }

public slots:
    void addMask();
    void editMask();
    void deleteMask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectMask(const QString& mask);

    QListWidget* m_list;
};

// Opens the panel for a cell's comma text, placed under the rectangle rect
// (global coordinates). True, with the new comma text, when the cell must take
// a new value: the panel was closed with Done, the list is not empty and differs
// from the old value. An emptied list gives the warning "You must define at
// least one cart mask." and leaves the value as it was.
bool editCartMasks(QWidget* parent, const QRect& rect, QString& commaText);

// The warning given when a category would be left without masks.
extern const char* const kMsgNoCartMask;

} // namespace tvx::app
