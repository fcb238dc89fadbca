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

#include "app/report/TemplateManagerDialog.h"
#include "app/report/TransactionFilterDialog.h"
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
void onModal(std::function<void(T*)> action)
{
    // Post this before the call that opens the dialog, since a modal dialog blocks its caller and
    // only its event loop can run the action. The action is captured by value because it runs
    // after this function has returned.
    QTimer::singleShot(0, qApp, [action] {
        // Null or a dialog of another type fails the cast, and the action is posted again.
        // Handlers for two dialogs that open in turn can therefore be queued together, each
        // waiting for its own type.
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(dlg);
            return;
        }
        onModal<T>(action);
    });
}

// Answers the next input box with text, or cancels it.
void answerInput(const QString& text, bool ok = true)
{
    // The typed text is set in both cases; cancelling must make the command ignore it.
    onModal<QInputDialog>([text, ok](QInputDialog* box) {
        QCOMPARE(box->objectName(), QStringLiteral("InputBox"));
        box->setTextValue(text);
        ok ? box->accept() : box->reject();
    });
}

void clickOk(QDialog* dlg)
{
    // Clicks the real button, so the dialog's own OK handling runs, which calling accept()
    // directly could bypass.
    dlg->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
}

// A missing array and an empty one both give an empty list, so a test that must tell them apart
// checks has_value() itself.
QStringList names(const std::optional<TemplateArray>& array)
{
    QStringList names;
    if (array)
        for (const TemplateRecord& r : *array)
            names << QString::fromStdString(r.TemplateName.text());
    return names;
}

TransactionTypeSet transaction(std::initializer_list<unsigned> members)
{
    TransactionTypeSet set;
    for (unsigned m : members)
        set.include(m);
    return set;
}

} // namespace

