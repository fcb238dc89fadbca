// The main window: start-up log, debug switch and stored detail level, the
// one-time conversions, the preferences lock, toolbar and menus, tabbed mode,
// display defaults and the services for report windows.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "app/settings/PasswordDialog.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditEngine.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"
#include "core/settings/Password.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// A report window standing in for the real ones: it records what the main window asks of it.
class ProbeReport final : public QWidget, public ReportWindowInterface {
public:
    // The list is kept by reference and shared by all probes of a test, so it shows the order of
    // calls across windows. rows fixes the answer of hasRowsToShow, which decides whether printing
    // is offered.
    ProbeReport(ReportKind kind, QStringList& calls, bool rows = false) : m_kind(kind), m_calls(calls), m_rows(rows) {}
    ReportKind reportKind() const override { return m_kind; }
    // Each entry starts with the object name, which the main window assigns, for example
    // "frmAuditRV_1 templates". That tells which window was called as well as what was asked.
    void setCaptionPrefix(const QString& prefix) override { m_calls << objectName() + " prefix " + prefix; }
    void startReport() override { m_calls << objectName() + " start"; }
    void openOrGenerate() override { m_calls << objectName() + " open"; }
    bool printReport() override { return true; }
    bool hasRowsToShow() const override { return m_rows; }
    void loadTemplateCombo() override { m_calls << objectName() + " templates"; }
    void updateConfiguration() override { m_calls << objectName() + " configuration"; }

private:
    ReportKind m_kind;
    QStringList& m_calls;
    bool m_rows;
};

} // namespace

// A test writes its settings, queues the answers it expects to need, then calls start. Most of the
// log is checked through stop, which ends the window first, so questions to the live window have
// to come before it.
class MainWindowTest final : public QObject {
    Q_OBJECT

private:
    // Stays after cleanup and is replaced by the next init, which deletes the old folder.
    std::unique_ptr<QTemporaryDir> m_home;
    // Texts of the message boxes in the order they came up, filled by the observer set in init.
    QStringList m_boxes;

