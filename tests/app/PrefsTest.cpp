// The preferences dialog: opening and closing, the station checks and the
// default station, the password lock, import with replace, deleting every
// station, the save of the dialog's keys, and the main window's Preferences
// command around it.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/settings/EditCartMask.h"
#include "app/settings/Prefs.h"
#include "app/settings/PrefsCategoriesPage.h"
#include "app/settings/PrefsStationsPage.h"
#include "app/settings/PropertyGrid.h"
#include "app/settings/PwdDlg.h"
#include "app/settings/PwdOnlyDlg.h"
#include "app/settings/CartMaskPanel.h"
#include "app/shell/MDIMain.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/CCCAudit.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Password.h"
#include "core/settings/Stations.h"

using namespace tvx;
using namespace tvx::app;

namespace {

const QString kGuidA = "{AAAAAAAA-0000-0000-0000-000000000001}";
const QString kGuidB = "{BBBBBBBB-0000-0000-0000-000000000002}";
// What the page and the settings file hold as the default station's GUID when none is assigned.
const QString kNull = "{00000000-0000-0000-0000-000000000000}";
// Handed to the dialog as the host zone, so the local zone the tests expect, Eastern Standard
// Time, does not depend on the machine running them.
const char* const kHostZone = "America/New_York";

// Runs action on the modal dialog of type T as soon as it is showing.
template <typename T>
void OnModal(std::function<void(T*)> action)
{
    // A modal dialog holds up the code that opened it, so OnModal has to be called before that
    // code. The zero timer fires in the dialog's own event loop. While no modal dialog of type T
    // is active, the call schedules itself again; if none appears, it goes on polling for as long
    // as events are processed and the action does not run.
    QTimer::singleShot(0, qApp, [action] {
        // With a modal dialog of another type on top the cast gives null, and the wait goes on.
        // That lets one poll sit out a password dialog that comes before the dialog it is for.
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(dlg);
            return;
        }
        OnModal<T>(action);
    });
}

QString StationsText(const QString& logPath)
{
    QString text = "[Stations]\nCount=2\n";
    const auto station = [&](int i, const QString& guid, const QString& name, const QString& id, const QString& no) {
        // Pads the number to two digits, so i = 1 gives "01" and the keys read StnGUID_01,
        // StnName_01 and so on.
        const QString n = QString("%1").arg(i, 2, 10, QChar('0'));
        text += "StnGUID_" + n + "=" + guid + "\nStnName_" + n + "=" + name + "\nStnID_" + n + "=" + id +
                "\nStnNo_" + n + "=" + no + "\nLogPath_" + n + "=" + logPath + "\nUseInv_" + n + "=False\nInvFile_" + n +
                "=\nTimeZoneName_" + n + "=Eastern Standard Time\nTimeZoneText_" + n +
                "=(UTC-05:00) Eastern Time (US & Canada)\nObserveDST_" + n + "=True\n";
    };
    // Given in name order, so a sort by name leaves KAAA Rock at row 0 and KBBB Jazz at row 1, the
    // rows the tests count on.
    station(0, kGuidA, "KAAA Rock", "KAAA-FM", "7");
    station(1, kGuidB, "KBBB Jazz", "KBBB-AM", "12");
    return text;
}

} // namespace

// Tests the preferences dialog in two ways. open() loads the two lists and shows the dialog over
// them without a modal loop, so a test can drive the widgets line by line. startMain() builds the
// main window, whose command runs the dialog modally, so the steps inside it are handed to OnModal
// beforehand. In both cases answers for message boxes are queued in TMessageService before the
// step that needs them, an observer collects the texts in m_boxes, and cleanup fails the test if
// an answer was left over. The settings file lies in a temporary folder made anew for the next
// test or data row.
class PrefsTest final : public QObject {
    Q_OBJECT

private:
    // Folder used as the program folder. QTemporaryDir deletes it with its contents when init puts
    // a new one in its place.
    std::unique_ptr<QTemporaryDir> m_home;
    // Texts of the message boxes in the order they came up, added by the observer that init sets.
    QStringList m_boxes;
    // The dialog from open() works on these two sets directly: a posted station shows up here
    // before anything is saved. They have to outlive that dialog, which the tests keep as a local.
    TGeneralDataSet m_stations;
    TGeneralDataSet m_categories;

    QString home() const { return m_home->path(); }
    QString logs() const { return home() + "/logs"; }
    static QString settingsFile() { return QString::fromStdString(SettingsPath()); }

    // A QVERIFY in a helper records the failure and returns from the helper alone; the test that
    // called it goes on.
    static void writeFile(const QString& name, const QString& text)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // A file that cannot be opened reads as empty and does not fail the test.
    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Two stations (KAAA Rock the default), two categories.
    void writeFixture(const QString& extraGeneral = {})
    {
        // extraGeneral lands between the [General] keys and the [Stations] header, so its lines
        // belong to [General] and have to end with a line break. Category keys are numbered
        // without padding, Name0 and Name1, unlike the two-digit station keys.
        writeFile(settingsFile(), "[General]\nDefaultStation=KAAA Rock\nDefaultStationGUID=" + kGuidA + "\n" +
                                      extraGeneral + StationsText(logs()) +
                                      "[Cart Masks]\nCount=2\nName0=Music\nColor0=clNavy\nBkColor0=clBtnFace\n"
                                      "Masks0=1###\nName1=Spots\nColor1=clNavy\nBkColor1=clBtnFace\nMasks1=2###,3###\n");
    }

    // The lists as the main window holds them, and the dialog over them.
    std::unique_ptr<TfrmPrefs_v2> open(const std::string& hostZone = kHostZone)
    {
        // The lists are read from the settings file at this point, so a test must finish writing
        // the file before it calls open(). Without a fixture the station list is empty.
        pLoadStationsInfo(m_stations, SettingsPath(), kStationsSection, false);
        pLoadCategoryInfo(m_categories, SettingsPath(), kCartMasksSection, false);
        // Puts the categories in name order for the dialog, so Music is row 0 and Spots is row 1.
        m_categories.Sort(ccName, TGeneralSortRule::CharCodeNoCase);
        // The dialog has no parent, which leaves the returned pointer as its one owner.
        auto dialog = std::make_unique<TfrmPrefs_v2>(m_stations, m_categories, nullptr, hostZone);
        // Shown and not run modally, so control comes back to the test.
        dialog->show();
        return dialog;
    }

    // findChild matches the widget's class as well as its object name: btnApply is found here as a
    // QToolButton, while btnSetDefaultStation has to be looked up as a QPushButton.
    static QToolButton* button(QWidget& root, const char* name) { return root.findChild<QToolButton*>(name); }
    static QLineEdit* edit(QWidget& root, const char* name) { return root.findChild<QLineEdit*>(name); }
    static QString label(QWidget& root, const char* name) { return root.findChild<QLabel*>(name)->text(); }

    std::unique_ptr<TfrmMDIMain> startMain()
    {
        auto window = std::make_unique<TfrmMDIMain>(std::make_unique<TvxCCCAudit>(), QStringList{"tallyvox"});
        // Connects the preferences dialog to the window. It has to come before a test triggers
        // mnuPreferences.
        pRegisterPreferencesDialog(*window);
        window->show();
        // Start-up finishes in the event loop, which qWaitFor keeps running. On a time-out the
        // test gets a warning and the window as it stands; QVERIFY does not fit here, since it
        // returns without a value from a function that must return one.
        if (!QTest::qWaitFor([&] { return window->StartupComplete(); }))
            qWarning("start-up did not finish");
        return window;
    }

