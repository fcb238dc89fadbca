/*
 * Fills a report window's submenu with the commands that create, edit, copy and delete
 * user-defined views and edit the calculated fields. Apart from delete, which only asks a
 * question, each command opens an editor dialog and hands its result to the model between
 * beginUpdate and endUpdate of the list. If the model accepts the change, showActive switches the
 * list and informs the window, a log line is written, and storeChange saves the view store. A
 * cancelled dialog changes nothing, and a result the model refuses leads to a message box and no
 * save.
 */
#include "app/report/DataViewsMenu.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include "app/widgets/InputQuery.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/ViewDesigner.h"
#include "core/eventlog/EventLog.h"
#include "core/report/UserViews.h"
#include "core/report/ViewStore.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

constexpr const char* kLogSource = "Tallyvox";

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

QAction* addItem(QMenu* menu, const char* objectName, const char* caption)
{
    QAction* action = menu->addAction(latin(caption));
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

} // namespace

// The object is a child of the menu and is deleted with it. Model, list and window are only
// referred to, so they must live at least as long as the commands can run.
DataViewsMenu::DataViewsMenu(QMenu* menu, tvx::ReportModel& model, ReportView& view, QWidget* window,
                               std::function<void()> viewsChanged)
    : QObject(menu), m_model(model), m_view(view), m_window(window), m_viewsChanged(std::move(viewsChanged))
{
    m_create = addItem(menu, "mnuCreateLayout", kMnuCreateLayout);
    m_edit = addItem(menu, "mnuEditLayout", kMnuEditLayout);
    m_duplicate = addItem(menu, "mnuDuplicateLayout", kMnuDuplicateLayout);
    m_delete = addItem(menu, "mnuDeleteLayout", kMnuDeleteLayout);
    m_calcFields = addItem(menu, "mnuCalcFields", kMnuEditCalcFields);
    connect(m_create, &QAction::triggered, this, &DataViewsMenu::createLayout);
    connect(m_edit, &QAction::triggered, this, &DataViewsMenu::editLayout);
    connect(m_duplicate, &QAction::triggered, this, &DataViewsMenu::duplicateLayout);
    connect(m_delete, &QAction::triggered, this, &DataViewsMenu::deleteLayout);
    connect(m_calcFields, &QAction::triggered, this, &DataViewsMenu::editCalcFields);
    // Captions and enabled states are worked out each time the submenu opens, so nothing has to
    // keep them in step when the active view changes in between.
    connect(menu, &QMenu::aboutToShow, this, &DataViewsMenu::updateItems);
}

std::string DataViewsMenu::windowName() const
{
    return m_window->objectName().toStdString();
}

std::string DataViewsMenu::storePath() const
{
    return viewStorePath(programFolder(), m_model.kind());
}

void DataViewsMenu::loadStore()
{
    m_view.beginUpdate();
    loadUserViews(m_model, storePath());
    m_view.endUpdate();
}

// A failure is logged here in every case; the pointer is for callers that also want to show the
// message, and may be null.
bool DataViewsMenu::saveStore(std::string* failure)
{
    std::string message;
    if (saveUserViews(m_model, storePath(), message))
        return true;
    logEvent(kLogSource, windowName() + ": " + message, llNormal);
    if (failure != nullptr)
        *failure = message;
    return false;
}

void DataViewsMenu::storeChange()
{
    // Written at once, so that a change outlives a crash of the program.
    std::string message;
    if (!saveStore(&message))
        messageBox(QString::fromStdString(message), MessageType::Warning, mbOK, m_window);
}

void DataViewsMenu::updateItems()
{
    const std::string& title = m_model.activeView().Title;
    m_edit->setText(QString::fromStdString(layoutItemCaption(kMnuEditLayout, title)));
    m_delete->setText(QString::fromStdString(layoutItemCaption(kMnuDeleteLayout, title)));
    m_duplicate->setText(QString::fromStdString(layoutItemCaption(kMnuDuplicateLayout, title)));
    const bool userView = activeViewIsUserView(m_model);
    m_edit->setEnabled(userView);
    m_delete->setEnabled(userView);
}

