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

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

QAction* AddItem(QMenu* menu, const char* objectName, const char* caption)
{
    QAction* action = menu->addAction(Latin(caption));
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

} // namespace

TDataViewsMenu::TDataViewsMenu(QMenu* menu, tvx::TReportModel& model, TOvcDataReportView& view, QWidget* window,
                               std::function<void()> viewsChanged)
    : QObject(menu), m_model(model), m_view(view), m_window(window), m_viewsChanged(std::move(viewsChanged))
{
    m_create = AddItem(menu, "mnuCreateLayout", kMnuCreateLayout);
    m_edit = AddItem(menu, "mnuEditLayout", kMnuEditLayout);
    m_duplicate = AddItem(menu, "mnuDuplicateLayout", kMnuDuplicateLayout);
    m_delete = AddItem(menu, "mnuDeleteLayout", kMnuDeleteLayout);
    m_calcFields = AddItem(menu, "mnuCalcFields", kMnuEditCalcFields);
    connect(m_create, &QAction::triggered, this, &TDataViewsMenu::CreateLayout);
    connect(m_edit, &QAction::triggered, this, &TDataViewsMenu::EditLayout);
    connect(m_duplicate, &QAction::triggered, this, &TDataViewsMenu::DuplicateLayout);
    connect(m_delete, &QAction::triggered, this, &TDataViewsMenu::DeleteLayout);
    connect(m_calcFields, &QAction::triggered, this, &TDataViewsMenu::EditCalcFields);
    connect(menu, &QMenu::aboutToShow, this, &TDataViewsMenu::UpdateItems);
}

std::string TDataViewsMenu::WindowName() const
{
    return m_window->objectName().toStdString();
}

std::string TDataViewsMenu::StorePath() const
{
    return ViewStorePath(ProgramFolder(), m_model.Kind());
}

void TDataViewsMenu::LoadStore()
{
    m_view.beginUpdate();
    pLoadUserViews(m_model, StorePath());
    m_view.endUpdate();
}

bool TDataViewsMenu::SaveStore(std::string* failure)
{
    std::string message;
    if (pSaveUserViews(m_model, StorePath(), message))
        return true;
    pLogEvent(kLogSource, WindowName() + ": " + message, llNormal);
    if (failure != nullptr)
        *failure = message;
    return false;
}

void TDataViewsMenu::storeChange()
{
    // Written at once, so that a change outlives a crash of the program.
    std::string message;
    if (!SaveStore(&message))
        fMessageBox(QString::fromStdString(message), TMsgDlgType::Warning, mbOK, m_window);
}

void TDataViewsMenu::UpdateItems()
{
    const std::string& title = m_model.ActiveView().Title;
    m_edit->setText(QString::fromStdString(fLayoutItemCaption(kMnuEditLayout, title)));
    m_delete->setText(QString::fromStdString(fLayoutItemCaption(kMnuDeleteLayout, title)));
    m_duplicate->setText(QString::fromStdString(fLayoutItemCaption(kMnuDuplicateLayout, title)));
    const bool userView = fActiveViewIsUserView(m_model);
    m_edit->setEnabled(userView);
    m_delete->setEnabled(userView);
}

void TDataViewsMenu::ShowActive(const std::string& name)
{
    m_view.setActiveView(name);
    if (m_viewsChanged)
        m_viewsChanged();
}

bool TDataViewsMenu::AddThroughEditor(tvx::TReportViewDef view)
{
    TViewDesigner editor(m_model, std::move(view), m_window);
    if (editor.exec() != QDialog::Accepted)
        return false;
    std::string message;
    m_view.beginUpdate();
    const bool added = m_model.AddView(editor.view(), message);
    m_view.endUpdate();
    if (!added) {
        fMessageBox(QString::fromStdString(message), TMsgDlgType::Error, mbOK, m_window);
        return false;
    }
    ShowActive(editor.view().Name);
    return true;
}

void TDataViewsMenu::CreateLayout()
{
    QString title;
    if (!InputQuery(m_window, Latin(kNewViewCaption), Latin(kNewViewPrompt), title) || title.trimmed().isEmpty())
        return;
    const tvx::TReportViewDef view = NewUserView(m_model, title.trimmed().toStdString());
    if (!AddThroughEditor(view))
        return;
    pLogEvent(kLogSource, fViewCreatedLogLine(WindowName(), view.Name), llNormal);
    storeChange();
}

void TDataViewsMenu::EditLayout()
{
    if (!fActiveViewIsUserView(m_model))
        return;
    TViewDesigner editor(m_model, m_model.ActiveView(), m_window);
    if (editor.exec() != QDialog::Accepted)
        return;
    std::string message;
    m_view.beginUpdate();
    const bool replaced = m_model.ReplaceView(editor.view(), message);
    m_view.endUpdate();
    if (!replaced) {
        fMessageBox(QString::fromStdString(message), TMsgDlgType::Error, mbOK, m_window);
        return;
    }
    ShowActive(editor.view().Name);
    pLogEvent(kLogSource, fViewEditedLogLine(WindowName(), editor.view().Name), llNormal);
    storeChange();
}

void TDataViewsMenu::DuplicateLayout()
{
    const std::string oldName = m_model.ActiveView().Name;
    const tvx::TReportViewDef view = DuplicateView(m_model, m_model.ActiveView());
    if (!AddThroughEditor(view))
        return;
    pLogEvent(kLogSource, fViewCopiedLogLine(WindowName(), oldName, view.Name), llNormal);
    storeChange();
}

void TDataViewsMenu::DeleteLayout()
{
    if (!fActiveViewIsUserView(m_model)) {
        fMessageBox(Latin(kMsgNoViewSelected), TMsgDlgType::Error, mbOK, m_window);
        return;
    }
    if (fMessageBox(Latin(kMsgDeleteViewQuestion), TMsgDlgType::Confirmation, mbYes | mbNo, m_window) != mbYes)
        return;
    const std::string name = m_model.ActiveView().Name;
    m_view.beginUpdate();
    const bool removed = m_model.RemoveView(name);
    m_view.endUpdate();
    if (!removed)
        return;
    ShowActive(m_model.ActiveView().Name);
    pLogEvent(kLogSource, fViewDeletedLogLine(WindowName(), name), llNormal);
    storeChange();
}

void TDataViewsMenu::EditCalcFields()
{
    TCalcFieldsDialog editor(m_model, m_window);
    if (editor.exec() != QDialog::Accepted)
        return;
    std::string message;
    m_view.beginUpdate();
    const bool set = m_model.SetCalcFields(editor.fields(), message);
    m_view.endUpdate();
    if (!set) {
        fMessageBox(QString::fromStdString(message), TMsgDlgType::Error, mbOK, m_window);
        return;
    }
    ShowActive(m_model.ActiveView().Name);
    pLogEvent(kLogSource, fCalcFieldsLogLine(WindowName()), llNormal);
    storeChange();
}

} // namespace tvx::app
