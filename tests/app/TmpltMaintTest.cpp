// Template maintenance: the dialog's commands on the shared database, the
// messages and log lines they give, and the two report-window procedures that
// save the database or read it back from the template file.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

#include "app/report/TmpltMaint.h"
#include "app/report/TxnSelect.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/TemplateFile.h"
#include "core/engine/Templates.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportModel.h"
#include "core/settings/IniFile.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// Runs action on the modal dialog of type T as soon as it is showing.
template <typename T>
void OnModal(std::function<void(T*)> action)
{
    // The zero timer runs in the next event loop to spin, normally that of the modal dialog the
    // test is about to open. So the call must come before the code that opens the dialog. While no
    // matching dialog is active the function queues itself again, so it should be armed only for
    // one that will appear.
    QTimer::singleShot(0, qApp, [action] {
        // The cast gives null for a modal dialog of another type. That lets handlers for an input
        // box and for the filter dialog wait side by side, each acting only on its own.
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(dlg);
            return;
        }
        OnModal<T>(action);
    });
}

// Answers the next input box with text, or cancels it.
void AnswerInput(const QString& text, bool ok = true)
{
    OnModal<QInputDialog>([text, ok](QInputDialog* box) {
        QCOMPARE(box->objectName(), QStringLiteral("InputBox"));
        box->setTextValue(text);
        ok ? box->accept() : box->reject();
    });
}

// Clicks the real button instead of calling accept(), so whatever the dialog connects to OK also
// runs. The dialog must have a child named btnOK.
void ClickOk(QDialog* dlg)
{
    dlg->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
}

// Lists names in array order. A missing array and an empty one both give an empty list, so a test
// that must tell them apart checks has_value() itself.
QStringList Names(const std::optional<TTemplateArray>& array)
{
    QStringList names;
    if (array)
        for (const TTemplateRecord& r : *array)
            names << QString::fromStdString(r.TemplateName.Text());
    return names;
}

// Builds a set from member numbers; Txn({1, 4}) holds just types 1 and 4.
TTxnTypeSet Txn(std::initializer_list<unsigned> members)
{
    TTxnTypeSet set;
    for (unsigned m : members)
        set.Include(m);
    return set;
}

} // namespace

