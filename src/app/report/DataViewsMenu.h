#pragma once
// The "Data Views" submenu of a report window (single-day and multi-day
// alike): user-defined views made, edited, copied and deleted through the
// view editor, the calculated fields, and the view store of the report's kind
// in the program folder, loaded when the window is made and saved after
// every change and when it closes.
//
// Items (object names): "mnuCreateLayout", "mnuEditLayout",
// "mnuDuplicateLayout", "mnuDeleteLayout", "mnuCalcFields". Edit and Delete
// are enabled only while a user-defined view is active; the three layout items
// carry the active view's title in brackets.

#include <QObject>
#include <functional>
#include <string>

#include "core/report/ReportModel.h"

class QAction;
class QMenu;
class QWidget;

namespace tvx::app {

class ReportView;

class DataViewsMenu final : public QObject {
    Q_OBJECT
public:
    // menu: the empty submenu to fill. window: the report window (parent of
    // the dialogs; its object name starts the log lines). viewsChanged runs
    // after the list of views or the active view changed (the window refills
    // its view list and its status).
    DataViewsMenu(QMenu* menu, tvx::ReportModel& model, ReportView& view, QWidget* window,
                   std::function<void()> viewsChanged);

    // Adds the store's calculated fields and views to the model.
    void loadStore();
    // Writes the model's calculated fields and user-defined views to the
    // store; a failure is logged, false and its message in failure.
    bool saveStore(std::string* failure = nullptr);

    void createLayout();
    void editLayout();
    void duplicateLayout();
    void deleteLayout();
    void editCalcFields();

private:
    void updateItems();
    // Saves the store after a view or calculated field was created, changed
    // or deleted; a failure is logged and shown.
    void storeChange();
    // Adds a view through the editor and makes it active; false when cancelled.
    bool addThroughEditor(tvx::ReportViewDef view);
    void showActive(const std::string& name);
    std::string windowName() const;
    std::string storePath() const;

    tvx::ReportModel& m_model;
    ReportView& m_view;
    QWidget* m_window;
    std::function<void()> m_viewsChanged;

    QAction* m_create = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_calcFields = nullptr;
};

} // namespace tvx::app
