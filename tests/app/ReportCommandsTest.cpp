// The commands both report windows share with the main window, run the way a
// user runs them: every Help item runs the main window's command once, the
// shortcuts of Copy, Refresh Data and Jump to a Time do what their menu item
// would do at the moment the key is pressed, Ctrl+Q quits and Ctrl+X does
// not, and a template saved with "--- (All Carts) ---" selects it again.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "ReportFixture.h"
#include "app/eventlog/EventLogViewer.h"
#include "app/multiday/MultiDayReportWindow.h"
#include "app/multiday/MultiDaySetupDialog.h"
#include "app/report/AuditReportWindow.h"
#include "app/report/JumpToTimeDialog.h"
#include "app/shell/AboutBox.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Startup.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/StandardKeys.h"
#include "core/report/ReportModel.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// This GUID links the station row written by makeProgramFolder() to the choice that openDay() and
// the refresh test hand to the report window, so both places must use the same value.
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000C3}";
const char* const kStation = "WAAA-FM";
const char* const kAllCartsTemplate = "Everything";

// Closes every modal dialog that comes up and counts them by class name.
class ModalCounter final {
public:
    // A command that opens a dialog with exec() does not return until the dialog closes, so the
    // test could not close it itself. The timer still fires inside the dialog's own event loop and
    // does it from there.
    ModalCounter()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Qt returns the topmost modal here, so stacked dialogs are closed one per tick,
            // innermost first.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The name is read before close(), since a dialog with WA_DeleteOnClose may be
                // gone afterwards.
                m_seen << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        m_timer.start();
    }
    const QStringList& seen() const { return m_seen; }
    void clear() { m_seen.clear(); }

private:
    QTimer m_timer;
    QStringList m_seen;
};

// The class name a modal dialog of type T shows up with.
template <class T>
QStringList classNames()
{
    // The list has exactly one entry, so comparing it with seen() checks the number of dialogs as
    // well as their type: two About boxes would not match.
    return {QString::fromLatin1(T::staticMetaObject.className())};
}

// Hidden viewers are found too, because topLevelWidgets() lists them; callers check visibility
// themselves. Returns null when no viewer exists.
HelpViewer* helpViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<HelpViewer*>(w))
            return viewer;
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every data row,
// so no test sees another's windows or files. The helpers are ordinary private methods so that
// they are not run as tests.
class ReportCommandsTest final : public QObject {
    Q_OBJECT

private:
    // Declared before m_main, so the folder outlives the main window even when members are
    // destroyed without cleanup().
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<MainWindow> m_main;
    // Texts of all message boxes reported since init(), filled by the observer set there.
    QStringList m_boxes;
    DateTime m_day = 0;

    // Only the date part varies: day 7 gives 040719S7.ADT and day 8 gives 040819S7.ADT, both in
    // the audit folder under m_home.
    std::string auditFile(int day) const
    {
        return m_home->path().toStdString() + "/audit/" + formatDateTime("mmddyy", encodeDate(2019, 4, day)) + "S7.ADT";
    }

    // Needs m_home, and must run before the main window is started, since it sets the program
    // folder and fills it with the station, templates and audit files.
    void makeProgramFolder()
    {
        const std::string home = m_home->path().toStdString();
        setProgramFolder(home);
        GeneralDataSet stations;
        stations.add(report_fixture::stationRow(kGUID, kStation, "WAAA-FM", "7", home + "/audit"));
        // The two templates differ only in name and last argument, so any change in the displayed
        // rows when switching between them comes from the cart filter.
        const std::optional<TemplateArray> templates = TemplateArray{
            makeTemplateRecord("Spots", allTransactionTypes(), allStatusTypes(), allChannels(), "", "Spots"),
            makeTemplateRecord(kAllCartsTemplate, allTransactionTypes(), allStatusTypes(), allChannels(), "",
                               std::string(kAllCartsEntry)),
        };
        std::string message;
        QVERIFY2(report_fixture::saveStationsAndTemplates(home, stations, templates, message), message.c_str());
        // The folder must exist before the two day files are written into it.
        std::filesystem::create_directories(home + "/audit");
        for (int day : {7, 8})
            QVERIFY2(report_fixture::writeGeneratedDay(auditFile(day), 2019, 4, day, 200, uint64_t(day), 240, message),
                     message.c_str());
        m_day = encodeDate(2019, 4, 7);
    }