void DataViewsMenu::showActive(const std::string& name)
{
    // The list switches first, so that the callback finds the new view active when it refills the
    // window's list.
    m_view.setActiveView(name);
    if (m_viewsChanged)
        m_viewsChanged();
}

// False stands both for a cancelled editor and for a view the model refused; callers then skip
// their log line and the save.
bool DataViewsMenu::addThroughEditor(tvx::ReportViewDef view)
{
    ViewDesigner editor(m_model, std::move(view), m_window);
    if (editor.exec() != QDialog::Accepted)
        return false;
    std::string message;
    m_view.beginUpdate();
    const bool added = m_model.addView(editor.view(), message);
    m_view.endUpdate();
    if (!added) {
        messageBox(QString::fromStdString(message), MessageType::Error, mbOK, m_window);
        return false;
    }
    showActive(editor.view().Name);
    return true;
}

void DataViewsMenu::createLayout()
{
    QString title;
    // Cancel and a title of blanks only both end the command; otherwise the title is used without
    // its outer blanks.
    if (!inputQuery(m_window, latin(kNewViewCaption), latin(kNewViewPrompt), title) || title.trimmed().isEmpty())
        return;
    const tvx::ReportViewDef view = newUserView(m_model, title.trimmed().toStdString());
    if (!addThroughEditor(view))
        return;
    logEvent(kLogSource, viewCreatedLogLine(windowName(), view.Name), llNormal);
    storeChange();
}

void DataViewsMenu::editLayout()
{
    // Checked here as well, because the item's enabled state is refreshed only when the submenu
    // opens.
    if (!activeViewIsUserView(m_model))
        return;
    ViewDesigner editor(m_model, m_model.activeView(), m_window);
    if (editor.exec() != QDialog::Accepted)
        return;
    std::string message;
    m_view.beginUpdate();
    const bool replaced = m_model.replaceView(editor.view(), message);
    m_view.endUpdate();
    if (!replaced) {
        messageBox(QString::fromStdString(message), MessageType::Error, mbOK, m_window);
        return;
    }
    showActive(editor.view().Name);
    logEvent(kLogSource, viewEditedLogLine(windowName(), editor.view().Name), llNormal);
    storeChange();
}

void DataViewsMenu::duplicateLayout()
{
    // Taken before the editor runs, since a successful copy becomes the active view and the log
    // line needs the name of the source.
    const std::string oldName = m_model.activeView().Name;
    const tvx::ReportViewDef view = duplicateView(m_model, m_model.activeView());
    if (!addThroughEditor(view))
        return;
    logEvent(kLogSource, viewCopiedLogLine(windowName(), oldName, view.Name), llNormal);
    storeChange();
}

void DataViewsMenu::deleteLayout()
{
    if (!activeViewIsUserView(m_model)) {
        messageBox(latin(kMsgNoViewSelected), MessageType::Error, mbOK, m_window);
        return;
    }
    if (messageBox(latin(kMsgDeleteViewQuestion), MessageType::Confirmation, mbYes | mbNo, m_window) != mbYes)
        return;
    // A copy of the name is needed: after the removal activeView() gives another view, which is
    // the one shown below, while the log line still names the deleted one.
    const std::string name = m_model.activeView().Name;
    m_view.beginUpdate();
    const bool removed = m_model.removeView(name);
    m_view.endUpdate();
    if (!removed)
        return;
    showActive(m_model.activeView().Name);
    logEvent(kLogSource, viewDeletedLogLine(windowName(), name), llNormal);
    storeChange();
}

void DataViewsMenu::editCalcFields()
{
    CalcFieldsDialog editor(m_model, m_window);
    if (editor.exec() != QDialog::Accepted)
        return;
    std::string message;
    m_view.beginUpdate();
    const bool set = m_model.setCalcFields(editor.fields(), message);
    m_view.endUpdate();
    if (!set) {
        messageBox(QString::fromStdString(message), MessageType::Error, mbOK, m_window);
        return;
    }
    // The active view stays the same but is set again, so that the list and the window take up the
    // changed fields.
    showActive(m_model.activeView().Name);
    logEvent(kLogSource, calcFieldsLogLine(windowName()), llNormal);
    storeChange();
}

} // namespace tvx::app
