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
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "ReportFixture.h"
#include "app/eventlog/LogView.h"
#include "app/multiday/AdtMultiDay.h"
#include "app/multiday/MDSelectDlg.h"
#include "app/report/AdtRV.h"
#include "app/report/JmpToTime.h"
#include "app/shell/AboutBox.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/MDIMain.h"
#include "app/shell/Startup.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/StandardKeys.h"
#include "core/report/ReportModel.h"

using namespace tvx;
using namespace tvx::app;

namespace {

const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000C3}";
const char* const kStation = "WAAA-FM";
const char* const kAllCartsTemplate = "Everything";

// Closes every modal dialog that comes up and counts them by class name.
class ModalCounter final {
public:
    ModalCounter()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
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

TfrmHelpViewer* helpViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<TfrmHelpViewer*>(w))
            return viewer;
    return nullptr;
}

} // namespace

class ReportCommandsTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TfrmMDIMain> m_main;
    QStringList m_boxes;
    TDateTime m_day = 0;

    std::string auditFile(int day) const
    {
        return m_home->path().toStdString() + "/audit/" + FormatDateTime("mmddyy", EncodeDate(2019, 4, day)) + "S7.ADT";
    }

    void makeProgramFolder()
    {
        const std::string home = m_home->path().toStdString();
        SetProgramFolder(home);
        TGeneralDataSet stations;
        stations.Add(report_fixture::StationRow(kGUID, kStation, "WAAA-FM", "7", home + "/audit"));
        const std::optional<TTemplateArray> templates = TTemplateArray{
            MakeTemplateRecord("Spots", AllTxnTypes(), AllStatusTypes(), AllChannels(), "", "Spots"),
            MakeTemplateRecord(kAllCartsTemplate, AllTxnTypes(), AllStatusTypes(), AllChannels(), "",
                               std::string(kAllCartsEntry)),
        };
        std::string message;
        QVERIFY2(report_fixture::SaveStationsAndTemplates(home, stations, templates, message), message.c_str());
        std::filesystem::create_directories(home + "/audit");
        for (int day : {7, 8})
            QVERIFY2(report_fixture::WriteGeneratedDay(auditFile(day), 2019, 4, day, 200, uint64_t(day), 240, message),
                     message.c_str());
        m_day = EncodeDate(2019, 4, 7);
    }

    TfrmAuditRV* openDay()
    {
        TfrmAuditRV::SetNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        m_main->NewAuditReport();
        const auto windows = m_main->findChildren<TfrmAuditRV*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    TfrmAdtMultiDay* openRange(const QString& templateName = QStringLiteral("--- (All Data) ---"))
    {
        TfrmAdtMultiDay::SetSetupHook([templateName](TfrmMDSelectDlg& dialog) {
            QTimer::singleShot(0, &dialog, [&dialog, templateName] {
                dialog.SetStationIndex(0);
                dialog.SetDates(EncodeDate(2019, 4, 7), EncodeDate(2019, 4, 8));
                dialog.SelectTemplate(templateName);
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
        m_main->NewMultiDayAuditReport();
        const auto windows = m_main->findChildren<TfrmAdtMultiDay*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // A report window of either kind, loaded, in the active main window.
    QWidget* openReport(bool multiDay)
    {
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
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_main.get()));
    }

    // Opens the menu as a user does and closes it again without choosing.
    void openAndCloseMenu(QMenu* menu)
    {
        menu->popup(QPoint(10, 10));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QTRY_VERIFY(!menu->isVisible());
        activateMain();
    }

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
        TMessageService::clearAnswers();
        TMessageService::setObserver([this](const QString& text, TMsgDlgType, TMsgDlgButtons) { m_boxes << text; });
        m_main = report_fixture::StartProgram([](TfrmMDIMain& main) {
            pRegisterAuditReportWindow(main);
            pRegisterMultiDayReportWindow(main);
        });
        QVERIFY(m_main != nullptr);
        activateMain();
    }

    void cleanup()
    {
        m_main.reset();
        TfrmAdtMultiDay::SetSetupHook({});
        TMessageService::setObserver({});
        TMessageService::clearAnswers();
        m_home.reset();
    }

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
        ModalCounter modals;

        action(window, "mnuAbout")->trigger();
        QTRY_COMPARE(modals.seen(), QStringList{QStringLiteral("tvx::app::TfrmAboutDX")});

        modals.clear();
        QTRY_VERIFY(QFile::exists(m_home->filePath(QStringLiteral("Tallyvox_EventLog.txt"))));
        action(window, "mnuViewEventLog")->trigger();
        QTRY_COMPARE(modals.seen(), QStringList{QStringLiteral("tvx::app::TfrmLogView")});

        const std::pair<const char*, int> topics[] = {
            {"mnuWhatsNew", kTopicWhatsNew},
            {"mnuTroubleShootingHelp", kTopicTroubleShooting},
            {"mnuHelpContents", kHelpContents},
        };
        modals.clear();
        for (const auto& [name, topic] : topics) {
            action(window, name)->trigger();
            TfrmHelpViewer* viewer = helpViewer();
            QVERIFY(viewer != nullptr);
            QTRY_VERIFY(viewer->isVisible());
            QCOMPARE(viewer->browser()->source(), fHelpTopicUrl(topic));
        }
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(m_boxes.isEmpty());

        // The View menu's main-window switches reach the main window too.
        action(window, "mnuShowToolbar")->setChecked(false);
        action(window, "mnuShowToolbar")->trigger();
        QVERIFY(m_main->toolbarShown());
        action(window, "mnuShowToolbar")->trigger();
        QVERIFY(!m_main->toolbarShown());
        action(window, "mnuTabbedWindows")->trigger();
        QVERIFY(m_main->TabbedMDI());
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
        auto* view = window->findChild<TOvcDataReportView*>();
        QVERIFY(view != nullptr);
        QGuiApplication::clipboard()->clear();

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
        QGuiApplication::clipboard()->clear();
        activateMain();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void refreshAndJumpKeysWorkAfterAFirstLoad()
    {
        // The window starts without a day; its Edit menu is opened then.
        TfrmAuditRV::SetNextOpenChoice(QString(), 0);
        m_main->NewAuditReport();
        TfrmAuditRV* window = m_main->findChild<TfrmAuditRV*>();
        QVERIFY(window != nullptr);
        openAndCloseMenu(menu(window, "mnuEdit"));
        ModalCounter modals;
        QTest::keyClick(window->ReportView(), Qt::Key_F2);
        QTest::qWait(50);
        QVERIFY(modals.seen().isEmpty());  // nothing loaded: no jump

        TfrmAuditRV::SetNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        window->pOpenAuditFile();
        QVERIFY(window->RecordsLoaded());
        activateMain();
        const std::size_t before = window->Model().RecordCount();

        // The automation wrote more; F5 reads the day again.
        std::string message;
        QVERIFY2(report_fixture::WriteGeneratedDay(auditFile(7), 2019, 4, 7, 300, 7, 240, message), message.c_str());
        window->ReportView()->setFocus();
        QTest::keyClick(window->ReportView(), Qt::Key_F5);
        QCOMPARE(window->Model().RecordCount(), std::size_t(300));
        QVERIFY(before != 300);

        QTest::keyClick(window->ReportView(), Qt::Key_F2);
        QTRY_COMPARE(modals.seen(), QStringList{QStringLiteral("tvx::app::TfrmJmpToTime")});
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
        auto* view = window->findChild<TOvcDataReportView*>();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
        QTest::qWait(20);
        QVERIFY(m_main->isVisible());
        QCOMPARE(action(window, "mnuExit")->shortcut(), quitShortcut());
        QCOMPARE(m_main->findChild<QAction*>(QStringLiteral("mnuExit"), Qt::FindDirectChildrenOnly)->shortcut(),
                 quitShortcut());
        QVERIFY(!quitShortcut().isEmpty());
        QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!m_main->isVisible());
    }

    void allCartsTemplateSelectsAllCarts()
    {
        // Single-day window: the template list, after a template with a category.
        TfrmAuditRV* day = openDay();
        QVERIFY(day != nullptr);
        auto* templates = day->findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"));
        QVERIFY(templates != nullptr);
        std::size_t spots = 0;
        for (const char* name : {"Spots", kAllCartsTemplate}) {
            const int index = templates->findText(QString::fromLatin1(name));
            QVERIFY2(index >= 0, name);
            templates->setCurrentIndex(index);
            emit templates->activated(index);
            if (spots == 0)
                spots = day->Model().pCountDisplayed();
        }
        QCOMPARE(day->findChild<QComboBox*>(QStringLiteral("OvcCBMasks"))->currentText(),
                 QStringLiteral("--- (All Carts) ---"));
        QCOMPARE(day->Model().CartFilterName(), std::string(kAllCartsEntry));
        QVERIFY(day->Model().pCountDisplayed() > spots);

        // Multi-day window: the template of its setup.
        TfrmAdtMultiDay* range = openRange(QString::fromLatin1(kAllCartsTemplate));
        QVERIFY(range != nullptr);
        QCOMPARE(range->findChild<QComboBox*>(QStringLiteral("OvcCBMasks"))->currentText(),
                 QStringLiteral("--- (All Carts) ---"));
        QCOMPARE(range->Model().CartFilterName(), std::string(kAllCartsEntry));
        QVERIFY(range->Model().CartMasks().empty());
    }
};

QTEST_MAIN(ReportCommandsTest)
#include "ReportCommandsTest.moc"