    // The choice is set before the command runs and takes the place of a user picking station and
    // day. Returns null if no window came up.
    AuditReportWindow* openDay()
    {
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        m_main->newAuditReport();
        const auto windows = m_main->findChildren<AuditReportWindow*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    MultiDayReportWindow* openRange(const QString& templateName = QStringLiteral("--- (All Data) ---"))
    {
        // The hook has to be in place before the command below creates the setup dialog. It stays
        // set until cleanup() removes it.
        MultiDayReportWindow::setSetupHook([templateName](MultiDaySetupDialog& dialog) {
            // The zero timer delays the input until the hook has returned and the dialog's event
            // loop runs, so the OK click reaches a running dialog. The template name is captured
            // by value because the lambda outlives this call, and the dialog as context cancels
            // the timer if it is destroyed first.
            QTimer::singleShot(0, &dialog, [&dialog, templateName] {
                dialog.setStationIndex(0);
                dialog.setDates(encodeDate(2019, 4, 7), encodeDate(2019, 4, 8));
                dialog.selectTemplate(templateName);
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
        m_main->newMultiDayAuditReport();
        const auto windows = m_main->findChildren<MultiDayReportWindow*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // A report window of either kind, loaded, in the active main window.
    QWidget* openReport(bool multiDay)
    {
        // The casts are needed because the two window pointer types have no common type for the
        // conditional operator. The result may be null, which the callers check.
        QWidget* window = multiDay ? static_cast<QWidget*>(openRange()) : static_cast<QWidget*>(openDay());
        activateMain();
        return window;
    }

    // Keys reach the shortcuts of the active window. The offscreen platform
    // leaves the activation with a closed popup menu or progress window, so
    // the tests give it back to the main window.
    void activateMain()
    {
        QApplication::setActiveWindow(m_main.get());
        // Activation can arrive later through the event loop, so this waits for it instead of
        // testing once.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_main.get()));
    }

    // Opens the menu as a user does and closes it again without choosing.
    void openAndCloseMenu(QMenu* menu)
    {
        // popup() returns at once, whereas exec() would block here until the menu closed. Showing
        // and hiding still send the menu's aboutToShow and aboutToHide signals, so any handler
        // that updates its items runs.
        menu->popup(QPoint(10, 10));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QTRY_VERIFY(!menu->isVisible());
        activateMain();
    }

    // Searches all descendants by object name. The tests use the result without a null check, so
    // the name must exist in the window.
    static QAction* action(QWidget* window, const char* name)
    {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }

    static QMenu* menu(QWidget* window, const char* name)
    {
        return window->findChild<QMenu*>(QString::fromLatin1(name));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        makeProgramFolder();
        m_boxes.clear();
        MessageService::clearAnswers();
        // Installed before the program starts, so boxes shown during startup are recorded as well.
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
        m_main = report_fixture::startProgram([](MainWindow& main) {
            registerAuditReportWindow(main);
            registerMultiDayReportWindow(main);
        });
        QVERIFY(m_main != nullptr);
        activateMain();
    }

    void cleanup()
    {
        // The main window goes first, while its folder and the observer still exist. The hook and
        // observer are static and the observer captures this fixture, so both are reset before the
        // folder is removed.
        m_main.reset();
        MultiDayReportWindow::setSetupHook({});
        MessageService::setObserver({});
        MessageService::clearAnswers();
        m_home.reset();
    }

    // Two rows, so each test that uses this table runs once per window kind. The other _data slots
    // call this one to share it.
    void helpItemsRunTheMainCommandOnce_data()
    {
        QTest::addColumn<bool>("multiDay");
        QTest::newRow("single-day") << false;
        QTest::newRow("multi-day") << true;
    }

    void helpItemsRunTheMainCommandOnce()
    {
        QFETCH(bool, multiDay);
        QWidget* window = openReport(multiDay);
        QVERIFY(window != nullptr);
        // Created only after the report is open; a running counter could close the multi-day setup
        // dialog before it was filled in.
        ModalCounter modals;

        action(window, "mnuAbout")->trigger();
        QTRY_COMPARE(modals.seen(), classNames<AboutDialog>());

        modals.clear();
        // The log file must be on disk before the viewer is asked to open.
        QTRY_VERIFY(QFile::exists(m_home->filePath(QStringLiteral("Tallyvox_EventLog.txt"))));
        action(window, "mnuViewEventLog")->trigger();
        QTRY_COMPARE(modals.seen(), classNames<EventLogViewer>());

        const std::pair<const char*, int> topics[] = {
            {"mnuWhatsNew", kTopicWhatsNew},
            {"mnuTroubleShootingHelp", kTopicTroubleShooting},
            {"mnuHelpContents", kHelpContents},
        };
        modals.clear();
        for (const auto& [name, topic] : topics) {
            action(window, name)->trigger();
            HelpViewer* viewer = helpViewer();
            QVERIFY(viewer != nullptr);
            QTRY_VERIFY(viewer->isVisible());
            QCOMPARE(viewer->browser()->source(), helpTopicUrl(topic));
        }
        // Help topics must open without any modal dialog. m_boxes reaches back to init(), so this
        // also covers opening the report and the earlier commands.
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(m_boxes.isEmpty());

        // The View menu's main-window switches reach the main window too.
        action(window, "mnuShowToolbar")->setChecked(false);
        // trigger() flips a checkable action. Starting from unchecked, the first trigger checks it
        // and shows the toolbar, and the second unchecks it and hides it. The setChecked(false)
        // above gives a known start without emitting triggered().
        action(window, "mnuShowToolbar")->trigger();
        QVERIFY(m_main->toolbarShown());
        action(window, "mnuShowToolbar")->trigger();
        QVERIFY(!m_main->toolbarShown());
        action(window, "mnuTabbedWindows")->trigger();
        QVERIFY(m_main->tabbedMDI());
    }

    void copyWorksAfterTheEditMenuWasOpenedWithoutASelection_data()
    {
        helpItemsRunTheMainCommandOnce_data();
    }

    void copyWorksAfterTheEditMenuWasOpenedWithoutASelection()
    {
        QFETCH(bool, multiDay);
        QWidget* window = openReport(multiDay);
        QVERIFY(window != nullptr);
        auto* view = window->findChild<ReportView*>();
        QVERIFY(view != nullptr);
        QGuiApplication::clipboard()->clear();

        // The menu is opened while nothing is selected and not opened again later, so the final
        // key press must not depend on the item state left behind by this opening.
        openAndCloseMenu(menu(window, "mnuEdit"));
        // Nothing selected: the key does nothing, as the item would.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

        // With rows selected, the key copies what the menu item copies.
        view->selectPositions({2, 3});
        action(window, "mnuCopyRecords")->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(!copied.isEmpty());
        // Emptied again so that the text compared below can only come from the key press.
        QGuiApplication::clipboard()->clear();
        activateMain();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void refreshAndJumpKeysWorkAfterAFirstLoad()
    {
        // A window before its first day (as between its creation and its
        // first load); its Edit menu is opened then.
        auto* window = new AuditReportWindow(*m_main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The MDI area takes ownership through the subwindow, so the test never deletes the
        // window.
        m_main->mdiArea()->addSubWindow(window)->show();
        openAndCloseMenu(menu(window, "mnuEdit"));
        ModalCounter modals;
        QTest::keyClick(window->reportView(), Qt::Key_F2);
        // 50 ms gives the counter's 5 ms timer several ticks to notice a dialog that should not
        // appear.
        QTest::qWait(50);
        QVERIFY(modals.seen().isEmpty());  // nothing loaded: no jump

        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        window->openAuditFile();
        QVERIFY(window->recordsLoaded());
        activateMain();
        // The file holds 200 records at this point; the check against 300 further down proves that
        // the new count came from F5.
        const std::size_t before = window->model().recordCount();

        // The automation wrote more; F5 reads the day again.
        std::string message;
        // Overwrites the same day's file with 300 records while the window still shows the old
        // ones.
        QVERIFY2(report_fixture::writeGeneratedDay(auditFile(7), 2019, 4, 7, 300, 7, 240, message), message.c_str());
        window->reportView()->setFocus();
        QTest::keyClick(window->reportView(), Qt::Key_F5);
        QCOMPARE(window->model().recordCount(), std::size_t(300));
        QVERIFY(before != 300);

        QTest::keyClick(window->reportView(), Qt::Key_F2);
        // The counter has been running since before the load, so this also shows that loading and
        // refreshing opened no modal dialog.
        QTRY_COMPARE(modals.seen(), classNames<JumpToTimeDialog>());
    }

    void ctrlXNoLongerQuitsCtrlQDoes_data()
    {
        helpItemsRunTheMainCommandOnce_data();
    }

    void ctrlXNoLongerQuitsCtrlQDoes()
    {
        QFETCH(bool, multiDay);
        QWidget* window = openReport(multiDay);
        QVERIFY(window != nullptr);
        auto* view = window->findChild<ReportView*>();
        view->setFocus();
        // Ctrl+X is tried first because Ctrl+Q ends the run by closing the main window.
        QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
        QTest::qWait(20);
        QVERIFY(m_main->isVisible());
        QCOMPARE(action(window, "mnuExit")->shortcut(), quitShortcut());
        // Report windows have an action with the same name, so a recursive search from the main
        // window could return theirs.
        QCOMPARE(m_main->findChild<QAction*>(QStringLiteral("mnuExit"), Qt::FindDirectChildrenOnly)->shortcut(),
                 quitShortcut());
        // Without this, two actions with no shortcut at all would pass the comparisons above.
        QVERIFY(!quitShortcut().isEmpty());
        QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!m_main->isVisible());
    }

    void allCartsTemplateSelectsAllCarts()
    {
        // Single-day window: the template list, after a template with a category.
        AuditReportWindow* day = openDay();
        QVERIFY(day != nullptr);
        auto* templates = day->findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"));
        QVERIFY(templates != nullptr);
        std::size_t spots = 0;
        // Spots comes first so that the all-carts template has a category filter to replace.
        for (const char* name : {"Spots", kAllCartsTemplate}) {
            const int index = templates->findText(QString::fromLatin1(name));
            QVERIFY2(index >= 0, name);
            templates->setCurrentIndex(index);
            // setCurrentIndex() does not emit activated(), which Qt sends only for a user's
            // choice, so it is emitted by hand.
            emit templates->activated(index);
            // Keeps the count of the first pass. If Spots displayed nothing, the second pass would
            // store the all-carts count and the strict comparison below would fail.
            if (spots == 0)
                spots = day->model().countDisplayed();
        }
        QCOMPARE(day->findChild<QComboBox*>(QStringLiteral("OvcCBMasks"))->currentText(),
                 QStringLiteral("--- (All Carts) ---"));
        QCOMPARE(day->model().cartFilterName(), std::string(kAllCartsEntry));
        QVERIFY(day->model().countDisplayed() > spots);

        // Multi-day window: the template of its setup.
        MultiDayReportWindow* range = openRange(QString::fromLatin1(kAllCartsTemplate));
        QVERIFY(range != nullptr);
        QCOMPARE(range->findChild<QComboBox*>(QStringLiteral("OvcCBMasks"))->currentText(),
                 QStringLiteral("--- (All Carts) ---"));
        QCOMPARE(range->model().cartFilterName(), std::string(kAllCartsEntry));
        // All carts is held as an empty mask list, not as a mask that matches everything.
        QVERIFY(range->model().cartMasks().empty());
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(ReportCommandsTest)
#include "ReportCommandsTest.moc"