// Each test gets its own folder, database and filter dialog. WriteTemplates puts the same
// templates in the file and in memory; the test then queues answers, runs a dialog command or one
// of the two procedures, and compares the array in memory with what FileTemplates reads back.
// Modal dialogs block their caller, so their handlers are queued beforehand.
class TmpltMaintTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new folder for every test and data row means there is no template file until
        // WriteTemplates makes one.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        SetProgramFolder(m_home->path().toStdString());
        // The path is derived from ProgramFolder(), so the folder must be set first.
        m_db = std::make_unique<TTemplateDatabase>(TemplateFilePath(ProgramFolder()));
        // The maintenance dialog only receives a pointer to this filter dialog. Making it anew
        // keeps one test's field values out of the next.
        m_txnSelect = std::make_unique<TfrmTxnSelect>();
        m_messages.clear();
        TMessageService::clearAnswers();
        TMessageService::setObserver(
            [this](const QString& text, TMsgDlgType, TMsgDlgButtons) { m_messages << text; });
        m_broadcasts = 0;
        TReportModel model;
        model.SetWindowName("frmAuditRV1");
        // The all-carts entry comes first in the filter list, so cart index 0 means no cart
        // restriction. The last argument is the template name the window starts with.
        m_settings = fReportTemplateSettings(model, {QString::fromLatin1(kAllCartsEntry), "Music", "Spots"},
                                             QString::fromLatin1(kAllDataEntry));
    }

    // The observer captures this and the log level is global, so both are put back after every
    // test, including a failed one.
    void cleanup()
    {
        TMessageService::setObserver(nullptr);
        TMessageService::clearAnswers();
        pSetLogDetailLevel(0);
    }

    void settingsFromTheModel()
    {
        QCOMPARE(m_settings.WindowName, QStringLiteral("frmAuditRV1"));
        QVERIFY(m_settings.ViewTitles.contains(QStringLiteral("Group By Hour")));
        // Titles and names are parallel lists: the index of "Group By Hour" in one is the index of
        // "rvHourGroup" in the other. Tests choose a view by its title's index and find the name
        // stored in the template.
        QCOMPARE(m_settings.ViewNames.size(), m_settings.ViewTitles.size());
        QCOMPARE(m_settings.ViewIndex, 0);
        QCOMPARE(m_settings.CartFilterIndex, 0);
        QCOMPARE(m_settings.TxnTypes, AllTxnTypes());
    }

    void showingSelectsFirstTemplateAndShowsItsData()
    {
        WriteTemplates({"Alpha", "Beta"});
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        QCOMPARE(List(dlg)->topLevelItemCount(), 2);
        QCOMPARE(dlg.SelectedIndex(), 0);
        // The expected texts start with a space, which belongs to what the field shows. Channels 1
        // and 2 from WriteTemplates become "1,2".
        QCOMPARE(Field(dlg, "edtChannels"), QStringLiteral(" 1,2"));
        QCOMPARE(Field(dlg, "edtDataView"), QStringLiteral(" rvHourGroup"));
        QCOMPARE(Field(dlg, "edtCartMask"), QStringLiteral(" Music"));
        auto* txn = dlg.findChild<QListWidget*>(QStringLiteral("lbxTxnTypes"));
        QCOMPARE(txn->count(), 2);
        // Types 1 and 4 are listed in order of their text, and the strict comparison also rules
        // out showing one twice.
        QVERIFY(txn->item(0)->text() < txn->item(1)->text());
        dlg.hide();
    }

    void newStoresViewNameAndFilterDialogState()
    {
        WriteTemplates({"Alpha"});
        // Gives the filter dialog the view titles and cart names that the handler below chooses
        // from.
        m_txnSelect->FillMaintFields(QString(), m_settings.ViewTitles, m_settings.CartFilterNames, 0, 0);
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        // These names must be in the order of the titles above, because the chosen title index is
        // turned into a stored view name.
        dlg.SetViewNames(m_settings.ViewNames);
        dlg.show();
        const int hourGroup = m_settings.ViewTitles.indexOf(QStringLiteral("Group By Hour"));
        // Both handlers are queued before the command. NewTemplate asks for the name first and
        // opens the filter dialog next, and each handler waits for its own dialog type.
        AnswerInput(QStringLiteral("Morning"));
        OnModal<TfrmTxnSelect>([hourGroup](TfrmTxnSelect* filter) {
            QCOMPARE(filter->TemplateName(), QStringLiteral("Morning"));
            // Clears every status type, which is why the stored record must hold an empty
            // TStatusSet rather than the full set.
            filter->findChild<QPushButton*>(QStringLiteral("btnStsUnCheckAll"))->click();
            filter->SetDataViewIndex(hourGroup);
            filter->SelectCartFilter(QStringLiteral("Spots"));
            // A changed name is taken as it is.
            filter->SetTemplateName(QStringLiteral("Morning Drive"));
            ClickOk(filter);
        });
        dlg.NewTemplate();
        QVERIFY(dlg.Modified());
        QCOMPARE(Names(m_db->Array()), QStringList({"Alpha", "Morning Drive"}));
        // A reference into the array, valid while the array is unchanged. The new record is at
        // index 1 because "Morning Drive" sorts after "Alpha".
        const TTemplateRecord& added = (*m_db->Array())[1];
        QCOMPARE(added.DataView.Text(), std::string("rvHourGroup"));
        QCOMPARE(added.CartMask.Text(), std::string("Spots"));
        QCOMPARE(added.StatusTypes, TStatusSet{});
        QCOMPARE(dlg.SelectedIndex(), 1);
        QCOMPARE(Field(dlg, "edtDataView"), QStringLiteral(" rvHourGroup"));
        dlg.hide();
    }

    // "ALPHA" collides with the stored "Alpha", so the check ignores case. The last name has 31
    // characters, one more than the limit.
    void nameCheckRefusesBeforeTheFilterDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << "ALPHA" << "A template with the name ALPHA already exists.";
        QTest::newRow("empty") << "" << "Template name must be at least one character in length.";
        QTest::newRow("too long") << QString(31, QLatin1Char('x')) << "Template name cannot exceed 30 characters.";
    }

    void nameCheckRefusesBeforeTheFilterDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        WriteTemplates({"Alpha"});
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        // New and copy must refuse a name in the same way, so the same steps run for both. Answers
        // and messages are set up again on each pass.
        for (const auto command : {&TfrmTmpltMaint::NewTemplate, &TfrmTmpltMaint::CopyToNew}) {
            m_messages.clear();
            TMessageService::setNextAnswer(mbOK);
            AnswerInput(name);
            (dlg.*command)();
            // Comparing the whole list also proves that there was exactly one message.
            QCOMPARE(m_messages, QStringList{message});
            QVERIFY(!m_txnSelect->isVisible());
            QCOMPARE(Names(m_db->Array()), QStringList{"Alpha"});
            QVERIFY(!dlg.Modified());
        }
        dlg.hide();
    }

    void editUsesTheTemplateAndKeepsNameWhenEmptied()
    {
        WriteTemplates({"Alpha", "Beta"});
        m_txnSelect->FillMaintFields(QString(), m_settings.ViewTitles, m_settings.CartFilterNames, 0, 0);
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.SetViewNames(m_settings.ViewNames);
        dlg.show();
        const int hourGroup = m_settings.ViewTitles.indexOf(QStringLiteral("Group By Hour"));
        // The handler first checks that the fields come from the selected template: types 1 and 4,
        // the hour view and Music. The zero indexes given to FillMaintFields above must have been
        // replaced by then.
        OnModal<TfrmTxnSelect>([hourGroup](TfrmTxnSelect* filter) {
            QCOMPARE(filter->windowTitle(), QStringLiteral("Edit Template Information"));
            QCOMPARE(filter->TxnTypes(), Txn({1, 4}));
            QCOMPARE(filter->DataViewIndex(), hourGroup);
            QCOMPARE(filter->CartFilterText(), QStringLiteral("Music"));
            QVERIFY(filter->findChild<QLineEdit*>(QStringLiteral("edtTemplateName"))->isEnabled());
            // An empty name keeps the old one, but the other changes are still taken: the record
            // stays "Alpha" while its transaction types become empty.
            filter->SetTemplateName(QString());
            filter->findChild<QPushButton*>(QStringLiteral("btnTxnUnCheckAll"))->click();
            ClickOk(filter);
        });
        dlg.EditSelected();
        QVERIFY(dlg.Modified());
        QCOMPARE(Names(m_db->Array()), QStringList({"Alpha", "Beta"}));
        QCOMPARE((*m_db->Array())[0].TxnTypes, TTxnTypeSet{});
        QCOMPARE((*m_db->Array())[0].DataView.Text(), std::string("rvHourGroup"));

        // A new name moves the template and the selection follows it.
        OnModal<TfrmTxnSelect>([](TfrmTxnSelect* filter) {
            filter->SetTemplateName(QStringLiteral("Zulu"));
            ClickOk(filter);
        });
        dlg.EditSelected();
        // The array stays sorted by name, so renaming the template at index 0 to "Zulu" puts it
        // behind "Beta" at index 1.
        QCOMPARE(Names(m_db->Array()), QStringList({"Beta", "Zulu"}));
        QCOMPARE(dlg.SelectedIndex(), 1);

        // Cancel in the filter dialog changes nothing.
        const TTemplateArray before = *m_db->Array();
        OnModal<TfrmTxnSelect>([](TfrmTxnSelect* filter) { filter->reject(); });
        dlg.EditSelected();
        QCOMPARE(*m_db->Array(), before);
        dlg.hide();
    }

    void copyInsertsUnderTheNewName()
    {
        WriteTemplates({"Alpha", "Beta"});
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        AnswerInput(QStringLiteral("Aardvark"));
        dlg.CopyToNew();
        QCOMPARE(Names(m_db->Array()), QStringList({"Aardvark", "Alpha", "Beta"}));
        // Taken by value so that renaming it leaves the database alone. With the name set back to
        // "Alpha" it must equal the source record, which shows that the copy differs in name only.
        // "Aardvark" sorts first, so the source has moved to index 1.
        TTemplateRecord copy = (*m_db->Array())[0];
        copy.TemplateName.Assign("Alpha");
        QCOMPARE(copy, (*m_db->Array())[1]);
        QCOMPARE(dlg.SelectedIndex(), 0);
        QVERIFY(dlg.Modified());
        dlg.hide();
    }

    // The command column is an index into the commands array: 0 is new, 1 is edit and 2 is copy.
    // The selection is cleared in every row, so the last two edit rows also show that a missing
    // filter dialog or database is reported ahead of a missing selection.
    void refusalsWithoutSelectionOrDialog_data()
    {
        QTest::addColumn<bool>("withFilter");
        QTest::addColumn<bool>("withDb");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit, no selection") << true << true << 1 << "You must select a record to edit.";
        QTest::newRow("copy, no selection") << true << true << 2 << "You must select a template to copy.";
        QTest::newRow("new, no filter dialog") << false << true << 0 << "Unable to display new template dialog.";
        QTest::newRow("edit, no filter dialog") << false << true << 1 << "Unable to display template edit dialog.";
        QTest::newRow("edit, no database") << true << false << 1
                                           << "Unable to retrieve info from the templates array.";
    }

    void refusalsWithoutSelectionOrDialog()
    {
        QFETCH(bool, withFilter);
        QFETCH(bool, withDb);
        QFETCH(int, command);
        WriteTemplates({"Alpha"});
        TfrmTmpltMaint dlg(withDb ? m_db.get() : nullptr, withFilter ? m_txnSelect.get() : nullptr);
        dlg.show();
        // Showing the dialog selects the first template, so the selection has to be cleared
        // afterwards.
        List(dlg)->clearSelection();
        TMessageService::setNextAnswer(mbOK);
        const std::function<void()> commands[] = {[&] { dlg.NewTemplate(); }, [&] { dlg.EditSelected(); },
                                                  [&] { dlg.CopyToNew(); }};
        commands[command]();
        // QTEST compares with the column of that name. value(0) gives an empty string when nothing
        // was said, so the row fails instead of reading past the end.
        QTEST(m_messages.value(0), "message");
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!dlg.Modified());
        dlg.hide();
    }

    // Deleting index 1 of three leaves "Gamma" at index 1, which is then selected. Deleting index
    // 2 leaves no such position, so the selection falls back to 1, the new last.
    void deleteSelectsSamePositionOrLast_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("selected");
        QTest::newRow("middle") << 1 << QStringList{"Alpha", "Gamma"} << 1;
        QTest::newRow("last") << 2 << QStringList{"Alpha", "Beta"} << 1;
        QTest::newRow("first") << 0 << QStringList{"Beta", "Gamma"} << 0;
    }

    void deleteSelectsSamePositionOrLast()
    {
        QFETCH(int, position);
        WriteTemplates({"Alpha", "Beta", "Gamma"});
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        List(dlg)->setCurrentItem(List(dlg)->topLevelItem(position));
        // The first pass answers No and must leave all three templates. The second answers Yes, so
        // its question is the entry at index 1 of m_messages.
        TMessageService::setNextAnswer(mbNo);
        dlg.DeleteSelected();
        QCOMPARE(m_db->Array()->size(), std::size_t{3});
        TMessageService::setNextAnswer(mbYes);
        dlg.DeleteSelected();
        QCOMPARE(m_messages.value(1), QStringLiteral("Are you sure you want to delete this template ?"));
        QTEST(Names(m_db->Array()), "left");
        QTEST(dlg.SelectedIndex(), "selected");
        QCOMPARE(List(dlg)->topLevelItemCount(), 2);
        QVERIFY(dlg.Modified());
        dlg.hide();
    }

    void deletingTheOnlyTemplateFailsWithTheCoreMessage()
    {
        WriteTemplates({"Alpha"});
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        // Two boxes follow each other: Yes is for the delete question and OK for the failure
        // message. The answers are used in the order they are set.
        TMessageService::setNextAnswer(mbYes);
        TMessageService::setNextAnswer(mbOK);
        dlg.DeleteSelected();
        // The expected reason comes from running the core delete on a copy of the array, so the
        // test does not repeat its wording and the database is not touched.
        std::optional<TTemplateArray> probe = *m_db->Array();
        std::string status;
        QVERIFY(!DeleteTmplt(probe, 0, status));
        QCOMPARE(m_messages.value(1), QStringLiteral("Template deletion failed.\r\n") + QString::fromStdString(status));
        QCOMPARE(List(dlg)->topLevelItemCount(), 1);
        QCOMPARE(dlg.SelectedIndex(), 0);
        QVERIFY(!dlg.Modified());
        dlg.hide();
    }

    // The delete changes only memory, so the file still holds both templates. Answering No keeps
    // the single "Beta"; answering Yes brings back "Alpha" and clears the modified state.
    void reloadAsksWhenModifiedAndRestoresTheFile()
    {
        WriteTemplates({"Alpha", "Beta"});
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        TMessageService::setNextAnswer(mbYes);
        dlg.DeleteSelected();
        TMessageService::setNextAnswer(mbNo);
        dlg.ReloadFromDisk();
        QCOMPARE(m_messages.last(),
                 QStringLiteral("The template information has been changed.\r\nAre you sure you want to re-load data?"));
        QCOMPARE(Names(m_db->Array()), QStringList{"Beta"});
        TMessageService::setNextAnswer(mbYes);
        dlg.ReloadFromDisk();
        QCOMPARE(Names(m_db->Array()), QStringList({"Alpha", "Beta"}));
        QCOMPARE(List(dlg)->topLevelItemCount(), 2);
        QCOMPARE(dlg.SelectedIndex(), 0);
        QVERIFY(!dlg.Modified());
        // The count is kept because the next reload must add no message.
        const int asked = m_messages.size();
        dlg.ReloadFromDisk();  // unmodified: no question
        QCOMPARE(m_messages.size(), asked);
        dlg.hide();
    }

    // The question must be the last message, since the delete has already asked one. No leaves the
    // dialog visible, and Yes closes it as rejected.
    void cancelAfterChangeAsksAndNoKeepsOpen()
    {
        WriteTemplates({"Alpha", "Beta"});
        TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        TMessageService::setNextAnswer(mbYes);
        dlg.DeleteSelected();
        TMessageService::setNextAnswer(mbNo);
        dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QCOMPARE(m_messages.last(),
                 QStringLiteral("Template data has changed.\r\nAre you sure you want to cancel changes ?"));
        QVERIFY(dlg.isVisible());
        TMessageService::setNextAnswer(mbYes);
        dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void okAfterChangeSavesTheFile()
    {
        WriteTemplates({"Alpha", "Beta"});
        // pDoTemplateMaint creates and runs the dialog itself, so the test reaches it only through
        // this handler, queued before the call.
        OnModal<TfrmTmpltMaint>([](TfrmTmpltMaint* dlg) {
            TMessageService::setNextAnswer(mbYes);
            dlg->DeleteSelected();
            ClickOk(dlg);
        });
        QVERIFY(pDoTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, Broadcast()));
        QCOMPARE(m_broadcasts, 1);
        // Checked against the file rather than the database, because memory would show "Beta" even
        // if nothing had been saved.
        QCOMPARE(Names(FileTemplates()), QStringList{"Beta"});
        // The filter dialog was prepared from the window's settings.
        QCOMPARE(m_txnSelect->windowTitle(), QStringLiteral("Edit Template Information"));
        // The name is the one given to fReportTemplateSettings in init, so it shows that the
        // window's settings reached the filter dialog.
        QCOMPARE(m_txnSelect->TemplateName(), QString::fromLatin1(kAllDataEntry));
        QCOMPARE(m_txnSelect->findChild<QComboBox*>(QStringLiteral("cbxDataView"))->count(),
                 m_settings.ViewTitles.size());
    }

    void cancelOrUnchangedOkRestoresTheFileTemplates_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("cancel after delete") << true;
        QTest::newRow("ok without change") << false;
    }

    void cancelOrUnchangedOkRestoresTheFileTemplates()
    {
        QFETCH(bool, deleteFirst);
        WriteTemplates({"Alpha", "Beta", "Gamma"});
        // Memory now holds two templates and the file three. Only reading the file again can give
        // back "Gamma", even in the row where the dialog changes nothing. In the other row the
        // delete leaves just "Beta" before the cancel.
        m_db->Array()->pop_back();  // an unsaved change made before maintenance
        OnModal<TfrmTmpltMaint>([deleteFirst](TfrmTmpltMaint* dlg) {
            if (deleteFirst) {
                TMessageService::setNextAnswer(mbYes);
                dlg->DeleteSelected();
                // The second Yes answers the question about cancelling changes, which reject()
                // asks because of the delete.
                TMessageService::setNextAnswer(mbYes);
                dlg->reject();
            } else {
                ClickOk(dlg);
            }
        });
        QVERIFY(pDoTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, Broadcast()));
        QCOMPARE(Names(m_db->Array()), QStringList({"Alpha", "Beta", "Gamma"}));
        // The broadcast is due even after a cancel, as the array in memory has been replaced from
        // the file.
        QCOMPARE(m_broadcasts, 1);
    }

    // Without WriteTemplates there is neither a file nor an array. The cancelled "Fresh" must
    // vanish, leaving the array without a value again, and the procedure returns false. No load
    // failure is reported and no file is created.
    void cancelWithoutTemplateFileKeepsTheEarlierDatabase()
    {
        OnModal<TfrmTmpltMaint>([](TfrmTmpltMaint* dlg) {
            // Queued from inside another handler: the input box and filter dialog open while the
            // maintenance dialog is still running, so their handlers run in nested event loops.
            AnswerInput(QStringLiteral("Fresh"));
            OnModal<TfrmTxnSelect>([](TfrmTxnSelect* filter) { ClickOk(filter); });
            dlg->NewTemplate();
            TMessageService::setNextAnswer(mbYes);
            dlg->reject();
        });
        QVERIFY(!pDoTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, Broadcast()));
        QVERIFY(!m_db->Array().has_value());
        // Looks only for the load failure; other messages, such as the question on cancelling, are
        // allowed.
        QVERIFY(m_messages.filter(QStringLiteral("Load of template data failed.")).isEmpty());
        QVERIFY(!QFile::exists(QString::fromStdString(m_db->FilePath())));
    }

    void saveSettingsAsTemplateInsertsAndSaves()
    {
        WriteTemplates({"Alpha"});
        // Gives the settings a view and a channel that differ from a new window's. The cart filter
        // stays at index 0, so the saved mask must be the all-carts entry.
        m_settings.ViewIndex = m_settings.ViewTitles.indexOf(QStringLiteral("Group By Hour"));
        m_settings.Channels = TChannelSet{}.Include(2);
        QString name;
        AnswerInput(QStringLiteral("Evening"));
        QVERIFY(pSaveSettingsToTemplate(nullptr, *m_db, m_settings, Broadcast(), &name));
        QCOMPARE(name, QStringLiteral("Evening"));
        QCOMPARE(m_broadcasts, 1);
        // Read back from the file to prove the save. The optional must stay alive, because evening
        // refers to a record inside it.
        const std::optional<TTemplateArray> saved = FileTemplates();
        QCOMPARE(Names(saved), QStringList({"Alpha", "Evening"}));
        const TTemplateRecord& evening = (*saved)[1];
        QCOMPARE(evening.CartMask.Text(), std::string(kAllCartsEntry));
        QCOMPARE(evening.DataView.Text(), std::string("rvHourGroup"));
        QCOMPARE(evening.Channels, TChannelSet{}.Include(2));
    }

    // A cancelled input box and a refused name end alike: false, an unchanged array and no
    // broadcast. "alpha" is refused because it matches "Alpha" without regard to case.
    void saveSettingsStopsOnCancelOrRefusal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancel") << "Evening" << false;
        QTest::newRow("taken") << "alpha" << true;
    }

    void saveSettingsStopsOnCancelOrRefusal()
    {
        QFETCH(QString, name);
        QFETCH(bool, accept);
        WriteTemplates({"Alpha"});
        // Only the refusal shows a message. An answer set for the cancel row would stay unused.
        if (accept)
            TMessageService::setNextAnswer(mbOK);
        AnswerInput(name, accept);
        QVERIFY(!pSaveSettingsToTemplate(nullptr, *m_db, m_settings, Broadcast()));
        QCOMPARE(Names(m_db->Array()), QStringList{"Alpha"});
        QCOMPARE(m_broadcasts, 0);
        QCOMPARE(m_messages.size(), accept ? 1 : 0);
    }

    void logLinesNeedDebugLevel()
    {
        const QString logFile = m_home->filePath(QStringLiteral("Tallyvox_EventLog.txt"));
        QVERIFY(pStartEventLog(logFile.toStdString(), 1000, false));
        WriteTemplates({"Alpha", "Beta"});
        // The same copy is made at level 0 and at level 3, as "Copy0" and "Copy3". Only the second
        // may be logged, so the line is expected exactly once although two copies succeed.
        for (int level : {0, 3}) {
            pSetLogDetailLevel(level);
            TfrmTmpltMaint dlg(m_db.get(), m_txnSelect.get());
            dlg.show();
            AnswerInput(QStringLiteral("Copy%1").arg(level));
            dlg.CopyToNew();
            dlg.hide();
        }
        // The level is still 3 after the loop, so the procedure's own lines are logged as well;
        // they carry the window name from m_settings.
        OnModal<TfrmTmpltMaint>([](TfrmTmpltMaint* dlg) { ClickOk(dlg); });
        pDoTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, Broadcast());
        // Logging is stopped before the file is read, so that the last lines are in it.
        pStopEventLog();
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromLatin1(file.readAll());
        QCOMPARE(log.count(QStringLiteral("[TpltCRec] Template record copied. Status: Template record insertion successful.")),
                 1);
        QVERIFY(log.contains(QStringLiteral("[Tallyvox] frmAuditRV1: ")));
        QVERIFY(log.contains(QStringLiteral(" [pDoTemplateMaint]")));
    }