    // Just schedules the typing. It has to be called before the step that opens the password
    // dialog, because that step does not return until the dialog has closed.
    static void answerPassword(const QString& typed)
    {
        OnModal<TfrmPwdDX>([typed](TfrmPwdDX* dialog) {
            dialog->findChild<QLineEdit*>("edtPassword")->setText(typed);
            dialog->findChild<QPushButton*>("btnOK")->click();
        });
    }

    // Scheduled ahead like answerPassword. With ok false both fields are still filled but Cancel
    // is clicked, which is how the tests cancel the question for a new password.
    static void setPassword(const QString& first, const QString& second, bool ok = true)
    {
        OnModal<TfrmPwdOnly>([first, second, ok](TfrmPwdOnly* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Enter/Confirm Password"));
            dialog->findChild<QLineEdit*>("edtPassword")->setText(first);
            dialog->findChild<QLineEdit*>("edtConfirm")->setText(second);
            dialog->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel")->click();
        });
    }

private slots:
    // Runs before a test function and, for a data-driven one, before its rows one by one. A single
    // object runs the whole class, so lists and boxes left by the previous test have to be emptied
    // here.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // Makes the temporary folder the program folder; the event log test later finds
        // Tallyvox_EventLog.txt in it.
        SetProgramFolder(home().toStdString());
        QVERIFY(QDir().mkpath(logs()));
        m_stations.Clear();
        m_categories.Clear();
        m_boxes.clear();
        TMessageService::clearAnswers();
        TFileDialogs::clearFileNames();
        // The observer uses this object and keeps just the text of a box, not its type or buttons.
        // cleanup takes it away again.
        TMessageService::setObserver([this](const QString& text, TMsgDlgType, TMsgDlgButtons) { m_boxes << text; });
    }

    void cleanup()
    {
        // An answer still in the queue means that a box the test prepared for did not come up, so
        // the test fails here even if its own checks passed. The macro returns at once on failure;
        // init clears the answers and sets the observer again for the next test.
        QVERIFY2(!TMessageService::hasQueuedAnswer(), "a queued answer was not used");
        TMessageService::setObserver({});
        TMessageService::clearAnswers();
        SetProgramFolder({});
    }

    // Opening and closing must leave no trace. The file is read before start-up, after start-up
    // and after the dialog has closed, so a write can be told to come from the window or from the
    // dialog.
    void openingShowsTheFirstStationAndWritesNothingOnClose()
    {
        writeFixture();
        const QByteArray before = readFile(settingsFile());
        auto window = startMain();
        const QByteArray atStart = readFile(settingsFile());
        // Shows that the lambda ran. Its checks count for nothing if the dialog does not open, and
        // the test could then pass without them.
        bool seen = false;
        OnModal<TfrmPrefs_v2>([&seen](TfrmPrefs_v2* dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QString("Tallyvox Preferences"));
            QCOMPARE(dialog->Pages()->currentIndex(), int(TfrmPrefs_v2::pgStations));
            QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 2"));
            QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: KAAA Rock"));
            QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KAAA Rock"));
            QCOMPARE(dialog->findChild<QComboBox*>("cbxSelectStation")->currentText(), QString("KAAA Rock"));
            QVERIFY(!button(*dialog, "btnApply")->isEnabled());
            QVERIFY(dialog->findChild<QPushButton*>("btnSetDefaultStation")->isEnabled());
            QCOMPARE(dialog->CategoriesPage()->CurrentListRow(), 0);
            button(*dialog, "btnClose")->click();
        });
        // The command runs the dialog modally, so trigger() comes back after btnClose was clicked,
        // with the lambda run in between.
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QVERIFY(seen);
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(readFile(settingsFile()), atStart);
        QCOMPARE(atStart, before);
        QCOMPARE(window->Stations().Count(), 2);
    }

    // Changes the default station and renames it, then looks at the main window after the dialog
    // has closed: GUID, name and list row must all be the new ones.
    void appliedChangesReachTheMainWindow()
    {
        writeFixture();
        auto window = startMain();
        OnModal<TfrmPrefs_v2>([](TfrmPrefs_v2* dialog) {
            auto* page = dialog->StationsPage();
            page->Next(); // KBBB Jazz
            page->SetDefaultStationFromShown();
            QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: KBBB Jazz"));
            edit(*dialog, "edtStnName")->setText("KBBB Smooth Jazz");
            QVERIFY(button(*dialog, "btnApply")->isEnabled());
            // The rename of the default station reaches the label once stored.
            QVERIFY(page->Post());
            QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: KBBB Smooth Jazz"));
            button(*dialog, "btnApply")->click();
            // Once everything is stored there is nothing left to apply, so the button goes off
            // again and closing asks no question.
            QVERIFY(!button(*dialog, "btnApply")->isEnabled());
            button(*dialog, "btnClose")->click();
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(window->DefaultStationGUID(), kGuidB);
        QCOMPARE(window->DefaultStationName(), QString("KBBB Smooth Jazz"));
        // Still row 1 after the rename, since KBBB Smooth Jazz sorts after KAAA Rock.
        QCOMPARE(QString::fromStdString(window->Stations().Row(1).Text(scName)), QString("KBBB Smooth Jazz"));
    }

    // Post puts KZZZ-FM into the station list, but No on closing keeps it out of the file. The
    // main window must then hold the file's KAAA-FM again and not the posted value.
    void unsavedEditsAreDroppedByTheReload()
    {
        writeFixture();
        auto window = startMain();
        const QByteArray atStart = readFile(settingsFile());
        OnModal<TfrmPrefs_v2>([](TfrmPrefs_v2* dialog) {
            edit(*dialog, "edtStnID")->setText("KZZZ-FM");
            QVERIFY(dialog->StationsPage()->Post());
            TMessageService::setNextAnswer(mbNo); // "Your preferences have changed..."
            button(*dialog, "btnClose")->click();
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(m_boxes, QStringList{"Your preferences have changed. Do you wish to save them?"});
        QCOMPARE(readFile(settingsFile()), atStart);
        QCOMPARE(QString::fromStdString(window->Stations().Row(0).Text(scID)), QString("KAAA-FM"));
    }

    // The deletion is logged when it happens, not when it is saved: the user declines the save,
    // the station comes back, and the log line stays.
    void deletingTheDefaultStationIsLogged()
    {
        writeFixture();
        auto window = startMain();
        OnModal<TfrmPrefs_v2>([](TfrmPrefs_v2* dialog) {
            TMessageService::setNextAnswer(mbYes); // delete the default station
            dialog->StationsPage()->Delete();
            TMessageService::setNextAnswer(mbNo); // do not save
            button(*dialog, "btnClose")->click();
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(window->Stations().Count(), 2); // reloaded: nothing was saved
        // The log is read after the window is gone, so lines written while it closes are included.
        window.reset();
        QStringList lines;
        // Drops the first 24 characters of the line, which come before the [Tallyvox] tag, so the
        // rest can be compared as fixed text. A line shorter than that becomes empty, and
        // trimmed() removes a carriage return at the end.
        for (const QString& line : QString::fromUtf8(readFile(home() + "/Tallyvox_EventLog.txt")).split('\n'))
            lines << line.mid(24).trimmed();
        QVERIFY2(lines.contains("[Tallyvox] Preferences: Default Station \"KAAA Rock\" deleted, Default Station "
                                "properties cleared."),
                 qPrintable(lines.join('\n')));
        // The line for an update belongs to a save, and nothing was saved here.
        QVERIFY(!lines.contains("[Tallyvox] Preferences updated."));
    }

    // The text sits in an open cell editor, with neither Enter nor PostEdit after it, so Apply
    // itself has to post the cell before it writes the list.
    void aCategoryNameBeingTypedIsSavedByApply()
    {
        writeFixture();
        auto dialog = open();
        auto* grid = dialog->CategoriesPage()->Grid();
        const QModelIndex name = grid->model()->index(0, ccName);
        grid->setCurrentIndex(name);
        // Opens the cell editor, which becomes a child of the grid and can then be found by name.
        grid->edit(name);
        grid->findChild<QLineEdit*>("edtCategoryName")->setText("Muzak");
        QVERIFY(dialog->Apply());
        // Read into a set of its own, so the check is on the file and not on the list the dialog
        // works with.
        TGeneralDataSet read;
        pLoadCategoryInfo(read, SettingsPath(), kCartMasksSection, false);
        QCOMPARE(QString::fromStdString(read.Row(0).Text(ccName)), QString("Muzak"));
    }

    void closeWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes saves and closes") << int(mbYes) << true << true;
        QTest::newRow("no closes") << int(mbNo) << true << false;
        QTest::newRow("cancel stays") << int(mbCancel) << false << false;
    }

    // One ticked box is enough to make closing ask. Yes saves and closes, No closes with the file
    // as it was, and Cancel keeps the dialog open and unsaved.
    void closeWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        writeFixture();
        auto dialog = open();
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        TMessageService::setNextAnswer(TMsgDlgBtn(answer));
        button(*dialog, "btnClose")->click();
        QCOMPARE(m_boxes, QStringList{"Your preferences have changed. Do you wish to save them?"});
        QCOMPARE(dialog->isVisible(), !closed);
        QCOMPARE(dialog->Saved(), saved);
        // The fixture has no such key and the fallback is false, so a key that was not written
        // reads as not saved.
        QCOMPARE(TvxIniFile(SettingsPath()).ReadBool("OpenDlg", "EnableDoubleClick", false), saved);
    }

    // The rows before the path rows leave later fields blank as well, so a check that ran too
    // early would show the wrong message. "call letters" also blanks the number and expects the
    // call letters message alone.
    void stationChecksRunInOrder_data()
    {
        QTest::addColumn<QStringList>("blank"); // editors emptied
        QTest::addColumn<QString>("logPath");
        QTest::addColumn<int>("answer");        // to the invalid log path question; 0: none asked
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("row");
        QTest::newRow("name first") << QStringList{"edtStnName", "edtStnID", "edtStnNo"} << "" << 0
                                    << "Stations: You must enter a Station Name value." << "rowStnName";
        QTest::newRow("call letters") << QStringList{"edtStnID", "edtStnNo"} << "" << 0
                                      << "Stations: You must enter Call Letters." << "rowStnID";
        QTest::newRow("station number") << QStringList{"edtStnNo", "edtLogPath"} << "" << 0
                                        << "Stations: You must enter a Station Number." << "rowStnNo";
        QTest::newRow("log path") << QStringList{"edtLogPath"} << "" << 0 << "Stations: You must enter a Log Path."
                                  << "rowLogPath";
        QTest::newRow("invalid log path, no") << QStringList{} << "/no/such/folder" << int(mbNo)
                                              << "Stations: The Log Path is invalid.\r\nOK to Continue?" << "rowLogPath";
        QTest::newRow("invalid log path, cancel") << QStringList{} << "/no/such/folder" << int(mbCancel)
                                                  << "Stations: The Log Path is invalid.\r\nOK to Continue?" << "rowLogPath";
    }

    // A refused Apply has to bring the user to the fault without losing input: the page changes
    // from Miscellaneous to Stations, the failing row becomes current and the edit stays open,
    // while list and file keep their old contents.
    void stationChecksRunInOrder()
    {
        QFETCH(QStringList, blank);
        QFETCH(QString, logPath);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, row);
        writeFixture();
        auto dialog = open();
        // Taken after open(), so the last comparison is about Apply alone.
        const QByteArray before = readFile(settingsFile());
        for (const QString& name : blank)
            edit(*dialog, name.toLatin1())->clear();
        if (!logPath.isEmpty())
            edit(*dialog, "edtLogPath")->setText(logPath);
        // Text changed from code has to open the edit just as typing does; the later check that
        // the edit survived rests on this.
        QVERIFY(dialog->StationsPage()->Editing());
        // A 0 stands for a plain message, which takes OK. The path rows raise a question, and the
        // row says which button answers it.
        if (answer)
            TMessageService::setNextAnswer(TMsgDlgBtn(answer));
        else
            TMessageService::setNextAnswer(mbOK);
        // Apply runs the station checks first, from any page.
        dialog->Pages()->setCurrentIndex(TfrmPrefs_v2::pgMiscellaneous);
        button(*dialog, "btnApply")->click();
        QCOMPARE(m_boxes, QStringList{message});
        QCOMPARE(dialog->Pages()->currentIndex(), int(TfrmPrefs_v2::pgStations));
        QCOMPARE(dialog->StationsPage()->Grid()->CurrentRowName(), row);
        QVERIFY(dialog->StationsPage()->Editing());
        // The emptied or changed editors must not have reached the list; in the "call letters" row
        // the editor is blank while this still reads KAAA-FM.
        QCOMPARE(QString::fromStdString(m_stations.Row(0).Text(scID)), QString("KAAA-FM"));
        QCOMPARE(readFile(settingsFile()), before);
    }

    // Goes from name to call letters with Return, on to the number with Tab, and back with
    // Shift+Tab. None of the moves may open an edit.
    void enterAndTabMoveToTheNextRow()
    {
        writeFixture();
        auto dialog = open();
        // Focus changes count for the active window, so the dialog is activated before the first
        // row is focused.
        QApplication::setActiveWindow(dialog.get());
        auto* grid = dialog->StationsPage()->Grid();
        grid->FocusRow("rowStnName");
        QCOMPARE(grid->CurrentRowName(), QString("rowStnName"));
        QTest::keyClick(edit(*dialog, "edtStnName"), Qt::Key_Return);
        QCOMPARE(grid->CurrentRowName(), QString("rowStnID"));
        QTest::keyClick(edit(*dialog, "edtStnID"), Qt::Key_Tab);
        QCOMPARE(grid->CurrentRowName(), QString("rowStnNo"));
        // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier set.
        QTest::keyClick(edit(*dialog, "edtStnNo"), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->CurrentRowName(), QString("rowStnID"));
        // The hidden inventory rows and the read-only zone name are passed over.
        grid->FocusRow("rowLogPath");
        QTest::keyClick(edit(*dialog, "edtLogPath"), Qt::Key_Return);
        QCOMPARE(grid->CurrentRowName(), QString("rowTimeZoneName"));
        QVERIFY(!dialog->StationsPage()->Editing());
    }

    // The folder comes from the queue in TFileDialogs, so no file dialog has to be operated. A
    // chosen folder counts as an edit, as if the path had been typed.
    void logPathButtonBrowsesForAFolder()
    {
        writeFixture();
        auto dialog = open();
        const QString other = home() + "/other";
        QVERIFY(QDir().mkpath(other));
        TFileDialogs::setNextFileName(other);
        button(*dialog, "btnLogPath")->click();
        // The page shows the path with native separators, so the forward slashes in other are
        // converted before comparing.
        QCOMPARE(edit(*dialog, "edtLogPath")->text(), QDir::toNativeSeparators(other));
        QVERIFY(dialog->StationsPage()->Editing());
        TFileDialogs::setNextFileName(QString()); // cancelled: the path stays
        button(*dialog, "btnLogPath")->click();
        QCOMPARE(edit(*dialog, "edtLogPath")->text(), QDir::toNativeSeparators(other));
    }

    // The drop-down is already on index 1 when the check fails, so the page has to set it back to
    // 0; otherwise it would name KBBB Jazz above the editors of KAAA Rock.
    void leavingAStationThatFailsItsChecksStaysOnIt()
    {
        writeFixture();
        auto dialog = open();
        auto* select = dialog->findChild<QComboBox*>("cbxSelectStation");
        edit(*dialog, "edtStnID")->clear();
        TMessageService::setNextAnswer(mbOK);
        select->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, the signal Qt sends for a choice by the user,
        // so it is emitted by hand.
        emit select->activated(1);
        QCOMPARE(m_boxes, QStringList{"Stations: You must enter Call Letters."});
        QCOMPARE(select->currentIndex(), 0);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KAAA Rock"));
        QVERIFY(dialog->StationsPage()->Editing());
        // Cancel drops the edit; the list then moves freely.
        dialog->StationsPage()->Cancel();
        QCOMPARE(edit(*dialog, "edtStnID")->text(), QString("KAAA-FM"));
        select->setCurrentIndex(1);
        emit select->activated(1);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KBBB Jazz"));
        QVERIFY(!dialog->StationsPage()->Modified());
    }

    // The missing folder draws a question and not a refusal: after Yes, Post succeeds and the path
    // is stored unchanged.
    void invalidLogPathStoredAfterYes()
    {
        writeFixture();
        auto dialog = open();
        edit(*dialog, "edtLogPath")->setText("/no/such/folder");
        TMessageService::setNextAnswer(mbYes);
        QVERIFY(dialog->StationsPage()->Post());
        QCOMPARE(m_boxes, QStringList{"Stations: The Log Path is invalid.\r\nOK to Continue?"});
        QCOMPARE(QString::fromStdString(m_stations.Row(0).Text(scLogPath)), QString("/no/such/folder"));
        // Post has changed the list, so the page reports a change although Apply has not run.
        QVERIFY(dialog->StationsPage()->Modified());
    }

    // Follows a new station from Insert to Post: placeholder name, zone and GUID are there before
    // the user types, and the count label and the list show it after Post.
    void newStationStartsWithTheLocalZone()
    {
        writeFixture();
        auto dialog = open();
        auto* page = dialog->StationsPage();
        page->Insert();
        QCOMPARE(page->EditState(), TPrefsStationsPage::TEditState::Insert);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("< Enter New Station Name >"));
        QCOMPARE(page->Grid()->CurrentRowName(), QString("rowStnName"));
        QCOMPARE(edit(*dialog, "edtTimeZoneName")->text(), QString("Eastern Standard Time"));
        // The drop-down has to agree with the zone name: both come from the host zone given to
        // open().
        QCOMPARE(dialog->findChild<QComboBox*>("cbxTimeZone")->currentIndex(), dialog->LocalTimeZone());
        QVERIFY(!edit(*dialog, "edtStnGUID")->text().isEmpty());
        edit(*dialog, "edtStnName")->setText("KCCC News");
        edit(*dialog, "edtStnID")->setText("KCCC");
        edit(*dialog, "edtStnNo")->setText("c3");
        QCOMPARE(edit(*dialog, "edtStnNo")->text(), QString("c3")); // typed keys are upper-cased; see below
        QTest::keyClicks(edit(*dialog, "edtStnNo"), "x", Qt::NoModifier);
        // Removes what the lines above left, so the field holds the next two keys alone. They are
        // typed as c3 and must read C3.
        edit(*dialog, "edtStnNo")->clear();
        QTest::keyClicks(edit(*dialog, "edtStnNo"), "c3");
        QCOMPARE(edit(*dialog, "edtStnNo")->text(), QString("C3"));
        // Uses the logs folder made in init. A path that does not exist would raise a question for
        // which no answer is queued.
        edit(*dialog, "edtLogPath")->setText(logs());
        QVERIFY(page->Post());
        QCOMPARE(m_stations.Count(), 3);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 3"));
        // Sorted by name, and the editor stays on the new station.
        QCOMPARE(QString::fromStdString(m_stations.Row(2).Text(scName)), QString("KCCC News"));
        // The sort puts KCCC News behind KAAA Rock and KBBB Jazz, at index 2, and the page has to
        // follow it there.
        QCOMPARE(page->CurrentIndex(), 2);
        QCOMPARE(QString::fromStdString(m_stations.Row(2).Text(scNo)), QString("C3"));
    }

    // A station whose zone fields are empty in the file shows no selection, index -1, and cannot
    // be posted until a zone is chosen.
    void aStationWithoutZoneFailsTheZoneCheck()
    {
        writeFixture();
        {
            // Blanks the zone of station 01, KBBB Jazz. The ini object is gone at the end of the
            // block, before open() reads the file.
            TvxIniFile ini(SettingsPath());
            ini.WriteString("Stations", "TimeZoneName_01", "");
            ini.WriteString("Stations", "TimeZoneText_01", "");
        }
        auto dialog = open();
        auto* page = dialog->StationsPage();
        page->Last();
        auto* zones = dialog->findChild<QComboBox*>("cbxTimeZone");
        QCOMPARE(zones->currentIndex(), -1);
        // Opens an edit on a field other than the zone, so the zone check is what stops Post.
        edit(*dialog, "edtStnID")->setText("KBBB");
        TMessageService::setNextAnswer(mbOK);
        QVERIFY(!page->Post());
        QCOMPARE(m_boxes, QStringList{"Stations: You must select a Time Zone."});
        QCOMPARE(page->Grid()->CurrentRowName(), QString("rowTimeZone"));
        // The "..." button picks the machine's zone, and the station goes through.
        button(*dialog, "btnLocalTimeZone")->click();
        QCOMPARE(zones->currentIndex(), dialog->LocalTimeZone());
        QCOMPARE(edit(*dialog, "edtTimeZoneName")->text(), QString("Eastern Standard Time"));
        QVERIFY(page->Post());
        QCOMPARE(QString::fromStdString(m_stations.Row(1).Text(scTimeZoneName)), QString("Eastern Standard Time"));
        // Two zone fields are stored: the zone name, and the caption as the drop-down shows it.
        QCOMPARE(QString::fromStdString(m_stations.Row(1).Text(scTimeZoneText)), zones->currentText());
    }

    void deletingTheDefaultStationThenApplyAsksToAssignOne_data()
    {
        QTest::addColumn<int>("assign");
        QTest::newRow("yes: pick one") << int(mbYes);
        QTest::newRow("no: save without") << int(mbNo);
    }

    // Covers both ways on from a cleared default. With Yes, Apply fails, moves to the Stations
    // page and leaves the file with 2 stations. With No, the single remaining station is saved
    // together with the null GUID and an empty name.
    void deletingTheDefaultStationThenApplyAsksToAssignOne()
    {
        QFETCH(int, assign);
        writeFixture();
        auto dialog = open();
        TMessageService::setNextAnswer(mbYes);
        dialog->StationsPage()->Delete();
        QCOMPARE(m_boxes, QStringList{"You are about to delete the Default Station.\r\nThe Default Station will be "
                                      "cleared.\r\nAre you sure you want to delete the Default Station?"});
        QCOMPARE(m_stations.Count(), 1);
        QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: NOT ASSIGNED"));
        QCOMPARE(dialog->StationsPage()->DefaultStationGUID(), kNull);

        m_boxes.clear();
        TMessageService::setNextAnswer(TMsgDlgBtn(assign));
        // The instruction box comes up after Yes alone. An OK queued for No as well would stay
        // unused and make cleanup fail.
        if (assign == mbYes)
            TMessageService::setNextAnswer(mbOK);
        // Starts away from the Stations page, so that the jump to it after Yes can be seen.
        dialog->Pages()->setCurrentIndex(TfrmPrefs_v2::pgCartCategories);
        const bool applied = dialog->Apply();
        const QString question = "Stations: No default station is assigned.\r\nDo you want to assign one?";
        const TvxIniFile ini(SettingsPath());
        if (assign == mbYes) {
            QVERIFY(!applied);
            QCOMPARE(m_boxes, (QStringList{question, "Select the station, then click [Set Default Station] button."}));
            QCOMPARE(dialog->Pages()->currentIndex(), int(TfrmPrefs_v2::pgStations));
            QCOMPARE(ini.ReadInteger("Stations", "Count", 0), 2);
        } else {
            QVERIFY(applied);
            QCOMPARE(m_boxes, QStringList{question});
            QCOMPARE(ini.ReadInteger("Stations", "Count", 0), 1);
            QCOMPARE(QString::fromStdString(ini.ReadString("General", "DefaultStationGUID", "")), kNull);
            // With "x" as the fallback, an empty result shows that the key is there and holds
            // nothing.
            QCOMPARE(QString::fromStdString(ini.ReadString("General", "DefaultStation", "x")), QString());
        }
    }

    // Last() moves to KBBB Jazz, which is not the default, so the short question is asked. It
    // takes OK or Cancel, not Yes or No: after Cancel 2 stations remain, after OK 1.
    void deletingAnotherStationAsksDeleteRecord()
    {
        writeFixture();
        auto dialog = open();
        dialog->StationsPage()->Last();
        TMessageService::setNextAnswer(mbCancel);
        dialog->StationsPage()->Delete();
        QCOMPARE(m_stations.Count(), 2);
        TMessageService::setNextAnswer(mbOK);
        dialog->StationsPage()->Delete();
        QCOMPARE(m_boxes, (QStringList{"Delete record?", "Delete record?"}));
        QCOMPARE(m_stations.Count(), 1);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 1"));
        QCOMPARE(dialog->findChild<QComboBox*>("cbxSelectStation")->count(), 1);
    }

    // The default GUID belongs to no station in the list. The name KAAA Rock does, but under
    // kGuidA, so the name does not save the match; it is quoted in the message.
    void aDefaultStationThatIsGoneStopsTheSave()
    {
        writeFixture();
        { TvxIniFile(SettingsPath()).WriteString("General", "DefaultStationGUID", "{CCCCCCCC-0000-0000-0000-000000000003}"); }
        auto dialog = open();
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        TMessageService::setNextAnswer(mbOK);
        QVERIFY(!dialog->Apply());
        QCOMPARE(m_boxes, QStringList{"Stations: The assigned default station does not exist.\r\n[ KAAA Rock ]\r\n"
                                      "Select a new Default Station."});
        // The ticked box was waiting to be saved too. Its key is missing, so the refusal came
        // before that write.
        QVERIFY(!TvxIniFile(SettingsPath()).ValueExists("OpenDlg", "EnableDoubleClick"));
    }

    void deletingAllStationsAndConfirmingSavesAnEmptyList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(mbYes);
        QTest::newRow("no") << int(mbNo);
        QTest::newRow("cancel") << int(mbCancel);
    }

    // After the default station is gone the remaining one takes the other question, so the two
    // deletions need different answers. Apply on an empty list succeeds after Yes alone, and then
    // the file loses its [Stations] section.
    void deletingAllStationsAndConfirmingSavesAnEmptyList()
    {
        QFETCH(int, answer);
        writeFixture();
        auto dialog = open();
        TMessageService::setNextAnswer(mbYes); // the default station
        dialog->StationsPage()->Delete();
        TMessageService::setNextAnswer(mbOK); // "Delete record?"
        dialog->StationsPage()->Delete();
        QCOMPARE(m_stations.Count(), 0);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 0"));
        QVERIFY(!dialog->findChild<QPushButton*>("btnSetDefaultStation")->isEnabled());
        QVERIFY(!edit(*dialog, "edtStnName")->isEnabled());
        m_boxes.clear();
        TMessageService::setNextAnswer(TMsgDlgBtn(answer));
        QCOMPARE(dialog->Apply(), answer == mbYes);
        QCOMPARE(m_boxes, QStringList{"Stations: No Stations are defined.\r\nOK to continue?"});
        TvxIniFile ini(SettingsPath());
        QCOMPARE(ini.SectionExists("Stations"), answer != mbYes);
        // Fills the emptied list from the file: 0 stations after Yes, the 2 from the fixture after
        // No or Cancel.
        pLoadStationsInfo(m_stations, SettingsPath(), kStationsSection, false);
        QCOMPARE(m_stations.Count(), answer == mbYes ? 0 : 2);
    }

    // Ticking the box asks for a password. With none stored and the question cancelled there is
    // nothing to lock with, so the box must clear itself and Apply must stay off.
    void securityCancelledWithoutPasswordLeavesTheBoxClear()
    {
        writeFixture();
        auto dialog = open();
        auto* box = dialog->findChild<QCheckBox*>("chkSecEnb");
        // Comes first because setChecked opens the password dialog and returns after it has
        // closed.
        setPassword("", "", false);
        box->setChecked(true);
        QVERIFY(!box->isChecked());
        QVERIFY(!button(*dialog, "btnApply")->isEnabled());
    }

    // Off and on again within one session: the stored password still exists, so cancelling the
    // question for a new one keeps the box ticked, and Apply writes the old password back.
    void securityCancelledWithAStoredPasswordStaysChecked()
    {
        writeFixture("SecEnb=True\nSecPwd=" + QString::fromStdString(fHashPassword("secret")) + "\n");
        auto dialog = open();
        auto* box = dialog->findChild<QCheckBox*>("chkSecEnb");
        QVERIFY(box->isChecked());
        box->setChecked(false);
        setPassword("", "", false);
        box->setChecked(true);
        QVERIFY(box->isChecked());
        QVERIFY(dialog->Apply());
        const std::string stored = TvxIniFile(SettingsPath()).ReadString("General", "SecPwd", "");
        QVERIFY(fVerifyPassword("secret", stored));
    }

    void passwordDialogRefusals_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("different") << "abc" << "abd" << "Passwords do not match. Try again.";
        QTest::newRow("confirm empty") << "abc" << "" << "Passwords do not match. Try again.";
        QTest::newRow("blank") << "" << "" << "The password cannot be blank.";
        // The blank check comes before the comparison: "" and "abc" differ, yet the message is the
        // one for a blank password. With "abc" first and "" second it is the mismatch message.
        QTest::newRow("blank first") << "" << "abc" << "The password cannot be blank.";
    }

    void passwordDialogRefusals()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        TfrmPwdOnly dialog;
        dialog.show();
        dialog.findChild<QLineEdit*>("edtPassword")->setText(first);
        dialog.findChild<QLineEdit*>("edtConfirm")->setText(second);
        TMessageService::setNextAnswer(mbOK);
        dialog.findChild<QPushButton*>("btnOK")->click();
        QCOMPARE(m_boxes, QStringList{message});
        QVERIFY(dialog.isVisible());
        // Rejected is also the result a QDialog starts with, so together with isVisible() this
        // shows that OK did not accept the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The password is stored in lower case, while the check on opening takes the text as typed. A
    // user who set SeCret is therefore refused with SeCret and let in with secret.
    void passwordWithCapitalsIsStoredLowerCasedAndRefusedAsTyped()
    {
        writeFixture();
        {
            auto dialog = open();
            setPassword("SeCret", "SeCret");
            dialog->findChild<QCheckBox*>("chkSecEnb")->setChecked(true);
            QVERIFY(dialog->findChild<QCheckBox*>("chkSecEnb")->isChecked());
            QVERIFY(dialog->Apply());
        }
        QCOMPARE(m_boxes, QStringList{});
        const TvxIniFile ini(SettingsPath());
        QVERIFY(ini.ReadBool("General", "SecEnb", false));
        const std::string stored = ini.ReadString("General", "SecPwd", "");
        QVERIFY(stored.find("ecret") == std::string::npos); // never in the clear
        QVERIFY(fVerifyPassword("secret", stored));
        QVERIFY(!fVerifyPassword("SeCret", stored));

        // The main window's lock: capitals refused, lower case accepted.
        auto window = startMain();
        // Counts how often the lambda found the preferences dialog open; after the accepted
        // password it must be 1.
        int opened = 0;
        answerPassword("SeCret");
        // The refused password raises a message box, which needs its answer ready before the
        // command runs.
        TMessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(m_boxes, QStringList{"Invalid Password"});
        answerPassword("secret");
        // Two dialogs follow one another here. The poll from answerPassword deals with the
        // password dialog, while this one waits until the preferences dialog is the active modal
        // widget.
        QTimer::singleShot(0, qApp, [&opened] {
            OnModal<TfrmPrefs_v2>([&opened](TfrmPrefs_v2* dialog) {
                ++opened;
                button(*dialog, "btnClose")->click();
            });
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(opened, 1);
    }

    // Switching security off is a change to save, and the save has to delete the stored password
    // and not just blank it.
    void securityOffRemovesSecPwd()
    {
        writeFixture("SecEnb=True\nSecPwd=" + QString::fromStdString(fHashPassword("secret")) + "\n");
        auto dialog = open();
        dialog->findChild<QCheckBox*>("chkSecEnb")->setChecked(false);
        QVERIFY(button(*dialog, "btnApply")->isEnabled());
        QVERIFY(dialog->Apply());
        const TvxIniFile ini(SettingsPath());
        // The fallback is true, so this passes when SecEnb was written as false and not when the
        // key is missing.
        QVERIFY(!ini.ReadBool("General", "SecEnb", true));
        QVERIFY(!ini.ValueExists("General", "SecPwd"));
    }

    // Security on with no password would leave a lock that nothing opens, so Apply refuses and
    // goes to the page index pgMiscellaneous.
    void securityOnWithoutAnyPasswordIsRefused()
    {
        writeFixture("SecEnb=True\n"); // on, but no stored password
        auto dialog = open();
        // An unrelated change, so that there is something to save when Apply is called.
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        TMessageService::setNextAnswer(mbOK);
        QVERIFY(!dialog->Apply());
        QCOMPARE(m_boxes, QStringList{"User Interface: There is a problem with your password settings.\r\nRe-do them."});
        QCOMPARE(dialog->Pages()->currentIndex(), int(TfrmPrefs_v2::pgMiscellaneous));
    }

    // Checks three kinds of key after a save: those with a control take the new value, those
    // without one come back as they were, and those the file lacked are written with a default.
    void saveWritesTheDialogKeysAndCarriesTheHiddenOnes()
    {
        writeFixture("EventLogMaxSize=1500\nEventLogDetail=2\nOldStyleLogLength=yes\n");
        { TvxIniFile(SettingsPath()).WriteString("Colors", "LogFontName", "Courier New"); }
        auto dialog = open();
        QCOMPARE(dialog->findChild<QSpinBox*>("seEventLogMaxSize")->value(), 1500);
        auto* size = dialog->findChild<QSpinBox*>("seEventLogMaxSize");
        // The log size runs from 500 to 5000 in steps of 100. QSpinBox limits setValue to that
        // range, so the 3000 set below is kept as it is.
        QCOMPARE(size->minimum(), 500);
        QCOMPARE(size->maximum(), 5000);
        QCOMPARE(size->singleStep(), 100);
        size->setValue(3000);
        dialog->findChild<QAbstractButton*>("rbLogDetail4")->click();
        QVERIFY(dialog->Apply());
        const TvxIniFile ini(SettingsPath());
        QCOMPARE(ini.ReadInteger("General", "EventLogMaxSize", 0), 3000);
        QCOMPARE(ini.ReadInteger("General", "EventLogDetail", 0), 4);
        // The file said "yes" and now says "True": the value was read as a boolean and written in
        // one fixed form.
        QCOMPARE(ini.ReadString("General", "OldStyleLogLength", ""), std::string("True"));
        // The fixture has neither this key nor ProbCartFG and LogNoteBG below, so the values
        // checked are defaults added by the save.
        QCOMPARE(ini.ReadString("General", "ForceLogSaveTimeStamp", ""), std::string("False"));
        QCOMPARE(ini.ReadString("Colors", "LogFontName", ""), std::string("Courier New"));
        QCOMPARE(ini.ReadString("Colors", "ProbCartFG", ""), std::string("clRed"));
        QCOMPARE(ini.ReadString("Colors", "LogNoteBG", ""), std::string("clYellow"));
        QCOMPARE(ini.ReadString("General", "DefaultStation", ""), std::string("KAAA Rock"));
        // The lists were not touched, so they were not rewritten.
        QCOMPARE(ini.ReadString("Cart Masks", "Masks1", ""), std::string("2###,3###"));
        QVERIFY(dialog->Saved());
    }

    // Both lists are replaced by others of the same length, 2 for 2, so comparing counts would
    // show no change. The imports themselves have to mark the lists as changed for Apply to be on
    // and to write them.
    void importReplaceWithTheSameCountIsSaved()
    {
        writeFixture();
        const QString ccf = home() + "/other.ccf";
        writeFile(ccf, "[Cart Masks]\nCount=2\nName0=Promos\nMasks0=P###\nName1=Jingles\nMasks1=J###\n");
        const QString stns = home() + "/other.stns";
        QString stations = StationsText(logs());
        // KAAA Classic Rock keeps kGuidA, so the assigned default station still exists and Apply
        // has no question to ask. The second station gets a new GUID and name.
        stations.replace("KAAA Rock", "KAAA Classic Rock").replace("KBBB Jazz", "KEEE Country").replace(kGuidB, "{EEEEEEEE-0000-0000-0000-000000000005}");
        writeFile(stns, stations);

        auto dialog = open();
        TFileDialogs::setNextFileName(ccf);
        TMessageService::setNextAnswer(mbNo); // replace
        dialog->CategoriesPage()->ImportCategories();
        TFileDialogs::setNextFileName(stns);
        TMessageService::setNextAnswer(mbNo); // replace
        dialog->StationsPage()->ImportStations();
        QCOMPARE(m_boxes, (QStringList{"Do you want to append cart categories?\r\nAnswer \"No\" to replace existing categories.",
                                       "Do you want to append stations?\r\nAnswer \"No\" to replace existing stations."}));
        QCOMPARE(m_categories.Count(), 2);
        QCOMPARE(m_stations.Count(), 2);
        QVERIFY(button(*dialog, "btnApply")->isEnabled());
        QVERIFY(dialog->Apply());

        TGeneralDataSet categories, stationsRead;
        pLoadCategoryInfo(categories, SettingsPath(), kCartMasksSection, false);
        QCOMPARE(categories.Count(), 2);
        QCOMPARE(QString::fromStdString(categories.Row(0).Text(ccName)), QString("Jingles")); // sorted on save
        // The import file lists Promos first; after the sort it is row 1 and must still have its
        // own mask.
        QCOMPARE(QString::fromStdString(categories.Row(1).Text(ccMasks)), QString("P###"));
        pLoadStationsInfo(stationsRead, SettingsPath(), kStationsSection, false);
        QCOMPARE(QString::fromStdString(stationsRead.Row(0).Text(scName)), QString("KAAA Classic Rock"));
        QCOMPARE(QString::fromStdString(stationsRead.Row(1).Text(scName)), QString("KEEE Country"));
    }

    // Exports the 2 stations and imports the same file: appending takes stations that are already
    // in the list, so the count becomes 4. Cancel on the next import leaves it at 4.
    void importAppendAndExport()
    {
        writeFixture();
        auto dialog = open();
        const QString exported = home() + "/out.stns";
        TFileDialogs::setNextFileName(exported);
        dialog->StationsPage()->ExportStations();
        TFileDialogs::setNextFileName(exported);
        TMessageService::setNextAnswer(mbYes); // append
        dialog->StationsPage()->ImportStations();
        QCOMPARE(m_stations.Count(), 4);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 4"));
        TFileDialogs::setNextFileName(exported);
        TMessageService::setNextAnswer(mbCancel);
        dialog->StationsPage()->ImportStations();
        QCOMPARE(m_stations.Count(), 4);

        const QString ccf = home() + "/out.ccf";
        TFileDialogs::setNextFileName(ccf);
        dialog->CategoriesPage()->ExportCategories();
        TGeneralDataSet read;
        // The category export uses the section and keys of the settings file, so the same loader
        // reads it back.
        pLoadCategoryInfo(read, ccf.toStdString(), kCartMasksSection, false);
        QCOMPARE(read.Count(), 2);
        QCOMPARE(QString::fromStdString(read.Row(1).Text(ccMasks)), QString("2###,3###"));
    }

    // Opened without a fixture, so there are no stations. The message must come instead of a file
    // dialog, for which no name is queued.
    void exportWithoutStationsSaysSo()
    {
        auto dialog = open();
        TMessageService::setNextAnswer(mbOK);
        dialog->StationsPage()->ExportStations();
        QCOMPARE(m_boxes, QStringList{"There are no stations to export."});
    }

    void newCategoryAsksNameAndFirstMask_data()
    {
        QTest::addColumn<bool>("nameOk");
        QTest::addColumn<bool>("maskOk");
        QTest::newRow("both given") << true << true;
        QTest::newRow("name cancelled") << false << true;
        QTest::newRow("mask cancelled") << true << false;
    }

    // InsertCategory asks for the name and then for a first mask. Cancelling either one has to
    // leave the list at 2 and the page unmodified, with no half-made category.
    void newCategoryAsksNameAndFirstMask()
    {
        QFETCH(bool, nameOk);
        QFETCH(bool, maskOk);
        writeFixture();
        auto dialog = open();
        OnModal<QInputDialog>([nameOk, maskOk](QInputDialog* box) {
            QCOMPARE(box->windowTitle(), QString("Category Name"));
            QCOMPARE(box->labelText(), QString("Enter a Name:"));
            QCOMPARE(box->textValue(), QString("New Cart Category"));
            box->setTextValue("Imaging");
            // After a cancelled name the mask editor does not open, so its action must not be
            // scheduled: it would go on polling and could catch a mask editor opened by a later
            // test.
            if (!nameOk) {
                box->reject();
                return;
            }
            // Scheduled before accept(), because the mask editor opens once the name box has
            // closed.
            OnModal<TfrmEditCartMask>([maskOk](TfrmEditCartMask* editor) {
                QCOMPARE(editor->Mask(), QString());
                editor->SetMask("9##a");
                maskOk ? editor->accept() : editor->reject();
            });
            box->accept();
        });
        dialog->CategoriesPage()->InsertCategory();
        const bool added = nameOk && maskOk;
        QCOMPARE(m_categories.Count(), added ? 3 : 2);
        QCOMPARE(dialog->CategoriesPage()->Modified(), added);
        if (added) {
            // The mask was set as 9##a and is stored in upper case.
            QCOMPARE(QString::fromStdString(fGetCategoryMasks(m_categories, "Imaging")), QString("9##A"));
            // The colour cell holds the colour's number as text, and a new category starts with
            // clNavy.
            QCOMPARE(QString::fromStdString(m_categories.Row(2).Text(ccColor)), QString::number(clNavy));
            // The list and the grid number their rows differently: the new category is at the end
            // of the list, row 2, while the sorted grid shows it at row 0. Code that goes from one
            // to the other must translate the index.
            QCOMPARE(dialog->CategoriesPage()->CurrentListRow(), 2);
            // Shown in name order: Imaging, Music, Spots.
            QCOMPARE(dialog->CategoriesPage()->Grid()->model()->index(0, ccName).data().toString(), QString("Imaging"));
        }
    }

    // Takes one dialog through the row checks in turn: a refused name, a refused mask list, an
    // added mask and a deletion. m_boxes is cleared once, after the name check, and the count at
    // the end relies on that.
    void categoryRowChecks()
    {
        writeFixture();
        auto dialog = open();
        auto* page = dialog->CategoriesPage();
        auto* grid = page->Grid();
        // An empty name is refused.
        const QModelIndex name = grid->model()->index(0, ccName);
        grid->setCurrentIndex(name);
        grid->edit(name);
        auto* editor = grid->findChild<QLineEdit*>("edtCategoryName");
        QVERIFY(editor);
        // Two spaces count as an empty name. The refused text must not reach the list or mark the
        // page as changed.
        editor->setText("  ");
        TMessageService::setNextAnswer(mbOK);
        page->PostEdit();
        QCOMPARE(m_boxes, QStringList{"You must name the cart category."});
        QCOMPARE(QString::fromStdString(m_categories.Row(0).Text(ccName)), QString("Music"));
        QVERIFY(!page->Modified());

        // Emptying the mask list is refused and the cell keeps its value.
        m_boxes.clear();
        OnModal<TCartMaskPanel>([](TCartMaskPanel* panel) {
            QCOMPARE(panel->Masks(), (QStringList{"2###", "3###"}));
            panel->List()->setCurrentRow(0);
            panel->DeleteMask();
            // Row 0 again, because 3### has moved up after 2### was deleted. The panel ends up
            // with no masks.
            panel->List()->setCurrentRow(0);
            panel->DeleteMask();
            panel->findChild<QPushButton*>("btnDone")->click();
        });
        TMessageService::setNextAnswer(mbOK);
        // Grid row 1 is Spots. EditMasks runs the panel modally, so both the panel's action and
        // the answer to the refusal are set up beforehand.
        page->EditMasks(grid->model()->index(1, ccMasks));
        QCOMPARE(m_boxes, QStringList{"You must define at least one cart mask."});
        QCOMPARE(QString::fromStdString(m_categories.Row(1).Text(ccMasks)), QString("2###,3###"));

        // Adding a mask gives the sorted comma text; deleting a row asks nothing.
        OnModal<TCartMaskPanel>([](TCartMaskPanel* panel) {
            // A modal dialog inside a modal dialog: AddMask opens the mask editor from the panel
            // and waits for it, so this action is scheduled first.
            OnModal<TfrmEditCartMask>([](TfrmEditCartMask* editor) {
                editor->SetMask("0###");
                editor->accept();
            });
            panel->AddMask();
            panel->findChild<QPushButton*>("btnDone")->click();
        });
        page->EditMasks(grid->model()->index(1, ccMasks));
        // 0### was added last and stands first, so the masks are sorted before they are joined
        // with commas.
        QCOMPARE(QString::fromStdString(m_categories.Row(1).Text(ccMasks)), QString("0###,2###,3###"));
        QVERIFY(page->Modified());
        grid->setCurrentIndex(grid->model()->index(0, ccName));
        page->DeleteCategory();
        QCOMPARE(m_categories.Count(), 1);
        // The one box is the refusal of the empty mask list, so the deletion raised none.
        QCOMPARE(m_boxes.size(), 1);
    }

    void helpTopicFollowsThePage()
    {
        auto dialog = open();
        // Listed in tab order; the index is the page number used in the loop.
        const int topics[] = {15007, 15008, 15064, 15010};
        for (int page = 0; page < 4; ++page) {
            dialog->Pages()->setCurrentIndex(page);
            QCOMPARE(dialog->HelpTopic(), topics[page]);
        }
    }

    // The pages and the mask drop-down as the user sees them; pictures are
    // written when TALLYVOX_SHOTS names a folder.
    void pagesShowTheirRows()
    {
        writeFixture();
        auto dialog = open();
        // Empty when the variable is not set. The checks on captions, menu and tabs run either
        // way, and the function ends before the pictures.
        const QString shots = qEnvironmentVariable("TALLYVOX_SHOTS");
        const auto visibleCaptions = [](TPropertyGrid* grid) {
            QStringList captions;
            for (QTreeWidgetItemIterator it(grid); *it; ++it) {
                // isHidden() tells whether the item itself was hidden, not whether a parent was,
                // so the loop goes up through the parents. A row under a hidden group is left out.
                bool hidden = (*it)->isHidden();
                for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                    hidden = hidden || p->isHidden();
                if (!hidden)
                    captions << (*it)->text(0);
            }
            return captions;
        };
        QCOMPARE(visibleCaptions(dialog->StationsPage()->Grid()),
                 (QStringList{"General", "Station Name", "Call Letters (XXXX-XX)", "Station Number", "Log Path",
                              "Time Zone Information", "Time Zone Name", "Select Time Zone for this Station",
                              "Station Observes DST"}));
        QCOMPARE(visibleCaptions(dialog->MiscGrid()),
                 (QStringList{"Security Preferences", "Enable Configuration Security", "Application Event Logging",
                              "Maximum Log Size (KB)", "Event Log Detail Level"}));
        // Captions are never cut: the column is 200 pixels or as wide as the widest caption needs.
        for (TPropertyGrid* grid : {dialog->StationsPage()->Grid(), dialog->MiscGrid()}) {
            QVERIFY(grid->columnWidth(0) >= TPropertyGrid::kCaptionWidth);
            // Group rows have no parent and are skipped. For the others the caption plus two
            // indentation steps has to be narrower than the column: with a step of 20, a caption
            // of 150 pixels needs more than 190.
            for (QTreeWidgetItemIterator it(grid); *it; ++it)
                if ((*it)->parent())
                    QVERIFY2(grid->fontMetrics().horizontalAdvance((*it)->text(0)) + 2 * grid->indentation() <
                                 grid->columnWidth(0),
                             qPrintable((*it)->text(0)));
        }
        QStringList menu;
        for (QAction* a : dialog->StationsPage()->ContextMenu()->actions())
            if (!a->isSeparator())
                menu << a->text();
        QCOMPARE(menu, (QStringList{"Exand All", "Collapse All", "Export Station Info", "Import Station Info"}));
        QStringList tabs;
        for (int i = 0; i < dialog->Pages()->count(); ++i)
            tabs << dialog->Pages()->tabText(i);
        QCOMPARE(tabs, (QStringList{"Stations", "Cart Categories", "User Interface", "Miscellaneous"}));
        if (shots.isEmpty())
            return;
        // Used in the file names and indexed by page, so the order has to be that of the tabs.
        const char* names[] = {"stations", "categories", "userinterface", "misc"};
        for (int page = 0; page < 4; ++page) {
            dialog->Pages()->setCurrentIndex(page);
            // Lets the event loop run for a moment, so the newly chosen page is laid out and
            // painted before it is grabbed.
            QTest::qWait(50);
            QVERIFY(dialog->grab().save(shots + "/prefs-" + names[page] + ".png"));
        }
        dialog->Pages()->setCurrentIndex(TfrmPrefs_v2::pgCartCategories);
        OnModal<TCartMaskPanel>([shots, &dialog](TCartMaskPanel* panel) {
            QTest::qWait(50);
            // grab() draws a widget with its children. The mask panel is a dialog of its own, so
            // its picture is painted over the preferences dialog at the place where it stands on
            // the screen.
            QPixmap whole = dialog->grab();
            QPainter painter(&whole);
            painter.drawPixmap(dialog->mapFromGlobal(panel->pos()), panel->grab());
            // The painter must let go of the pixmap before it is saved.
            painter.end();
            whole.save(shots + "/prefs-maskdropdown.png");
            panel->grab().save(shots + "/prefs-maskpanel.png");
            TfrmEditCartMask editor;
            editor.SetMask("1###");
            editor.show();
            QTest::qWait(50);
            editor.grab().save(shots + "/editcartmask.png");
            // Closes the panel without accepting it, which ends the EditMasks call below.
            panel->reject();
        });
        dialog->CategoriesPage()->EditMasks(dialog->CategoriesPage()->Grid()->model()->index(1, ccMasks));
        TfrmPwdOnly pwd;
        pwd.show();
        QTest::qWait(50);
        pwd.grab().save(shots + "/pwdonly.png");
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output follows because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PrefsTest)
#include "PrefsTest.moc"
