#pragma once
// Template maintenance: the dialog that lists the shared templates with New,
// Edit, Copy, Delete and Re-load, and the two report-window procedures around
// templates. A report window wires them like this:
//
//   const auto settings = reportTemplateSettings(model, cartFilterNames, templateCombo->currentText());
//   doTemplateMaint(this, main.templates(), txnSelect, settings, [&main] { main.broadcastTemplateChange(); });
//   QString name;
//   if (saveSettingsAsTemplate(this, main.templates(), settings, broadcast, &name))
//       templateCombo->setCurrentText(name);   // selected, not applied
//
// The dialog's commands change the shared in-memory database only;
// doTemplateMaint then writes it to the template file (OK after a change) or
// reads the file back (anything else), so a cancelled session leaves no trace.
//
// Object names: "lvwTemplates" (template list), "btnNewTemplate",
// "btnEditSelected", "btnCopyToNew", "btnDeleteSelected", "btnReload",
// "TransactionTypeList", "StatusTypeList", "edtChannels", "edtDataView",
// "edtCartMask", "btnOK", "btnCancel", "lblProduct"; the name input box is a
// QInputDialog named "InputBox".

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/engine/TemplateRecord.h"

class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace tvx {
class ReportModel;
class TemplateDatabase;
} // namespace tvx

namespace tvx::app {

class TransactionFilterDialog;

class TemplateManagerDialog final : public QDialog {
    Q_OBJECT
public:
    // db: the shared template database (null: none, and the commands that need
    // it refuse). txnSelect: the program's filter dialog, used by New and Edit
    // (null: those two refuse). Neither is owned.
    TemplateManagerDialog(TemplateDatabase* db, TransactionFilterDialog* txnSelect, QWidget* parent = nullptr);

    // The views of the report window: their names and their titles, in the
    // order of the data view titles the filter dialog lists. A template's view
    // is shown by its title; a view the window does not have, by its name.
    void setViews(const QStringList& names, const QStringList& titles)
    {
        m_viewNames = names;
        m_viewTitles = titles;
    }
    // Set when a command changed the database since creation or the last re-load.
    bool modified() const { return m_modified; }
    // Position of the selected template; -1 when none.
    int selectedIndex() const;

    // The commands behind the buttons.
    void newTemplate();
    void editSelected();
    void copyToNew();
    void deleteSelected();
    void reloadFromDisk();

    // Closing with Cancel asks first when the database was changed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Inserts a new template, refreshes the list and selects it; on failure
    // warns and logs with the given texts.
    void insertAndSelect(const TemplateRecord& record, const char* failedMessage, const char* tag,
                         const char* failedLog, const char* doneLog);
    void refreshList();
    void selectIndex(int index);
    void showTemplateData();
    // Reads the filter dialog into record (name only when not empty).
    void readFilterDialog(TemplateRecord& record, bool keepViewWhenNoneSelected) const;

    TemplateDatabase* m_db;
    TransactionFilterDialog* m_txnSelect;
    QStringList m_viewNames;
    QStringList m_viewTitles;
    bool m_modified = false;

    QTreeWidget* m_templates = nullptr;
    QListWidget* m_txnTypes = nullptr;
    QListWidget* m_statusTypes = nullptr;
    QLineEdit* m_channels = nullptr;
    QLineEdit* m_dataView = nullptr;
    QLineEdit* m_cartMask = nullptr;
};

// What a report window hands to template maintenance: its name for log
// lines, its filter, its data views and its cart filter list.
struct ReportTemplateSettings {
    QString WindowName;
    TransactionTypeSet TransactionTypes;
    StatusSet StatusTypes;
    ChannelSet Channels;
    QStringList ViewTitles;  // the data view list, in its order
    QStringList ViewNames;   // the name of each of those views
    int ViewIndex = -1;      // the active view
    QStringList CartFilterNames;
    int CartFilterIndex = -1;  // the cart filter list's selection; -1: none
    QString TemplateText;      // the text of the window's template list
};

// The settings of a report window from its model, with the window's cart
// filter list (selected by the model's cart filter name) and template list text.
ReportTemplateSettings reportTemplateSettings(const ReportModel& model, const QStringList& cartFilterNames,
                                                const QString& templateText);

// Runs the maintenance dialog for a report window. OK after a change saves the
// database to the template file; anything else reads the file back into the
// database, discarding the dialog's changes. Afterwards broadcastTemplateChange
// (the main window's BroadcastTemplateChange) refreshes the template lists,
// except when reading back failed. When there is no template file yet,
// anything but a saving OK puts the database back as it was before the
// dialog. True when the file was written or read.
bool doTemplateMaint(QWidget* parent, TemplateDatabase& db, TransactionFilterDialog* txnSelect,
                      const ReportTemplateSettings& settings, const std::function<void()>& broadcastTemplateChange);

// Asks for a name and stores the window's filter, active view and cart filter
// text as a new template, then saves the database at once. On a successful
// save broadcastTemplateChange runs, newName (when given) receives the name and
// the result is true; the window then selects that name in its template list.
bool saveSettingsAsTemplate(QWidget* parent, TemplateDatabase& db, const ReportTemplateSettings& settings,
                             const std::function<void()>& broadcastTemplateChange, QString* newName = nullptr);

} // namespace tvx::app