// Most tests drive the dialog directly with show(), on a database that writeTemplates fills both
// on disk and in memory. Those for doTemplateMaint and saveSettingsAsTemplate cover the whole
// procedure, including the file and the broadcast. Modal dialogs are answered by handlers queued
// beforehand, message boxes by answers queued in MessageService.
class TemplateManagerDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // Comes before the database is created, because its file path is built from the program
        // folder.
        setProgramFolder(m_home->path().toStdString());
        m_db = std::make_unique<TemplateDatabase>(templateFilePath(programFolder()));
        m_txnSelect = std::make_unique<TransactionFilterDialog>();
        m_messages.clear();
        MessageService::clearAnswers();
        // Records the text of each message in the order shown, which lets tests check both the
        // wording and the number of boxes. It captures this, so cleanup removes it.
        MessageService::setObserver(
            [this](const QString& text, MessageType, MessageButtons) { m_messages << text; });
        m_broadcasts = 0;
        ReportModel model;
        model.setWindowName("frmAuditRV1");
        // The cart filter names are the all-carts entry, Music and Spots, at indexes 0, 1 and 2.
        // Tests may change the settings freely, as they are rebuilt here each time.
        m_settings = reportTemplateSettings(model, {QString::fromLatin1(kAllCartsEntry), "Music", "Spots"},
                                             QString::fromLatin1(kAllDataEntry));
    }

    void cleanup()
    {
        MessageService::setObserver(nullptr);
        MessageService::clearAnswers();
        // The log test raises the level, which is global and would otherwise carry over into the
        // tests after it.
        setLogDetailLevel(0);
    }

    void settingsFromTheModel()
    {
        QCOMPARE(m_settings.WindowName, QStringLiteral("frmAuditRV1"));
        QVERIFY(m_settings.ViewTitles.contains(QStringLiteral("Group By Hour")));
        // The two lists run in parallel: an index found by title also picks the internal name that
        // is stored in a template.
        QCOMPARE(m_settings.ViewNames.size(), m_settings.ViewTitles.size());
        QCOMPARE(m_settings.ViewIndex, 0);
        QCOMPARE(m_settings.CartFilterIndex, 0);
        QCOMPARE(m_settings.TransactionTypes, allTransactionTypes());
    }

    void showingSelectsFirstTemplateAndShowsItsData()
    {
        writeTemplates({"Alpha", "Beta"});
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        QCOMPARE(list(dlg)->topLevelItemCount(), 2);
        QCOMPARE(dlg.selectedIndex(), 0);
        // The fields show their text with a leading space, so the expected values carry one too.
        // Channels 1 and 2 come from writeTemplates.
        QCOMPARE(field(dlg, "edtChannels"), QStringLiteral(" 1,2"));
        // Without the window's views the stored name is all there is to show.
        QCOMPARE(field(dlg, "edtDataView"), QStringLiteral(" rvHourGroup"));
        // With them, the view's title, as the user knows it.
        TemplateManagerDialog withViews(m_db.get(), m_txnSelect.get());
        withViews.setViews(m_settings.ViewNames, m_settings.ViewTitles);
        withViews.show();
        QCOMPARE(field(withViews, "edtDataView"), QStringLiteral(" Group By Hour"));
        QCOMPARE(field(dlg, "edtCartMask"), QStringLiteral(" Music"));
        auto* txn = dlg.findChild<QListWidget*>(QStringLiteral("TransactionTypeList"));
        QCOMPARE(txn->count(), 2);
        // The template holds types 1 and 4, and the list orders them by their displayed text.
        QVERIFY(txn->item(0)->text() < txn->item(1)->text());
        dlg.hide();
    }

    void newStoresViewNameAndFilterDialogState()
    {
        writeTemplates({"Alpha"});
        // Fills the filter dialog's view and cart lists, which doTemplateMaint otherwise prepares.
        // Without them the view index and the Spots filter chosen below would have nothing to
        // select.
        m_txnSelect->fillMaintFields(QString(), m_settings.ViewTitles, m_settings.CartFilterNames, 0, 0);
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.setViews(m_settings.ViewNames, m_settings.ViewTitles);
        dlg.show();
        // The filter dialog was filled from the same titles, so this index is valid there as well
        // as in ViewNames.
        const int hourGroup = m_settings.ViewTitles.indexOf(QStringLiteral("Group By Hour"));
        // newTemplate opens the input box and then the filter dialog before it returns, so both
        // answers are queued first. The filter handler keeps waiting while the input box is on
        // top.
        answerInput(QStringLiteral("Morning"));
        onModal<TransactionFilterDialog>([hourGroup](TransactionFilterDialog* filter) {
            QCOMPARE(filter->templateName(), QStringLiteral("Morning"));
            filter->findChild<QPushButton*>(QStringLiteral("btnStsUnCheckAll"))->click();
            filter->setDataViewIndex(hourGroup);
            filter->selectCartFilter(QStringLiteral("Spots"));
            // A changed name is taken as it is.
            filter->setTemplateName(QStringLiteral("Morning Drive"));
            clickOk(filter);
        });
        dlg.newTemplate();
        QVERIFY(dlg.modified());
        QCOMPARE(names(m_db->array()), QStringList({"Alpha", "Morning Drive"}));
        const TemplateRecord& added = (*m_db->array())[1];
        // The record keeps the internal view name, while the dialog's field shows the title for
        // it.
        QCOMPARE(added.DataView.text(), std::string("rvHourGroup"));
        QCOMPARE(added.CartMask.text(), std::string("Spots"));
        QCOMPARE(added.StatusTypes, StatusSet{});
        // Alpha sorts before Morning Drive, so the new template lands at index 1 and becomes the
        // selection.
        QCOMPARE(dlg.selectedIndex(), 1);
        QCOMPARE(field(dlg, "edtDataView"), QStringLiteral(" Group By Hour"));
        dlg.hide();
    }

    void nameCheckRefusesBeforeTheFilterDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Names are compared without regard to case, so ALPHA clashes with Alpha. The message
        // repeats the name as it was typed.
        QTest::newRow("taken") << "ALPHA" << "A template with the name ALPHA already exists.";
        QTest::newRow("empty") << "" << "Template name must be at least one character in length.";
        // 31 characters is one more than the limit.
        QTest::newRow("too long") << QString(31, QLatin1Char('x')) << "Template name cannot exceed 30 characters.";
    }

    void nameCheckRefusesBeforeTheFilterDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        writeTemplates({"Alpha"});
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        // New and copy must refuse the same names with the same messages, so both run through the
        // same checks.
        for (const auto command : {&TemplateManagerDialog::newTemplate, &TemplateManagerDialog::copyToNew}) {
            // The list is compared as a whole below, so the first command's message must not
            // remain for the second.
            m_messages.clear();
            MessageService::setNextAnswer(mbOK);
            // Only the input box gets a handler. The command has to return after the refusal
            // without opening the filter dialog.
            answerInput(name);
            (dlg.*command)();
            QCOMPARE(m_messages, QStringList{message});
            QVERIFY(!m_txnSelect->isVisible());
            QCOMPARE(names(m_db->array()), QStringList{"Alpha"});
            QVERIFY(!dlg.modified());
        }
        dlg.hide();
    }

    void editUsesTheTemplateAndKeepsNameWhenEmptied()
    {
        writeTemplates({"Alpha", "Beta"});
        m_txnSelect->fillMaintFields(QString(), m_settings.ViewTitles, m_settings.CartFilterNames, 0, 0);
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.setViews(m_settings.ViewNames, m_settings.ViewTitles);
        dlg.show();
        const int hourGroup = m_settings.ViewTitles.indexOf(QStringLiteral("Group By Hour"));
        onModal<TransactionFilterDialog>([hourGroup](TransactionFilterDialog* filter) {
            // The handler first checks that the dialog was loaded from Alpha, with the types, view
            // and cart mask that writeTemplates stores, and then changes it.
            QCOMPARE(filter->windowTitle(), QStringLiteral("Edit Template Information"));
            QCOMPARE(filter->transactionTypes(), transaction({1, 4}));
            QCOMPARE(filter->dataViewIndex(), hourGroup);
            QCOMPARE(filter->cartFilterText(), QStringLiteral("Music"));
            QVERIFY(filter->findChild<QLineEdit*>(QStringLiteral("edtTemplateName"))->isEnabled());
            // An emptied name does not count as a rename: the template stays Alpha, while the
            // cleared transaction types are still taken over.
            filter->setTemplateName(QString());
            filter->findChild<QPushButton*>(QStringLiteral("btnTransactionUnCheckAll"))->click();
            clickOk(filter);
        });
        dlg.editSelected();
        QVERIFY(dlg.modified());
        QCOMPARE(names(m_db->array()), QStringList({"Alpha", "Beta"}));
        QCOMPARE((*m_db->array())[0].TransactionTypes, TransactionTypeSet{});
        QCOMPARE((*m_db->array())[0].DataView.text(), std::string("rvHourGroup"));

        // A new name moves the template and the selection follows it.
        onModal<TransactionFilterDialog>([](TransactionFilterDialog* filter) {
            // Alpha is still selected and becomes Zulu. The array is kept in name order, so Beta
            // moves to index 0 and Zulu to index 1, where the selection must follow.
            filter->setTemplateName(QStringLiteral("Zulu"));
            clickOk(filter);
        });
        dlg.editSelected();
        QCOMPARE(names(m_db->array()), QStringList({"Beta", "Zulu"}));
        QCOMPARE(dlg.selectedIndex(), 1);

        // Cancel in the filter dialog changes nothing.
        const TemplateArray before = *m_db->array();
        onModal<TransactionFilterDialog>([](TransactionFilterDialog* filter) { filter->reject(); });
        dlg.editSelected();
        QCOMPARE(*m_db->array(), before);
        dlg.hide();
    }

    void copyInsertsUnderTheNewName()
    {
        writeTemplates({"Alpha", "Beta"});
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        // Copying asks for a name but does not open the filter dialog, so one handler is enough.
        answerInput(QStringLiteral("Aardvark"));
        dlg.copyToNew();
        QCOMPARE(names(m_db->array()), QStringList({"Aardvark", "Alpha", "Beta"}));
        // A separate copy of the new record. Once its name is set back to Alpha it must equal the
        // source, now at index 1, which shows that only the name differs.
        TemplateRecord copy = (*m_db->array())[0];
        copy.TemplateName.assign("Alpha");
        QCOMPARE(copy, (*m_db->array())[1]);
        QCOMPARE(dlg.selectedIndex(), 0);
        QVERIFY(dlg.modified());
        dlg.hide();
    }

    void refusalsWithoutSelectionOrDialog_data()
    {
        QTest::addColumn<bool>("withFilter");
        QTest::addColumn<bool>("withDb");
        // Index into the commands array of the test: 0 is new, 1 is edit and 2 is copy.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit, no selection") << true << true << 1 << "You must select a record to edit.";
        QTest::newRow("copy, no selection") << true << true << 2 << "You must select a template to copy.";
        QTest::newRow("new, no filter dialog") << false << true << 0 << "Unable to display new template dialog.";
        // Nothing is selected in this case either, yet the message is about the dialog, so the
        // missing filter dialog is noticed before the missing selection. The database row below
        // shows the same for a missing database.
        QTest::newRow("edit, no filter dialog") << false << true << 1 << "Unable to display template edit dialog.";
        QTest::newRow("edit, no database") << true << false << 1
                                           << "Unable to retrieve info from the templates array.";
    }

    void refusalsWithoutSelectionOrDialog()
    {
        QFETCH(bool, withFilter);
        QFETCH(bool, withDb);
        QFETCH(int, command);
        writeTemplates({"Alpha"});
        TemplateManagerDialog dlg(withDb ? m_db.get() : nullptr, withFilter ? m_txnSelect.get() : nullptr);
        dlg.show();
        // Showing the dialog selects the first template, so the selection can only be cleared
        // afterwards.
        list(dlg)->clearSelection();
        MessageService::setNextAnswer(mbOK);
        const std::function<void()> commands[] = {[&] { dlg.newTemplate(); }, [&] { dlg.editSelected(); },
                                                  [&] { dlg.copyToNew(); }};
        commands[command]();
        // value(0) gives an empty string when no message came, so the comparison fails cleanly
        // where plain indexing would assert.
        QTEST(m_messages.value(0), "message");
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!dlg.modified());
        dlg.hide();
    }

    void deleteSelectsSamePositionOrLast_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("selected");
        // The selection stays at the same position, where the next template has moved up: deleting
        // Beta at 1 selects Gamma at 1. Deleting Gamma at 2 leaves no such position, so the new
        // last one, 1, is selected.
        QTest::newRow("middle") << 1 << QStringList{"Alpha", "Gamma"} << 1;
        QTest::newRow("last") << 2 << QStringList{"Alpha", "Beta"} << 1;
        QTest::newRow("first") << 0 << QStringList{"Beta", "Gamma"} << 0;
    }

    void deleteSelectsSamePositionOrLast()
    {
        QFETCH(int, position);
        writeTemplates({"Alpha", "Beta", "Gamma"});
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        list(dlg)->setCurrentItem(list(dlg)->topLevelItem(position));
        // Answering No must leave all three templates in place before the same command is
        // confirmed with Yes.
        MessageService::setNextAnswer(mbNo);
        dlg.deleteSelected();
        QCOMPARE(m_db->array()->size(), std::size_t{3});
        MessageService::setNextAnswer(mbYes);
        dlg.deleteSelected();
        // Index 1 is the question of the second attempt; the declined one put the same question at
        // index 0.
        QCOMPARE(m_messages.value(1), QStringLiteral("Are you sure you want to delete this template ?"));
        QTEST(names(m_db->array()), "left");
        QTEST(dlg.selectedIndex(), "selected");
        QCOMPARE(list(dlg)->topLevelItemCount(), 2);
        QVERIFY(dlg.modified());
        dlg.hide();
    }

    void deletingTheOnlyTemplateFailsWithTheCoreMessage()
    {
        writeTemplates({"Alpha"});
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        // Answers are used in order: Yes confirms the deletion, OK closes the failure message that
        // follows.
        MessageService::setNextAnswer(mbYes);
        MessageService::setNextAnswer(mbOK);
        dlg.deleteSelected();
        // Repeats the refused deletion on a copy to obtain the core's own status text. The test
        // then follows any change of that wording, and the database stays as the dialog left it.
        std::optional<TemplateArray> probe = *m_db->array();
        std::string status;
        QVERIFY(!deleteTemplate(probe, 0, status));
        QCOMPARE(m_messages.value(1), QStringLiteral("Template deletion failed.\r\n") + QString::fromStdString(status));
        QCOMPARE(list(dlg)->topLevelItemCount(), 1);
        QCOMPARE(dlg.selectedIndex(), 0);
        QVERIFY(!dlg.modified());
        dlg.hide();
    }

    void reloadAsksWhenModifiedAndRestoresTheFile()
    {
        writeTemplates({"Alpha", "Beta"});
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        MessageService::setNextAnswer(mbYes);
        // Removes Alpha from memory only. The file still holds both templates, which is what the
        // confirmed reload brings back.
        dlg.deleteSelected();
        MessageService::setNextAnswer(mbNo);
        dlg.reloadFromDisk();
        QCOMPARE(m_messages.last(),
                 QStringLiteral("The template information has been changed.\r\nAre you sure you want to re-load data?"));
        QCOMPARE(names(m_db->array()), QStringList{"Beta"});
        MessageService::setNextAnswer(mbYes);
        dlg.reloadFromDisk();
        QCOMPARE(names(m_db->array()), QStringList({"Alpha", "Beta"}));
        QCOMPARE(list(dlg)->topLevelItemCount(), 2);
        QCOMPARE(dlg.selectedIndex(), 0);
        QVERIFY(!dlg.modified());
        // No answer is queued for the next reload; an unchanged message count shows that it did
        // not ask.
        const int asked = m_messages.size();
        dlg.reloadFromDisk();  // unmodified: no question
        QCOMPARE(m_messages.size(), asked);
        dlg.hide();
    }

    void cancelAfterChangeAsksAndNoKeepsOpen()
    {
        writeTemplates({"Alpha", "Beta"});
        TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
        dlg.show();
        MessageService::setNextAnswer(mbYes);
        dlg.deleteSelected();
        // Declining must leave the dialog open with its changes; the second click, answered Yes,
        // closes it as rejected.
        MessageService::setNextAnswer(mbNo);
        dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QCOMPARE(m_messages.last(),
                 QStringLiteral("Template data has changed.\r\nAre you sure you want to cancel changes ?"));
        QVERIFY(dlg.isVisible());
        MessageService::setNextAnswer(mbYes);
        dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void okAfterChangeSavesTheFile()
    {
        writeTemplates({"Alpha", "Beta"});
        // doTemplateMaint runs the dialog modally and returns only after it closes, so the whole
        // user session is queued beforehand.
        onModal<TemplateManagerDialog>([](TemplateManagerDialog* dlg) {
            MessageService::setNextAnswer(mbYes);
            dlg->deleteSelected();
            clickOk(dlg);
        });
        QVERIFY(doTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, broadcast()));
        QCOMPARE(m_broadcasts, 1);
        // Read back from disk, since the array in memory would show the deletion even if nothing
        // had been saved.
        QCOMPARE(names(fileTemplates()), QStringList{"Beta"});
        // The filter dialog was prepared from the window's settings.
        QCOMPARE(m_txnSelect->windowTitle(), QStringLiteral("Edit Template Information"));
        // The same entry that init passes last to reportTemplateSettings. The session only
        // deletes, so the filter dialog still holds what doTemplateMaint put there.
        QCOMPARE(m_txnSelect->templateName(), QString::fromLatin1(kAllDataEntry));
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
        writeTemplates({"Alpha", "Beta", "Gamma"});
        // Drops Gamma from memory while the file keeps it. Finding all three names at the end
        // proves that the templates were read from the file and not merely left alone.
        m_db->array()->pop_back();  // an unsaved change made before maintenance
        onModal<TemplateManagerDialog>([deleteFirst](TemplateManagerDialog* dlg) {
            if (deleteFirst) {
                MessageService::setNextAnswer(mbYes);
                dlg->deleteSelected();
                // Answers the question that reject() asks because the deletion left the dialog
                // modified.
                MessageService::setNextAnswer(mbYes);
                dlg->reject();
            } else {
                clickOk(dlg);
            }
        });
        QVERIFY(doTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, broadcast()));
        QCOMPARE(names(m_db->array()), QStringList({"Alpha", "Beta", "Gamma"}));
        // Listeners are told once here too, although nothing was saved: the array was replaced by
        // the file's contents.
        QCOMPARE(m_broadcasts, 1);
    }

    void cancelWithoutTemplateFileKeepsTheEarlierDatabase()
    {
        onModal<TemplateManagerDialog>([](TemplateManagerDialog* dlg) {
            // Queued from inside the maintenance dialog's handler, because newTemplate opens two
            // more modal dialogs on top of it and returns only when both are closed.
            answerInput(QStringLiteral("Fresh"));
            onModal<TransactionFilterDialog>([](TransactionFilterDialog* filter) { clickOk(filter); });
            dlg->newTemplate();
            MessageService::setNextAnswer(mbYes);
            dlg->reject();
        });
        // writeTemplates is not called, so there is no file to go back to. The procedure then
        // reports false and drops the new template.
        QVERIFY(!doTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, broadcast()));
        // Checks for no array at all, as before maintenance; an empty array would be a different
        // state.
        QVERIFY(!m_db->array().has_value());
        // A missing file is not reported to the user as a failed load.
        QVERIFY(m_messages.filter(QStringLiteral("Load of template data failed.")).isEmpty());
        QVERIFY(!QFile::exists(QString::fromStdString(m_db->filePath())));
    }

    void saveSettingsAsTemplateInsertsAndSaves()
    {
        writeTemplates({"Alpha"});
        m_settings.ViewIndex = m_settings.ViewTitles.indexOf(QStringLiteral("Group By Hour"));
        // Only channel 2, unlike the 1 and 2 of the templates from writeTemplates, so the saved
        // value must have come from the settings.
        m_settings.Channels = ChannelSet{}.include(2);
        QString name;
        answerInput(QStringLiteral("Evening"));
        QVERIFY(saveSettingsAsTemplate(nullptr, *m_db, m_settings, broadcast(), &name));
        QCOMPARE(name, QStringLiteral("Evening"));
        QCOMPARE(m_broadcasts, 1);
        const std::optional<TemplateArray> saved = fileTemplates();
        QCOMPARE(names(saved), QStringList({"Alpha", "Evening"}));
        const TemplateRecord& evening = (*saved)[1];
        // CartFilterIndex was left at 0, so the first filter name, the all-carts entry, is stored
        // as the mask.
        QCOMPARE(evening.CartMask.text(), std::string(kAllCartsEntry));
        QCOMPARE(evening.DataView.text(), std::string("rvHourGroup"));
        QCOMPARE(evening.Channels, ChannelSet{}.include(2));
    }

    void saveSettingsStopsOnCancelOrRefusal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancel") << "Evening" << false;
        // Differs from Alpha only in case, which is enough for a refusal here as well.
        QTest::newRow("taken") << "alpha" << true;
    }

    void saveSettingsStopsOnCancelOrRefusal()
    {
        QFETCH(QString, name);
        QFETCH(bool, accept);
        writeTemplates({"Alpha"});
        // A refusal shows one message that needs an answer. Cancelling the input box is silent, so
        // no answer is queued that could be left over.
        if (accept)
            MessageService::setNextAnswer(mbOK);
        answerInput(name, accept);
        QVERIFY(!saveSettingsAsTemplate(nullptr, *m_db, m_settings, broadcast()));
        QCOMPARE(names(m_db->array()), QStringList{"Alpha"});
        QCOMPARE(m_broadcasts, 0);
        QCOMPARE(m_messages.size(), accept ? 1 : 0);
    }

    void logLinesNeedDebugLevel()
    {
        const QString logFile = m_home->filePath(QStringLiteral("Tallyvox_EventLog.txt"));
        QVERIFY(startEventLog(logFile.toStdString(), 1000, false));
        writeTemplates({"Alpha", "Beta"});
        // Both copies succeed, Copy0 at level 0 and Copy3 at level 3, but only the second may be
        // logged. That is why the copy line is counted and expected exactly once.
        for (int level : {0, 3}) {
            setLogDetailLevel(level);
            TemplateManagerDialog dlg(m_db.get(), m_txnSelect.get());
            dlg.show();
            answerInput(QStringLiteral("Copy%1").arg(level));
            dlg.copyToNew();
            dlg.hide();
        }
        // The level is still 3 from the last pass of the loop, so the maintenance run below is
        // logged as well.
        onModal<TemplateManagerDialog>([](TemplateManagerDialog* dlg) { clickOk(dlg); });
        doTemplateMaint(nullptr, *m_db, m_txnSelect.get(), m_settings, broadcast());
        // Logging is stopped before the file is opened for reading.
        stopEventLog();
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromLatin1(file.readAll());
        QCOMPARE(log.count(QStringLiteral("[TpltCRec] Template record copied. Status: Template record insertion successful.")),
                 1);
        // The window name reaches the log through m_settings, which is passed to doTemplateMaint.
        QVERIFY(log.contains(QStringLiteral("[Tallyvox] frmAuditRV1: ")));
        QVERIFY(log.contains(QStringLiteral(" [pDoTemplateMaint]")));
    }

