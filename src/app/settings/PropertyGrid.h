#pragma once
// A vertical property grid: one row per setting, a caption column 200 pixels
// wide (wider when a caption would be cut) and the setting's editor beside it, rows grouped under category rows
// with dark grey captions. Enter and Tab move to the next row's editor,
// Shift+Tab to the one before. Rows are found by name.
//
//   auto* general = grid->addCategory("catGeneral", "General");
//   grid->addRow(general, "rowStnName", "Station Name", edit, "The display identifier ...");
//   grid->focusRow("rowStnName");

#include <QString>
#include <QTreeWidget>

class QMenu;

namespace tvx::app {

class PropertyGrid final : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kCaptionWidth = 200;

    explicit PropertyGrid(QWidget* parent = nullptr);

    QTreeWidgetItem* addCategory(const QString& name, const QString& caption);
    // The editor is placed in the row and owned by the grid; the hint is the
    // tool tip of the caption and of the editor.
    QTreeWidgetItem* addRow(QTreeWidgetItem* category, const QString& name, const QString& caption, QWidget* editor,
                            const QString& hint = {});

    // The row or category of that name; null when none.
    QTreeWidgetItem* row(const QString& name) const;
    QWidget* editor(const QString& name) const;
    static QString rowName(const QTreeWidgetItem* item);
    // The name of the current row; empty when none.
    QString currentRowName() const;
    // Makes the row current, shows it and gives its editor the focus.
    void focusRow(const QString& name);

    // A context menu with "Expand All" and "Collapse All" under the given
    // captions; further actions may be added to it.
    QMenu* addExpandCollapseMenu(const QString& expandCaption, const QString& collapseCaption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchEditor(QWidget* editor, QTreeWidgetItem* row);
    QTreeWidgetItem* nextEditableRow(QTreeWidgetItem* from, bool forward) const;
    void focusItem(QTreeWidgetItem* item);
};

} // namespace tvx::app