    // Replaces the whole settings file. Call it before start, since the start-up conversions work
    // on what is in the file by then; the file is closed on return.
    void writeSettings(const QString& text)
    {
        QFile file(QString::fromStdString(settingsPath()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // Runs the event loop until start-up is complete, because parts of it happen after the window
    // is shown. The name of the program goes before the parameters, as on a real command line.
    std::unique_ptr<MainWindow> start(const QStringList& parameters = {})
    {
        auto window = std::make_unique<MainWindow>(std::make_unique<AuditEngine>(), QStringList{"tallyvox"} + parameters);
        window->show();
        // Only warns on a time-out: QVERIFY returns without a value and cannot be used in a
        // function that returns one. The checks of the caller then fail.
        if (!QTest::qWaitFor([&] { return window->startupComplete(); }))
            qWarning("start-up did not finish");
        return window;
    }

    // Stops the window (and with it the log) and returns the log lines without their time stamps.
    QStringList stop(std::unique_ptr<MainWindow>& window)
    {
        // The caller's pointer is null afterwards. The window has to be gone before the log is
        // read, since its closing line is written on the way down.
        window.reset();
        QFile file(QString::fromStdString(programFolder()) + "/Tallyvox_EventLog.txt");
        // A log that cannot be opened gives an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // The first 24 characters of a line hold the time stamp; trimming also takes off a
        // carriage return at the end.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            lines << line.mid(24).trimmed();
        return lines;
    }

    // Keeps the lines of one tag and cuts the tag off. The 3 stands for the two brackets and the
    // blank: "[DispReset] Display settings reset." loses 9 + 3 = 12 characters.
    static QStringList tagged(const QStringList& lines, const QString& tag)
    {
        QStringList out;
        for (const QString& line : lines)
            if (line.startsWith("[" + tag + "] "))
                out << line.mid(tag.size() + 3);
        return out;
    }

    // Gives null for an unknown name, and most callers use the result unchecked.
    static QAction* action(QObject& root, const char* name) { return root.findChild<QAction*>(name); }

    // Queue this before triggering the action: the password dialog is modal, and the timer fires
    // in its event loop. The arguments are copied, as the call has returned by then.
    static void answerPassword(const QString& typed, bool ok)
    {
        QTimer::singleShot(0, [typed, ok] {
            auto* dialog = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Password Required"));
            dialog->findChild<QLineEdit*>("edtPassword")->setText(typed);
            // Clicks the real button instead of calling accept or reject, so the dialog's own
            // handling of the button is tested too.
            dialog->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel")->click();
        });
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // Settings and log are both found through the program folder, so it must be set before
        // writeSettings or start.
        setProgramFolder(m_home->path().toStdString());
        m_boxes.clear();
        MessageService::clearAnswers();
        // The observer captures this test object; cleanup takes it away again.
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
    }

    void cleanup()
    {
        MessageService::setObserver({});
        MessageService::clearAnswers();
        setProgramFolder({});
    }

    // No settings file exists here, so the values checked first are the built-in defaults: not
    // tabbed, normal detail and no default station.
    void firstStartLogsTheStartupReportInOrder()
    {
        auto window = start();
        QCOMPARE(window->windowTitle(), QString("Tallyvox"));
        QVERIFY(!window->findChild<QToolBar*>("abcTBMain")->isHidden());
        QVERIFY(!window->tabbedMDI());
        QVERIFY(!extendedEventLogging());
        QCOMPARE(logDetailLevel(), int(llNormal));
        // The all-zero GUID and "Unknown Station" are what the window reports while no default
        // station is set.
        QCOMPARE(window->defaultStationGUID(), QString("{00000000-0000-0000-0000-000000000000}"));
        QCOMPARE(window->defaultStationName(), QString("Unknown Station"));

        const QStringList lines = tagged(stop(window), "Tallyvox");
        // Guards the fixed positions read below, since at() must not be called past the end.
        QVERIFY2(lines.size() >= 8, qPrintable(lines.join('\n')));
        QCOMPARE(lines.at(0), QString("Tallyvox starting. Build: 0.1.0.0"));
        QVERIFY(lines.at(1).startsWith("User: ") && lines.at(1).contains(" Machine: "));
        QCOMPARE(lines.at(2), QString("Command-line: tallyvox"));
        // The test's program folder is set by hand: neither the program's folder nor the user's.
        QCOMPARE(lines.at(3), QString("Settings file in the program folder %1 (given). [ Tallyvox.ini ]")
                                  .arg(QString::fromStdString(programFolder())));
        QCOMPARE(lines.at(4), QString("Event Logging Detail Level : Normal."));
        // The line at position 5 is left unchecked; only its place in the order counts.
        QVERIFY(lines.at(6).startsWith("Compiler: ") && lines.at(6).contains(" DX: "));
        // Written while the window is being destroyed, so it shows up only after stop.
        QVERIFY(lines.last().startsWith("Application closing. User: "));
    }

    void summaryAndFindHaveIconsOfTheirOwn()
    {
        auto window = start();
        auto* summary = window->findChild<QAction*>("ActionSummary");
        auto* find = window->findChild<QAction*>("ActionFindAiredItems");
        QVERIFY(summary && find);
        // Icons have no comparison of their own, so both are drawn at 16 by 16 and compared pixel
        // by pixel.
        const QImage summaryImage = summary->icon().pixmap(16, 16).toImage();
        const QImage findImage = find->icon().pixmap(16, 16).toImage();
        // An action without an icon would give a null image.
        QVERIFY(!summaryImage.isNull() && !findImage.isNull());
        QVERIFY(summaryImage != findImage);
        stop(window);
    }

    // The rows show that the switch sets at least level 3 (Debug) and that a higher stored level
    // wins: the switch with 4 gives Development, with 1 it stays at Debug. The update line is
    // expected only where the stored value raised the level. Extended logging goes with level 3
    // and up.
    void debugSwitchAndStoredDetail_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<int>("stored"); // -1: no key
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<bool>("updatedFromPrefs");
        QTest::addColumn<bool>("extended");
        QTest::newRow("lower-case switch") << QStringList{"/debug"} << -1 << "Debug" << false << true;
        QTest::newRow("switch and stored 4") << QStringList{"/debug"} << 4 << "Development" << true << true;
        QTest::newRow("switch and stored 1") << QStringList{"/DEBUG"} << 1 << "Debug" << false << true;
        // Anything that begins with /DEBUG counts, in either case, while the shorter /DEBU does
        // not.
        QTest::newRow("switch with more after it") << QStringList{"/DEBUGGING"} << -1 << "Debug" << false << true;
        QTest::newRow("long option") << QStringList{"--debug"} << -1 << "Debug" << false << true;
        QTest::newRow("five characters only") << QStringList{"/DEBU"} << -1 << "Normal" << false << false;
        QTest::newRow("stored 2") << QStringList{} << 2 << "High" << true << false;
        QTest::newRow("stored 3") << QStringList{} << 3 << "Debug" << true << true;
        // A stored 9 is brought down to the highest level, 4.
        QTest::newRow("stored past the highest") << QStringList{} << 9 << "Development" << true << true;
    }

    void debugSwitchAndStoredDetail()
    {
        QFETCH(QStringList, parameters);
        QFETCH(int, stored);
        QFETCH(QString, levelName);
        QFETCH(bool, updatedFromPrefs);
        QFETCH(bool, extended);
        // With -1 no settings file is written at all, which is not the same as a stored 0.
        if (stored >= 0)
            writeSettings(QString("[General]\nEventLogDetail=%1\n").arg(stored));

        auto window = start(parameters);
        QCOMPARE(extendedEventLogging(), extended);
        const QStringList lines = tagged(stop(window), "Tallyvox");
        QCOMPARE(lines.contains("Log detail level updated from preferences file."), updatedFromPrefs);
        QVERIFY2(lines.contains("Event Logging Detail Level : " + levelName + "."), qPrintable(lines.join('\n')));
        // Without parameters the join leaves a blank at the end, which trimmed() removes to match
        // the trimmed log line.
        QCOMPARE(lines.at(2), ("Command-line: tallyvox " + parameters.join(' ')).trimmed());
    }

    // The old masks are taken over silently when there is no newer list to disturb; otherwise the
    // user decides.
    void oldCartMasks_data()
    {
        QTest::addColumn<bool>("categoriesExist");
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<bool>("converted");
        QTest::newRow("no categories: converted without asking") << false << 0 << true;
        QTest::newRow("categories, No: kept for the next start") << true << int(mbNo) << false;
        QTest::newRow("categories, Yes: added") << true << int(mbYes) << true;
    }

    void oldCartMasks()
    {
        QFETCH(bool, categoriesExist);
        QFETCH(int, answer);
        QFETCH(bool, converted);
        // In the old form [Masks] lists the names, and the patterns of each name are in a section
        // of its own, here [MusicMask]. The newer form keeps names and patterns together under
        // [Cart Masks].
        QString text = "[Masks]\nCount=1\n0=Music\n[MusicMask]\nCount=1\n0=M###\n";
        if (categoriesExist)
            text += "[Cart Masks]\nCount=1\nName0=Spots\nMasks0=S###\n";
        writeSettings(text);
        // The question comes during start-up, so the answer has to be waiting before start is
        // called.
        if (answer)
            MessageService::setNextAnswer(MessageButton(answer));

        auto window = start();
        const QString question = "Old cart mask information is present in your preferences file.\r\n"
                                 "Do you want to add the masks to your existing list?";
        QCOMPARE(m_boxes.contains(question), answer != 0);
        // An answer still queued would mean that the question was never asked.
        QVERIFY(!MessageService::hasQueuedAnswer());
        // The old section goes only when it was converted. After No it stays, so the next start
        // can ask again.
        QCOMPARE(IniFile(settingsPath()).sectionExists("Masks"), !converted);
        // Yes gives the existing category plus the old one, 1 + 1 = 2; No leaves 1 + 0; without
        // categories it is 0 + 1.
        QCOMPARE(window->categories().count(), (categoriesExist ? 1 : 0) + (converted ? 1 : 0));
        stop(window);
    }

    void oldStations_data()
    {
        QTest::addColumn<QString>("defaultStation");
        QTest::addColumn<bool>("warned");
        QTest::newRow("default station found") << "KABC" << false;
        QTest::newRow("default station missing") << "WXYZ" << true;
    }

    void oldStations()
    {
        QFETCH(QString, defaultStation);
        QFETCH(bool, warned);
        // The old form counts the stations under [General] and keeps each in a section named by
        // its number. The default station is stored by name and has to be turned into a GUID.
        writeSettings("[General]\nStnCount=1\nDefaultStation=" + defaultStation + "\n[1]\nStnName=KABC\nStnNo=7\n");
        // The warning about a missing default station appears during start-up and needs its answer
        // beforehand.
        if (warned)
            MessageService::setNextAnswer(mbOK);

        auto window = start();
        QCOMPARE(window->stations().count(), 1);
        // The numbered section is gone in both rows: a default station that cannot be found does
        // not stop the station itself from being converted.
        QVERIFY(!IniFile(settingsPath()).sectionExists("1"));
        QCOMPARE(m_boxes.size(), warned ? 1 : 0);
        // When the name is found, the default is the GUID that the conversion put in column 0 of
        // the station's row.
        if (warned)
            QVERIFY(m_boxes.first().startsWith("Could not locate GUID for Default Station WXYZ."));
        else
            QCOMPARE(window->defaultStationGUID(), QString::fromStdString(window->stations().row(0).text(0)));
        stop(window);
    }

    // The comparison is case-sensitive both ways, and an empty entry is refused like a wrong one.
    // Cancel opens nothing even with the right password typed, and it brings up no message.
    void preferencesLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("stored"); // the password behind General/SecPwd
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("invalid");
        // Without the lock no password dialog may appear, although a password is stored.
        QTest::newRow("not locked") << false << "secret" << "" << true << true << false;
        QTest::newRow("right password") << true << "secret" << "secret" << true << true << false;
        QTest::newRow("capital letters refused") << true << "secret" << "Secret" << true << false << true;
        QTest::newRow("set with capitals, typed so") << true << "Engineer" << "Engineer" << true << true << false;
        QTest::newRow("set with capitals, typed lower") << true << "Engineer" << "engineer" << true << false << true;
        QTest::newRow("empty password refused") << true << "secret" << "" << true << false << true;
        QTest::newRow("cancelled") << true << "secret" << "secret" << false << false << false;
    }

    void preferencesLock()
    {
        QFETCH(bool, locked);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(bool, opened);
        QFETCH(bool, invalid);
        {
            // The block ends the IniFile before the program opens the same file.
            IniFile ini(settingsPath());
            ini.writeBool("General", "SecEnb", locked);
            // The file holds the hash of the password, not its plain text.
            ini.writeString("General", "SecPwd", hashPassword(stored.toStdString()));
        }
        auto window = start();
        int runs = 0;
        // Stands in for the preferences dialog and counts its runs. It reports success only if
        // context help is switched off while it runs, so the "Preferences updated." line checked
        // at the end also proves that.
        window->setPreferencesDialog([&runs](MainWindow& main) {
            ++runs;
            return !main.contextHelpEnabled();
        });
        // Only queued when locked; without a password dialog the timer would find none and fail
        // the test.
        if (locked)
            answerPassword(typed, ok);
        if (invalid)
            MessageService::setNextAnswer(mbOK);
        // Returns after the password dialog and the preferences callback are done, so the results
        // can be checked at once.
        action(*window, "mnuPreferences")->trigger();
        QCOMPARE(runs, opened ? 1 : 0);
        QCOMPARE(m_boxes, invalid ? QStringList{"Invalid Password"} : QStringList{});
        // Context help must be back on afterwards, whichever way the attempt ended.
        QVERIFY(window->contextHelpEnabled());
        const QStringList lines = tagged(stop(window), "Tallyvox");
        QCOMPARE(lines.contains("Preferences updated."), opened);
    }

    // With no report window open, the actions that work on a report are hidden as well as
    // disabled. Those that create a report, help and preferences stay available.
    void toolbarAndMenusWithoutReportWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("new report") << "ActionNewAuditReport" << true << true;
        QTest::newRow("new multi-day report") << "ActionNewMultiDayAuditReport" << true << true;
        QTest::newRow("open") << "ActionOpenLogorAdt" << false << false;
        QTest::newRow("print") << "ActionPrintLogOrAudit" << false << false;
        QTest::newRow("save") << "ActionSaveLogOrAdt" << false << false;
        QTest::newRow("save template") << "ActionSaveTemplate" << false << false;
        QTest::newRow("separator") << "SeparatorOpen" << false << false;
        QTest::newRow("what's this") << "ActionWhatsThis" << false << false;
        QTest::newRow("help") << "ActionHelp" << true << true;
        QTest::newRow("preferences") << "mnuPreferences" << true << true;
    }

    void toolbarAndMenusWithoutReportWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        auto window = start();
        // The name comes from the data row, so here the result is checked before use.
        QAction* item = action(*window, qPrintable(name));
        QVERIFY(item);
        QCOMPARE(item->isVisible(), visible);
        QCOMPARE(item->isEnabled(), enabled);
        QCOMPARE(window->findChild<QToolBar*>("abcTBMain")->windowTitle(), QString("Tallyvox Toolbar"));
        QCOMPARE(action(*window, "ActionNewAuditReport")->toolTip(), QString("New Audit Report (new window)"));
        stop(window);
    }

    void tabbedModeIsKeptAcrossRuns()
    {
        // Two runs on the same settings file: the first starts untabbed and switches tabs on, the
        // second starts tabbed and switches them off.
        for (const bool on : {true, false}) {
            auto window = start();
            // Before the toggle the mode is the opposite of the target. In the second run this
            // shows that the stored value was read.
            QCOMPARE(window->tabbedMDI(), !on);
            QCOMPARE(action(*window, "mnuTabbedWindows")->isChecked(), !on);
            action(*window, "mnuTabbedWindows")->trigger();
            QCOMPARE(window->mdiArea()->viewMode(), on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
            QVERIFY(window->mdiArea()->tabsClosable() && window->mdiArea()->tabsMovable());
            QVERIFY(window->close());
            stop(window);
            // Read after the window is gone. The empty default makes a missing key fail instead of
            // passing as False.
            QCOMPARE(IniFile(settingsPath()).readString("MDIMainUI", "TabbedMDI", ""), std::string(on ? "True" : "False"));
        }
    }

    // A settings file linked from elsewhere stays a link and gets the
    // settings; a settings file that cannot be written is told once.
    void settingsWritesFollowALinkAndFailuresAreTold()
    {
        const QString real = m_home->filePath("shared/Tallyvox.ini");
        QVERIFY(QDir(m_home->path()).mkpath("shared"));
        {
            QFile file(real);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\r\nSecEnb=False\r\n");
        }
        // The relative target is resolved from the folder of the link, so it leads to shared/
        // inside the temporary folder.
        QVERIFY(QFile::link("shared/Tallyvox.ini", QString::fromStdString(settingsPath())));
        auto window = start();
        action(*window, "mnuTabbedWindows")->trigger();
        QVERIFY(window->close());
        stop(window);
        // A save that put a new file in place of the link would fail here, while the next check
        // reads the real file to see that the setting arrived there.
        QVERIFY(QFileInfo(QString::fromStdString(settingsPath())).isSymLink());
        QCOMPARE(IniFile(real.toStdString()).readString("MDIMainUI", "TabbedMDI", ""), std::string("True"));
        QVERIFY(m_boxes.isEmpty());

        // A folder in the file's place: no write can succeed.
        QVERIFY(QFile::remove(QString::fromStdString(settingsPath())));
        // A folder cannot be opened for writing as a file, whatever rights the test runs with.
        QVERIFY(QDir(m_home->path()).mkdir("Tallyvox.ini"));
        window = start();
        MessageService::setNextAnswer(mbOK);
        QVERIFY(window->close());
        // The message may come up only after close has returned, so this waits for it.
        QTRY_COMPARE(m_boxes.size(), 1);
        // Leaves time for a second message, which must not come: closing saves settings, but the
        // failure is told once.
        QTest::qWait(50);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().startsWith("Unable to save the settings to " + QString::fromStdString(settingsPath())),
                 qPrintable(m_boxes.first()));
        const QStringList lines = tagged(stop(window), "Tallyvox");
        // The same text goes to the log as to the user.
        QVERIFY(lines.contains(m_boxes.first()));
    }

    // A damaged settings file is read without its damaged lines, kept aside
    // under a name of its own, and the user is told where once the window
    // shows.
    void damagedSettingsAreKeptAsideAndTold()
    {
        const QByteArray damaged = QByteArray("[MDIMainUI]\r\nTabbedMDI=True\r\n") + QByteArray(16, '\0') +
                                   "\r\n[General]\r\nSecEnb=True\r\n";
        {
            QFile file(QString::fromStdString(settingsPath()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        MessageService::setNextAnswer(mbOK);
        auto window = start();
        // The message waits for the window to show and may follow the end of start-up.
        QTRY_COMPARE(m_boxes.size(), 1);
        const QString path = QString::fromStdString(settingsPath());
        // The end of the copy's name is not known beforehand, so it is searched for by pattern;
        // exactly one copy may exist.
        const QStringList copies = QFileInfo(path).dir().entryList({"Tallyvox.ini.damaged-*"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // Puts the found ending behind the settings path: the 12 characters of Tallyvox.ini are
        // cut off and the rest, from ".damaged-" on, is added to path. This gives the spelling
        // used in the message.
        const QString copy = path + copies.first().mid(QStringLiteral("Tallyvox.ini").size());
        QCOMPARE(m_boxes.first(), "The settings file " + path +
                                      " was damaged (line 3 holds bytes that are not text). The damaged lines were "
                                      "skipped and every other setting was read; the damaged file is kept as " +
                                      copy + ".");
        // The setting before the damaged line took effect.
        QVERIFY(window->findChild<QMdiArea*>()->viewMode() == QMdiArea::TabbedView);
        stop(window);
        QFile aside(copy);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, damaged line included.
        QCOMPARE(aside.readAll(), damaged);
        // The setting after the damaged line is still in the settings file once the program has
        // ended.
        QCOMPARE(IniFile(settingsPath()).readString("General", "SecEnb", "absent"), std::string("True"));
    }

    void resetDisplayDefaultsKeepsTheSectionsAway()
    {
        // Two display sections that the reset must remove and one other section that it must leave
        // alone.
        writeSettings("[MDIMainUI]\nTabbedMDI=True\nLeft=10\n[MDIChild]\nFormState=2\n[General]\nSecEnb=False\n");
        auto window = start();
        MessageService::setNextAnswer(mbOK);
        action(*window, "mnuResetDisplayDefaults")->trigger();
        QCOMPARE(m_boxes, QStringList{"Default display settings will be restored next time you start the application."});
        // Saving the display settings is switched off for the rest of the run; otherwise closing
        // the window would write the removed sections back.
        QVERIFY(!window->saveDisplaySettings());
        QVERIFY(window->close());
        // The reset logs under a tag of its own, so this list holds nothing else.
        const QStringList lines = tagged(stop(window), "DispReset");
        QCOMPARE(lines, QStringList{"Display settings reset."});
        const IniFile ini(settingsPath());
        QVERIFY(!ini.sectionExists("MDIMainUI"));
        QVERIFY(!ini.sectionExists("MDIChild"));
        QVERIFY(ini.sectionExists("General"));
    }

    void reportWindowsGetTheirStateAndTemplateBroadcast()
    {
        // Form state 2 makes the first report window open maximized, as checked below.
        writeSettings("[MDIChild]\nFormState=2\n");
        auto window = start({"/debug"});
        QStringList calls;
        // The main window creates report windows through these factories. The single-day probe has
        // no rows and the multi-day probe has some, which gives the print action both states.
        window->setReportWindowFactory(ReportKind::SingleDay, [&calls](MainWindow&) {
            return new ProbeReport(ReportKind::SingleDay, calls);
        });
        window->setReportWindowFactory(ReportKind::MultiDay, [&calls](MainWindow&) {
            return new ProbeReport(ReportKind::MultiDay, calls, true);
        });
        action(*window, "ActionNewAuditReport")->trigger();
        // The number in the name runs on across both kinds of report: frmAuditRV_1,
        // frmAdtMultiDay_2, frmAuditRV_3.
        QCOMPARE(window->activeReportWindow()->objectName(), QString("frmAuditRV_1"));
        QVERIFY(window->mdiArea()->subWindowList().first()->isMaximized());
        QVERIFY(action(*window, "ActionOpenLogorAdt")->isVisible());
        QCOMPARE(action(*window, "ActionOpenLogorAdt")->toolTip(), QString("Open an Audit File"));
        // This probe reports no rows, so there is nothing to print.
        QVERIFY(!action(*window, "ActionPrintLogOrAudit")->isEnabled());
        QVERIFY(action(*window, "ActionSaveTemplate")->isVisible());

        action(*window, "ActionNewMultiDayAuditReport")->trigger();
        action(*window, "ActionNewAuditReport")->trigger();
        // The list is in order of creation, so index 1 is the multi-day window. Activating it must
        // update the actions: printing becomes possible and saving a template is no longer
        // offered.
        window->mdiArea()->setActiveSubWindow(window->mdiArea()->subWindowList().at(1));
        QVERIFY(action(*window, "ActionPrintLogOrAudit")->isEnabled());
        QVERIFY(!action(*window, "ActionSaveTemplate")->isVisible());

        // Drops the calls made while the windows were created, so that only the broadcast is left
        // to compare.
        calls.clear();
        window->broadcastTemplateChange();
        // Only the single-day windows are told, the later one first. The multi-day window is left
        // out although it is active.
        QCOMPARE(calls, (QStringList{"frmAuditRV_3 templates", "frmAuditRV_1 templates"}));

        window->mdiArea()->closeAllSubWindows();
        // Closed windows leave the list only when the event loop has dealt with them.
        QTRY_VERIFY(window->mdiArea()->subWindowList().isEmpty());
        // With the last report gone the actions are hidden again, as before the first one.
        QVERIFY(!action(*window, "ActionOpenLogorAdt")->isVisible());

        // The log is read once and filtered twice, since stop has already destroyed the window.
        const QStringList all = stop(window);
        QCOMPARE(tagged(all, "Tallyvox").filter("Created."),
                 (QStringList{"frmAuditRV_1: Created.", "frmAdtMultiDay_2: Created.", "frmAuditRV_3: Created."}));
        // The log gives the broadcast in the same order as the calls the probes recorded.
        QCOMPARE(tagged(all, "MDIUpdTplt"), (QStringList{"frmAuditRV_3 update template call.", "frmAuditRV_1 update template call."}));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