private:
    // Leaves the file and the shared database with the same templates. Apart from the name the
    // records are identical: transaction types 1 and 4, all statuses, channels 1 and 2, view
    // rvHourGroup and cart mask Music. A failing QVERIFY records the failure but returns only from
    // this helper, not from the test that called it.
    void writeTemplates(const std::vector<std::string>& names)
    {
        std::optional<TemplateArray> array;
        std::string message;
        for (const std::string& name : names)
            QVERIFY(insertTemplate(array,
                                makeTemplateRecord(name, transaction({1, 4}), allStatusTypes(), ChannelSet{}.include(1).include(2),
                                                   "rvHourGroup", "Music"),
                                message));
        QVERIFY(saveTemplateFile(nullptr, array, m_db->filePath(), message));
        // array() gives access to the database's own array, so this assignment replaces it for the
        // dialogs that use m_db.
        m_db->array() = array;
    }

    // Loads into a local array and leaves m_db alone, so a test can compare what is on disk with
    // what is in memory.
    std::optional<TemplateArray> fileTemplates() const
    {
        std::optional<TemplateArray> array;
        std::string message;
        loadTemplateFile(nullptr, array, m_db->filePath(), message);
        return array;
    }

    // Stands for the notice sent to other windows. It only counts calls, and captures this, so it
    // must not outlive the test object.
    std::function<void()> broadcast()
    {
        return [this] { ++m_broadcasts; };
    }

    static QTreeWidget* list(TemplateManagerDialog& dlg) { return dlg.findChild<QTreeWidget*>(QStringLiteral("lvwTemplates")); }

    // Returns the text as displayed, including its leading space.
    static QString field(TemplateManagerDialog& dlg, const char* name)
    {
        return dlg.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    // Declared first and so destroyed last, after the database and the dialog that were created
    // for this folder.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TemplateDatabase> m_db;
    // A widget, so it must go before the QApplication. QTEST_MAIN creates the application first
    // and the test object after it, which gives that order.
    std::unique_ptr<TransactionFilterDialog> m_txnSelect;
    ReportTemplateSettings m_settings;
    // Message texts since init, oldest first. Questions are recorded as well as refusals, which
    // matters when a test picks one by index.
    QStringList m_messages;
    int m_broadcasts = 0;
};

// Creates the application object that the widgets need and then runs the private slots, apart from
// init, cleanup and the _data functions, as tests.
QTEST_MAIN(TemplateManagerDialogTest)
#include "TemplateManagerDialogTest.moc"