private:
    // Builds the array from no value by inserting each name, saves it, and then gives the database
    // the same array, so file and memory agree at the start. The fixed contents, such as types 1
    // and 4, channels 1 and 2, the hour view and Music, are what other tests compare with, so
    // changing them here means changing those tests.
    void WriteTemplates(const std::vector<std::string>& names)
    {
        std::optional<TTemplateArray> array;
        std::string message;
        for (const std::string& name : names)
            QVERIFY(InsertTmplt(array,
                                MakeTemplateRecord(name, Txn({1, 4}), AllStatusTypes(), TChannelSet{}.Include(1).Include(2),
                                                   "rvHourGroup", "Music"),
                                message));
        QVERIFY(SaveTmpltFile(nullptr, array, m_db->FilePath(), message));
        m_db->Array() = array;
    }

    // Loads the file into an array of its own, leaving the one in m_db untouched, so saved and
    // unsaved states can be told apart.
    std::optional<TTemplateArray> FileTemplates() const
    {
        std::optional<TTemplateArray> array;
        std::string message;
        LoadTmpltFile(nullptr, array, m_db->FilePath(), message);
        return array;
    }

    // The callback counts its calls in m_broadcasts, which lets a test check that the other
    // windows would be notified once or not at all.
    std::function<void()> Broadcast()
    {
        return [this] { ++m_broadcasts; };
    }

    static QTreeWidget* List(TfrmTmpltMaint& dlg) { return dlg.findChild<QTreeWidget*>(QStringLiteral("lvwTemplates")); }

    // Returns the text exactly as shown, including the leading space of the data fields.
    static QString Field(TfrmTmpltMaint& dlg, const char* name)
    {
        return dlg.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    // Declared first so that it is destroyed last: the folder outlasts the database and the dialog
    // that work with it.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TTemplateDatabase> m_db;
    std::unique_ptr<TfrmTxnSelect> m_txnSelect;
    // Tests may change this freely, as init builds it again each time.
    TReportTemplateSettings m_settings;
    QStringList m_messages;
    int m_broadcasts = 0;
};

// Provides the QApplication that the widgets need and that OnModal uses as the context of its
// timer.
QTEST_MAIN(TmpltMaintTest)
#include "TmpltMaintTest.moc"
