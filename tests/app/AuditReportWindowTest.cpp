// The single-day report window on a small program folder: opening a day
// through the main window, counts in the status bar, templates, cart
// filters, sorting, jumping, refresh, copy, save, print, the missing-file
// message, the help topics of the controls, and report files byte-equal to
// those of tallyvox-cli.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/report/AuditReportWindow.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainStatusBar.h"
#include "app/shell/SwitcherStatusPanel.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportPrint.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/Templates.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportFileNaming.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "ReportFixture.h"

using namespace tvx;
using namespace tvx::app;
using report_fixture::readAll;

namespace {

// Drives the audit report window inside a complete main window that runs on a temporary program
// folder with one station and one generated day. init builds that folder, starts recording message
// texts and starts the program; cleanup takes the program down before the folder. A test queues
// the station and day with setNextOpenChoice, and an answer for any message box it expects, before
// it triggers the command that needs them. Results are read from the window's model, the main
// status bar, the menus and the recorded texts. Expected values come mostly from the core's own
// functions run on the same data.
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000A7}";
// Expected captions are built from this name, but fileOfOtherDaysIsNoAuditData spells it out in
// its message, so a change here needs one there.
const char* const kStation = "KTVX 101.5 Tallahassee";

} // namespace

// Qt Test calls init and cleanup around each test slot, and around each data row of
// damagedFilesSayWhatIsWrong, so a test may damage files or settings without affecting the next.
class AuditReportWindowTest final : public QObject {
    Q_OBJECT

private:
    // Declared before m_main, so the folder outlives the program when the members are destroyed as
    // well.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<MainWindow> m_main;
    // Filled by the observer set in init; a test that checks for silence or for exactly one
    // message relies on this list.
    QStringList m_boxes;
    // Set by makeProgramFolder. One unit is one day, so m_day + 1 is 01/18/2024, a day without a
    // file.
    DateTime m_day = 0;
    QString m_auditFile;

    QString path(const QString& name) const { return m_home->filePath(name); }

    // A program folder like the demo's: one station (number 7, Eastern time),
    // two cart categories, two templates and one generated day whose file
    // name is written in lower case.
    void makeProgramFolder()
    {
        // The station row, the templates and the audit file all lie under this one folder, which
        // savedFilesMatchTheCommandLineTool later hands to the command-line tool as its home.
        const std::string home = m_home->path().toStdString();
        setProgramFolder(home);
        GeneralDataSet stations;
        stations.add(report_fixture::stationRow(kGUID, kStation, "KTVX-FM", "7", home + "/audit"));
        // The first template narrows the report to played carts of the Spots category, grouped by
        // hour. The second names a category, Jingles, for which the cart filter is expected to end
        // up without a selection.
        const std::optional<TemplateArray> templates = TemplateArray{
            makeTemplateRecord("Spots by Hour", TransactionTypeSet().include(ttPlayCart), allStatusTypes(), allChannels(),
                               kViewHourGroup, "Spots"),
            makeTemplateRecord("Gone Category", allTransactionTypes(), allStatusTypes(), allChannels(), kViewDefault, "Jingles"),
        };
        std::string message;
        QVERIFY2(report_fixture::saveStationsAndTemplates(home, stations, templates, message), message.c_str());

        std::filesystem::create_directories(home + "/audit");
        m_day = encodeDate(2024, 1, 17);
        // The name follows month, day, two-digit year and station code: 01/17/24 and station 7
        // give 011724s7. The report file code is still expected as S7, in upper case.
        m_auditFile = path(QStringLiteral("audit/011724s7.adt"));
        QVERIFY2(report_fixture::writeGeneratedDay(m_auditFile.toStdString(), 2024, 1, 17, 400, 42, 300, message),
                 message.c_str());
    }

    // Queues the choice, then runs the command that uses it. It returns the last report window
    // found under the main window, so null means that none is open at all; a test opening a second
    // one compares it with the first to be sure it is new.
    AuditReportWindow* openDay(DateTime day)
    {
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), day);
        m_main->newAuditReport();
        const auto windows = m_main->findChildren<AuditReportWindow*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    MainStatusBar& bar() { return *m_main->mainStatusBar(); }

    // Takes the expected numbers from the model, so the checks hold for whatever number of records
    // the generated day has.
    void checkCounts(AuditReportWindow& window)
    {
        QCOMPARE(bar().panelText(MainStatusBar::pnlRecords),
                 QStringLiteral("Records: %1").arg(qulonglong(window.model().recordCount())));
        QCOMPARE(bar().panelText(MainStatusBar::pnlDisplayed),
                 QStringLiteral("Displayed: %1").arg(qulonglong(window.model().countDisplayed())));
    }

    // The position counts displayed rows from 0 and must not be negative, because it is converted
    // to an unsigned index; callers check results such as currentPosition first.
    QString realTimeAt(AuditReportWindow& window, long position)
    {
        return QString::fromStdString(window.model().displayText(std::size_t(position), rfRealTime));
    }

    // The sentence for 300 bytes overwritten at offset at of the sound file:
    // the record holding that byte is the first one read wrong, and the
    // record before it the last one read right.
    static QString overwrittenText(const QByteArray& sound, qsizetype at)
    {
        // A parse failure returns its own message as the expected sentence, so the comparison in
        // the test then shows the reason.
        AuditRecordArray records;
        std::string message;
        if (!parseAuditBytes(reinterpret_cast<const uint8_t*>(sound.constData()), std::size_t(sound.size()), records,
                             message))
            return message.c_str();
        // Each record is encoded again to learn its length, and end holds the offset just past
        // record k. The loop stops at the first record that ends beyond at. With lengths 40, 50
        // and 60 and at = 100 the ends are 40, 90 and 150, so k stops at 2: the sentence names
        // record 3 and the time of records[1].
        std::size_t end = 0, k = 0;
        while (k < records.size() && (end += encodeAuditRecord(toRawAuditRecord(records[k])).size()) <= std::size_t(at))
            ++k;
        // With k at 0 there is no earlier record whose time could be named, and with k at the end
        // the offset lies past the last record. Leaving here keeps records[k - 1] in range.
        if (k == 0 || k == records.size())
            return QStringLiteral("the overwrite is not inside the file");
        // January: Eastern standard time, five hours behind UTC.
        const QString after = QDateTime::fromSecsSinceEpoch(records[k - 1].RealTime - 5 * 3600, Qt::UTC)
                                  .toString(QStringLiteral("hh:mm:ss"));
        return QStringLiteral("The audit file 011724s7.adt is damaged near record %1 (after %2); records there may be "
                              "missing or wrong.")
            .arg(k + 1)
            .arg(after);
    }

private slots:
    // The folder comes first because the program reads its stations from it, and the observer is
    // set before the start so that startup messages are recorded too. The two registrations supply
    // the report window and the switcher panel that the tests look up.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        makeProgramFolder();
        m_boxes.clear();
        MessageService::clearAnswers();
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
        m_main = report_fixture::startProgram([](MainWindow& main) {
            registerAuditReportWindow(main);
            registerSwitcherPanel(main);
        });
        QVERIFY(m_main != nullptr);
    }

    void cleanup()
    {
        // The main window goes first, while its folder and the message observer still exist. The
        // observer captures this test object, so it is taken out before the next test sets its
        // own.
        m_main.reset();
        MessageService::setObserver({});
        MessageService::clearAnswers();
        m_home.reset();
    }

    void opensTheDayAndShowsCounts()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        QCOMPARE(window->objectName(), QStringLiteral("frmAuditRV"));
        QVERIFY(window->recordsLoaded());
        QCOMPARE(window->auditFileName(), m_auditFile);  // found whatever the case
        QCOMPARE(window->windowTitle(), QStringLiteral("Adt Rpt: ") + QString::fromLatin1(kStation) +
                                            QStringLiteral(" Jan 17, 2024"));
        AuditRecordArray records;
        std::string message;
        // Loads the same file without the window, which gives an independent record count to hold
        // the model against.
        QVERIFY(AuditEngine().loadAuditFile(records, m_auditFile.toStdString(), message));
        QCOMPARE(window->model().recordCount(), records.size());
        QVERIFY(window->model().countDisplayed() > 0);
        checkCounts(*window);
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), QStringLiteral("File: ") + m_auditFile);
        QCOMPARE(bar().imageIndex(), 1);
        const ReportFileInfo info = window->reportFileInfo();
        QCOMPARE(info.FirstDate, m_day);
        // A single-day report has no second date, and that shows as zero.
        QCOMPARE(info.SecondDate, 0.0);
        QCOMPARE(info.FileCode, std::string("S7"));

        // A second window is numbered by the main window.
        AuditReportWindow* second = openDay(m_day);
        // openDay would return the first window again if no second one had opened, so the pointers
        // are compared before the names.
        QVERIFY(second != window);
        QVERIFY(second->objectName() != window->objectName());
    }

    // The active report's menus stand in the main menu bar, with the main
    // window's Windows menu before Help; closing the report restores the
    // main menus.
    void reportMenusMergeIntoTheMainBar()
    {
        // Reads the bar afresh at each call, so that the same lambda serves before, during and
        // after the report is open.
        auto titles = [this] {
            QStringList list;
            for (QAction* action : m_main->menuBar()->actions())
                list << action->text();
            return list;
        };
        const QStringList own = titles();
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        // The whole ordered list is compared. The fourth title is read from the main window's own
        // menu, since that one is carried over into the report's set.
        QCOMPARE(titles(), (QStringList{QStringLiteral("&File"), QStringLiteral("Edit"), QStringLiteral("&View"),
                                        m_main->findChild<QMenu*>(QStringLiteral("mnuWindows"))->title(),
                                        QStringLiteral("Help")}));
        // The File menu at the front must belong to the report and not to the main window, though
        // both carry the same title.
        QVERIFY(m_main->menuBar()->actions().first()->menu()->parent() != m_main.get());
        QVERIFY(!window->findChild<QMenuBar*>()->isVisible());
        QVERIFY(window->parentWidget()->close());
        // The main menus may return only after some events have run, so the comparison is retried
        // instead of made once.
        QTRY_COMPARE(titles(), own);
    }

    // The second choice goes to the window already open. Its rows of January 17 stay, while
    // reportDate moves to the day asked for, so date and rows can differ after such a message.
    void missingDayKeepsRowsAndTells()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        const std::size_t shown = window->model().countDisplayed();
        MessageService::setNextAnswer(mbOK);
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), m_day + 1);
        window->openAuditFile();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first(), QStringLiteral("Audit file for 01/18/2024 does not exist."));
        QCOMPARE(window->model().countDisplayed(), shown);
        QVERIFY(window->recordsLoaded());
        QCOMPARE(window->reportDate(), m_day + 1);
    }

    // A file named for another day than its records show (a two-digit year
    // of another century, a file copied under the wrong name) holds no audit
    // data for the day: told, and its records never shown, not on refresh either.
    void fileOfOtherDaysIsNoAuditData()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        const std::size_t shown = window->model().countDisplayed();
        const QString other = path(QStringLiteral("audit/012024S7.ADT"));
        // The records of January 17 now also lie under a name for January 20. The name alone
        // therefore matches the chosen day, and the refusal has to come from the times inside the
        // file.
        QVERIFY(QFile::copy(m_auditFile, other));
        MessageService::setNextAnswer(mbOK);
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), encodeDate(2024, 1, 20));
        window->openAuditFile();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first(), QStringLiteral("No audit data for KTVX 101.5 Tallahassee on 01/20/2024.\r\n") + other);
        QCOMPARE(window->model().countDisplayed(), shown);
        // The refresh is aimed at the wrongly named file as well: the old rows must remain, and
        // the status must not report that file as refreshed.
        window->refreshData();
        QCOMPARE(window->model().countDisplayed(), shown);
        QVERIFY(bar().panelText(MainStatusBar::pnlMessage) != QStringLiteral("File Refreshed: ") + other);
    }

    // Windows open wholly inside the report area; the first one, opened
    // maximised as the settings say, is restored to a useful size.
    void windowsOpenInsideTheArea()
    {
        // Must be written before the first window opens. The value 2 stands for maximised, as
        // closingMaximisedStoresTheFormState shows by storing 2 for a maximised window and 0 for a
        // normal one.
        IniFile(settingsPath()).writeInteger("MDIChild", "FormState", 2);
        m_main->resize(1000, 700);
        AuditReportWindow* first = openDay(m_day);
        QVERIFY(first != nullptr);
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(first->parentWidget());
        QVERIFY(sub != nullptr && sub->isMaximized());
        sub->showNormal();
        const QRect area = m_main->mdiArea()->viewport()->rect();
        // The minimum is 640 by 400, or the area's own size where that is smaller, so the check
        // does not ask for a window larger than its area.
        QVERIFY(sub->width() >= std::min(640, area.width()) && sub->height() >= std::min(400, area.height()));
        for (int i = 0; i < 5; ++i)
            QVERIFY(openDay(m_day) != nullptr);
        // Covers the restored window and the five opened after it; a failure prints the geometry
        // that stuck out.
        for (QMdiSubWindow* window : m_main->mdiArea()->subWindowList())
            QVERIFY2(area.contains(window->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(window->x()).arg(window->y())
                                                                      .arg(window->width()).arg(window->height())));
    }

    void commandsFollowTheReportState()
    {
        // A new window whose selection is cancelled, or whose day has no
        // file, does not stay behind empty.
        AuditReportWindow::setNextOpenChoice(QString(), 0);
        // An empty station with day 0 plays the part of a cancelled selection.
        m_main->newAuditReport();
        // The rejected window may be deleted only once events run, so its disappearance is waited
        // for.
        QTRY_VERIFY(m_main->findChild<AuditReportWindow*>() == nullptr);
        QVERIFY(m_main->reportWindows().isEmpty());
        MessageService::setNextAnswer(mbOK);
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), m_day + 1);
        m_main->newAuditReport();
        // A single text in the list also shows that the cancelled selection before it raised no
        // message.
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Audit file for 01/18/2024 does not exist.")});
        QTRY_VERIFY(m_main->findChild<AuditReportWindow*>() == nullptr);

        // An open window stays when a later selection is cancelled, its
        // commands following what it holds.
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        // Emits aboutToShow as opening the menu would, because the commands are brought up to date
        // at that moment; reading isEnabled without it could give an older state.
        const auto enabled = [window](const char* menu, const char* item) {
            emit window->findChild<QMenu*>(QString::fromLatin1(menu))->aboutToShow();
            return window->findChild<QAction*>(QString::fromLatin1(item))->isEnabled();
        };
        AuditReportWindow::setNextOpenChoice(QString(), 0);
        window->openAuditFile();
        // Cancelling in a window that already has a day must not close it, unlike cancelling in a
        // new one.
        QCOMPARE(m_main->reportWindows().size(), 1);
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        window->openAuditFile();
        QVERIFY(enabled("mnuFile", "mnuPrintReport"));
        QVERIFY(enabled("mnuFile", "mnuSaveReport"));
        // The report's File menu, which stands in for the main one, offers Find Aired Items too.
        QVERIFY(window->findChild<QMenu*>(QStringLiteral("mnuFile"))->actions().contains(m_main->findAiredItemsAction()));
        // Help | TroubleShooting offers the dump of the day's raw records, in the bar the user sees.
        QVERIFY(enabled("mnuHelp", "mnuDumpRawData"));
        auto* trouble = window->findChild<QMenu*>(QStringLiteral("mnuTroubleShooting"));
        QVERIFY(trouble != nullptr && trouble->actions().contains(window->findChild<QAction*>(QStringLiteral("mnuDumpRawData"))));
        QVERIFY(m_main->menuBar()->actions().contains(window->findChild<QMenu*>(QStringLiteral("mnuHelp"))->menuAction()));
        QVERIFY(enabled("mnuEdit", "mnuRefreshData"));
        // Copying depends on a selection: the command is off before a row is selected and on right
        // after.
        QVERIFY(!enabled("mnuEdit", "mnuCopyRecords"));
        window->reportView()->selectPositions({0});
        QVERIFY(enabled("mnuEdit", "mnuCopyRecords"));
        // The Default layout is active and cannot be edited, yet the command's text still names
        // it.
        QVERIFY(!enabled("mnuDataViews", "mnuEditLayout"));
        QCOMPARE(window->findChild<QAction*>(QStringLiteral("mnuEditLayout"))->text(),
                 QStringLiteral("Edit Current Layout (Default)"));
    }

    void switcherRowOfAClickedMessage()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        SwitcherStatusPanel* panel = findSwitcherPanel(*m_main);
        QVERIFY(panel != nullptr);
        const ReportModel& model = window->model();
        long found = -1;
        std::optional<SwitcherRowState> state;
        // The loop ends as soon as found is set, so state still belongs to the row at found
        // afterwards. A row counts only if its index fits the panel and at least one bit is 1; an
        // all-zero row would match a panel that had stayed dark.
        for (std::size_t p = 0; p < model.countDisplayed() && found < 0; ++p) {
            state = switcherRowFromMessage(QString::fromStdString(model.displayText(p, rfAction)),
                                            QString::fromStdString(model.displayText(p, rfAgency)));
            if (state && state->RowIndex < kSwitcherRowCount && state->Bits.contains(QLatin1Char('1')))
                found = long(p);
        }
        // Whether such a message occurs depends on the generated day, so its absence skips the
        // test instead of failing it.
        if (found < 0)
            QSKIP("the generated day holds no switcher message with a lit channel");
        ReportView* view = window->reportView();
        // A displayed position is not used as a view row directly; the item model translates it.
        const QModelIndex index = view->itemModel()->indexOfPosition(std::size_t(found));
        // The row has to be scrolled into view first, since the click goes to the centre of its
        // rectangle in the viewport.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QCOMPARE(view->currentPosition(), found);
        // Channels count from 1 and the characters of Bits from 0, so channel 1 is compared with
        // Bits.at(0).
        for (int channel = 1; channel <= kSwitcherChannelCount; ++channel)
            QCOMPARE(panel->lampOn(state->RowIndex, channel), state->Bits.at(channel - 1) == QLatin1Char('1'));
    }

    void renamedStationKeepsTheCaption()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        const QString caption = window->windowTitle();
        // The record is copied, changed and set back into the station list; the window learns of
        // it through updateConfiguration. From then on stationName gives the new name, while the
        // caption keeps the one it was opened with.
        GeneralDataRecord row = m_main->stations().row(0);
        row.setValue(scName, std::string("KTVX Renamed"));
        QVERIFY(m_main->stations().setRow(0, row));
        window->updateConfiguration();
        QCOMPARE(window->stationName(), QStringLiteral("KTVX Renamed"));
        QCOMPARE(window->windowTitle(), caption);
    }

    void closingStoresTheSwitchesAndClearsTheStatus()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        window->findChild<QAction*>(QStringLiteral("mnuHideXStudioRecID"))->trigger();
        // The switch acts on the model's filter at once but reaches the settings file only when
        // the window closes, so the file still reads false here.
        QCOMPARE(IniFile(settingsPath()).readBool("AuditReport", "HideXStudioRecID", false), false);
        QVERIFY(window->model().filter().HideXsRecID);
        QVERIFY(window->parentWidget()->close());
        QVERIFY(IniFile(settingsPath()).readBool("AuditReport", "HideXStudioRecID", false));
        // With its only report closed, the status bar drops the counts, and an image index of -1
        // means that no light is shown.
        QCOMPARE(bar().panelText(MainStatusBar::pnlRecords), QString());
        QCOMPARE(bar().imageIndex(), -1);
    }

    // The station is removed in the preferences while its day is open: the
    // window keeps its rows, tells nobody, and a refresh leaves them too.
    void deletedStationKeepsTheData()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        const std::size_t records = window->model().recordCount();
        const QString first = realTimeAt(*window, 0);
        QVERIFY(m_main->stations().remove(0));
        // Emptied after the removal so that the check below covers just the configuration update
        // and the refresh.
        m_boxes.clear();
        window->updateConfiguration();
        window->findChild<QAction*>(QStringLiteral("mnuRefreshData"))->trigger();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(window->model().recordCount(), records);
        QCOMPARE(realTimeAt(*window, 0), first);
        // Name and file code can no longer come from the station list, so the window has to keep
        // what it took when the day was opened.
        QCOMPARE(window->stationName(), QString::fromLatin1(kStation));
        QCOMPARE(window->reportFileInfo().FileCode, std::string("S7"));
    }

    void firstOpenShowsEveryColumn()
    {
        // Starts from a main window made deliberately small, 640 by 480, so that opening the
        // report has to widen it. Events are processed so that the resize has taken effect before
        // the day is opened.
        m_main->showNormal();
        m_main->resize(640, 480);
        QCoreApplication::processEvents();
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        ReportView* view = window->reportView();
        QCoreApplication::processEvents();
        // Every column shows; where the screen is too narrow for them all,
        // the program has taken the screen's width and the free texts are narrowed.
        const QRect available = m_main->screen()->availableGeometry();
        // True when all columns together are no wider than the list. If not, the main window must
        // at least have taken the full width of the screen.
        const bool fits = view->header()->length() <= view->viewport()->width();
        QVERIFY2(fits || m_main->frameGeometry().width() >= available.width(),
                 qPrintable(QStringLiteral("columns %1, list %2, main %3, screen %4")
                                .arg(view->header()->length())
                                .arg(view->viewport()->width())
                                .arg(m_main->frameGeometry().width())
                                .arg(available.width())));
        // The header section of the description has the same index as its field in the active
        // view, so the distance from the first field gives the column. A view without fields
        // yields 0.
        const int description = window->model().activeView().Fields.size() > 0
            ? view->header()->sectionSize(int(std::find_if(window->model().activeView().Fields.begin(),
                                                           window->model().activeView().Fields.end(),
                                                           [](const ReportViewField& f) { return f.Field == rfDesc; }) -
                                               window->model().activeView().Fields.begin()))
            : 0;
        // Where the columns do not fit, the description must have shrunk to 16 average characters
        // or less; at 7 pixels a character that is 112 pixels.
        QVERIFY(fits || description <= view->fontMetrics().averageCharWidth() * 16);
    }

    void minimizeAllAndCascadeFromMaximisedWindows()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(openDay(m_day) != nullptr);
        auto* area = m_main->findChild<QMdiArea*>();
        QVERIFY(area != nullptr);
        const QList<QMdiSubWindow*> subs = area->subWindowList();
        QCOMPARE(subs.size(), 3);
        // One window is maximised beforehand, because that state has to be undone by the command
        // as well.
        subs.last()->showMaximized();
        QVERIFY(subs.last()->isMaximized());
        // Events are processed after each command so that the new window states and titles are in
        // place when they are checked.
        const auto trigger = [this](const char* name) {
            m_main->findChild<QAction*>(QString::fromLatin1(name))->trigger();
            QCoreApplication::processEvents();
        };
        trigger("mnuMinimizeAll");
        for (QMdiSubWindow* sub : subs) {
            QVERIFY(sub->isMinimized());
            // Only the start of a minimised title shows: the day comes first.
            QCOMPARE(sub->windowTitle(), QStringLiteral("Jan 17, 2024 ") + QString::fromLatin1(kStation));
        }
        // Restored, a window has its full caption again.
        for (QMdiSubWindow* sub : subs)
            sub->showNormal();
        QCoreApplication::processEvents();
        // The sub-window took a shorter title while minimised; the report widget's own title is
        // the reference for the full one.
        QCOMPARE(subs.first()->windowTitle(), subs.first()->widget()->windowTitle());
        QVERIFY(subs.first()->windowTitle().startsWith(QStringLiteral("Adt Rpt: ")));

        subs.first()->showMaximized();
        trigger("mnuCascade");
        // Starts at -1, -1 so that a first window placed at 0, 0 passes the strict comparison.
        // After that each window must lie further right and further down than the one before it.
        QPoint previous(-1, -1);
        for (QMdiSubWindow* sub : area->subWindowList()) {
            QVERIFY(!sub->isMaximized());
            QCOMPARE(sub->size(), subs.first()->size());
            QVERIFY(sub->pos().x() > previous.x() && sub->pos().y() > previous.y());
            QVERIFY(area->viewport()->rect().contains(sub->geometry()));
            previous = sub->pos();
        }
    }

    void dumpWritesTheRawRecords()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        QAction* dump = window->findChild<QAction*>(QStringLiteral("mnuDumpRawData"));
        QVERIFY(dump != nullptr);
        m_boxes.clear();
        // Answering No keeps the test from opening a viewer on the dump.
        MessageService::setNextAnswer(mbNo);
        dump->trigger();
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Do you want to view the dumped data?")});
        // The dump goes to the program folder and not beside the audit file, and takes over the
        // audit file's base name.
        const QString written = path(QStringLiteral("011724s7.DMP"));
        const QString expected = path(QStringLiteral("expected.DMP"));
        AuditRecordArray records;
        std::string message;
        AuditEngine audit;
        QVERIFY(audit.loadAuditFile(records, m_auditFile.toStdString(), message));
        QVERIFY(audit.dumpAuditRecords(records, expected.toStdString()));
        // Keeps two empty results from passing as equal in the next comparison.
        QVERIFY(!readAll(written).isEmpty());
        QCOMPARE(readAll(written), readAll(expected));
    }

    // The window state is kept for the next window only while display
    // settings are saved and windows are not tabbed.
    void closingMaximisedStoresTheFormState()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        QVERIFY(!m_main->tabbedMDI());
        window->parentWidget()->showMaximized();
        QVERIFY(window->parentWidget()->close());
        // The default of -1 tells a missing key from a stored 0 or 2.
        QCOMPARE(IniFile(settingsPath()).readInteger("MDIChild", "FormState", -1), 2);

        window = openDay(m_day);
        QVERIFY(window != nullptr);
        window->parentWidget()->showNormal();
        QVERIFY(window->parentWidget()->close());
        QCOMPARE(IniFile(settingsPath()).readInteger("MDIChild", "FormState", -1), 0);

        // Tabbed windows are always maximised; that state is not kept.
        window = openDay(m_day);
        QVERIFY(window != nullptr);
        m_main->setTabbedMDI(true);
        window->parentWidget()->showMaximized();
        QVERIFY(window->parentWidget()->close());
        // The 0 left by the previous window must survive; a 2 here would mean that the maximised
        // state of a tabbed window had been stored.
        QCOMPARE(IniFile(settingsPath()).readInteger("MDIChild", "FormState", -1), 0);
    }

    void templatesCartFiltersAndSort()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        auto* templates = window->findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"));
        auto* masks = window->findChild<QComboBox*>(QStringLiteral("OvcCBMasks"));
        auto* views = window->findChild<QComboBox*>(QStringLiteral("OvcViewCB"));
        QVERIFY(templates && masks && views);
        // The entry for all data plus the two templates of makeProgramFolder.
        QCOMPARE(templates->count(), 3);
        QCOMPARE(templates->itemText(0), QStringLiteral("--- (All Data) ---"));
        QCOMPARE(masks->itemText(0), QStringLiteral("--- (All Carts) ---"));
        const std::size_t all = window->model().countDisplayed();

        templates->setCurrentIndex(templates->findText(QStringLiteral("Spots by Hour")));
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to make the window react.
        emit templates->activated(templates->currentIndex());
        QCOMPARE(masks->currentText(), QStringLiteral("Spots"));
        QCOMPARE(window->model().activeView().Name, std::string(kViewHourGroup));
        QCOMPARE(views->currentData().toString(), QString::fromLatin1(kViewHourGroup.data()));
        const std::size_t spots = window->model().countDisplayed();
        // The filter must keep some rows and drop others; without the lower bound the loop below
        // could pass without checking a row.
        QVERIFY(spots > 0 && spots < all);
        // A search for '3' limited to position 0 tests whether the cart number starts with it, as
        // numbers of the Spots category do.
        for (std::size_t p = 0; p < spots; ++p)
            QVERIFY(window->model().displayText(p, rfCartNo).rfind('3', 0) == 0);
        checkCounts(*window);
        // The light is 1 while the report matches its template and turns to 3 further down, once a
        // cart filter is chosen by hand.
        QCOMPARE(bar().imageIndex(), 1);

        // A template whose category is gone leaves the cart filter without a selection.
        templates->setCurrentIndex(templates->findText(QStringLiteral("Gone Category")));
        emit templates->activated(templates->currentIndex());
        QCOMPARE(masks->currentIndex(), -1);

        // Choosing a cart filter by hand marks the report changed.
        masks->setCurrentIndex(0);
        emit masks->activated(0);
        QCOMPARE(window->model().countDisplayed(), all);
        checkCounts(*window);
        QCOMPARE(bar().imageIndex(), 3);

        // Sorting on the cart number, descending.
        QVERIFY(window->reportView()->setSort(rfCartNo, true));
        const std::size_t n = window->model().countDisplayed();
        // Compares just the first and last rows as text; equal numbers are allowed.
        QVERIFY(window->model().displayText(0, rfCartNo) >= window->model().displayText(n - 1, rfCartNo));
    }

    void jumpAndRefreshKeepThePosition()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        // Through the dialog: noon.
        QTimer::singleShot(0, [] {
            // Runs inside the modal dialog's event loop. The timer has to be set before the
            // command is triggered, because trigger returns only after the dialog has closed.
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Jump to Time"));
            dialog->findChild<QTimeEdit*>(QStringLiteral("edtTime"))->setTime(QTime(12, 0));
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        window->findChild<QAction*>(QStringLiteral("mnuJumpToTime"))->trigger();
        const long noon = window->reportView()->currentPosition();
        QVERIFY(noon > 0);
        QVERIFY(realTimeAt(*window, noon) >= QStringLiteral("12:00:00"));
        // With the check before it, this pins the row down as the first at or after noon: the row
        // itself is not earlier, the one above it is.
        QVERIFY(realTimeAt(*window, noon - 1) < QStringLiteral("12:00:00"));

        // Refresh returns to the first row at or after the current row's time.
        const long position = window->jumpToTime(QTime(15, 30));
        QVERIFY(position > 0);
        const QString time = realTimeAt(*window, position);
        window->refreshData();
        const long after = window->reportView()->currentPosition();
        QVERIFY(after >= 0);
        // Compares times, not positions. Several records can share a second, and the refresh goes
        // to the first of them, so the position itself may move up.
        QCOMPARE(realTimeAt(*window, after), time);
        QVERIFY(after == 0 || realTimeAt(*window, after - 1) < time);
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), QStringLiteral("File Refreshed: ") + m_auditFile);
        checkCounts(*window);
    }

    // Damaged files: the status names what is wrong with an amber light, and
    // keeps saying it until a sound file is loaded.
    void damagedFilesSayWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("records");
        // The records are written by the program's own writer, so the file reads as 33 separate
        // records. Their type is one the reader does not know, so all 33 are counted but none is
        // displayed.
        AuditFileWriter garbage;
        for (int i = 0; i < 33; ++i) {
            RawAuditRecord r;
            r.RealTime = 0x41414141;
            r.TransactionType = 0x4141;
            r.Fields = {"AAAA", "", "", "", "", ""};
            garbage.add(r);
        }
        QTest::newRow("empty") << QByteArray() << QStringLiteral("The audit file 011724s7.adt holds no records.") << 0;
        QTest::newRow("garbage") << QByteArray::fromStdString(garbage.bytes())
                                 << QStringLiteral("The audit file 011724s7.adt has no readable records (33 records of "
                                                   "unknown type).")
                                 << 33;
        // The bytes "cut" and "overwrite" are markers, not file contents. Qt Test collects the
        // rows before init has made the audit file, so the test itself replaces the bytes and the
        // text; the -1 is not used.
        QTest::newRow("cut") << QByteArray("cut") << QString() << -1;
        QTest::newRow("overwritten inside") << QByteArray("overwrite") << QString() << -1;
    }

    void damagedFilesSayWhatIsWrong()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, records);
        // Read before the file is truncated, since both the damaged versions and the mended file
        // are made from these bytes.
        const QByteArray sound = readAll(m_auditFile);
        QFile file(m_auditFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const bool cut = bytes == "cut";
        const bool overwrite = bytes == "overwrite";
        if (cut)
            bytes = sound.left(sound.size() - 6);
        if (overwrite) {
            // The damage starts in the middle, so there are sound records on both sides. Exactly
            // 300 bytes are replaced by 300, so the file keeps its length and just its contents
            // are wrong.
            const qsizetype at = sound.size() / 2;
            text = overwrittenText(sound, at);
            bytes = sound;
            bytes.replace(at, 300, QByteArray(300, 'A'));
        }
        file.write(bytes);
        file.close();
        // The undamaged records give the count to compare with: a cut in the last text loses no
        // record, the overwrite loses some.
        AuditRecordArray soundRecords;
        std::string message;
        QVERIFY(parseAuditBytes(reinterpret_cast<const uint8_t*>(sound.constData()), std::size_t(sound.size()),
                                soundRecords, message));

        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        QVERIFY(window->recordsLoaded());
        // Damage is told in the status bar alone; a message box would fail here.
        QVERIFY(m_boxes.isEmpty());
        if (cut) {
            // Cut inside its last text, the last record stays, and its time
            // is named.
            QCOMPARE(window->model().recordCount(), soundRecords.size());
            // The last eight characters of the row's time are the hh:mm:ss that the sentence
            // quotes.
            const QString last = realTimeAt(*window, long(window->model().countDisplayed()) - 1).right(8);
            text = QStringLiteral("The audit file 011724s7.adt ends inside a record; its last record (") + last +
                   QStringLiteral(") has a shortened text.");
        } else if (overwrite) {
            QVERIFY(window->model().recordCount() < soundRecords.size());
        } else {
            // The garbage row expects 33 records and the empty row none; in both cases nothing is
            // displayed.
            QCOMPARE(window->model().recordCount(), std::size_t(records));
            QCOMPARE(window->model().countDisplayed(), std::size_t(0));
        }
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), text);
        QCOMPARE(bar().imageIndex(), kDamagedFileImage);
        QVERIFY(bar().panelHint(MainStatusBar::pnlImage).contains(QStringLiteral("damaged")));
        checkCounts(*window);
        // A later status change (another view) keeps the sentence and the light.
        QVERIFY(window->reportView()->setActiveView(std::string(kViewHourGroup)));
        // Changing the view updates the status, and that update must not replace the damage text
        // with the usual one.
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), text);
        QCOMPARE(bar().imageIndex(), kDamagedFileImage);

        // Mended on disk: a refresh gives the usual light (the view chosen
        // above counts as a change from the template).
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The same bytes go back under the same name, and closing the file puts them on disk
        // before the refresh reads it.
        file.write(sound);
        file.close();
        window->refreshData();
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), QStringLiteral("File Refreshed: ") + m_auditFile);
        QCOMPARE(bar().imageIndex(), 3);
    }

    void copySaveAndPrint()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        // Positions with gaps between them show that the copy takes the selected rows and not the
        // range from first to last.
        const std::vector<std::size_t> positions{1, 3, 5};
        window->reportView()->selectPositions(positions);
        // Cleared so that text from an earlier copy cannot satisfy the comparison.
        QApplication::clipboard()->clear();
        window->findChild<QAction*>(QStringLiteral("mnuCopyRecords"))->trigger();
        std::string expected;
        QVERIFY(copyRecordsText(ReportViewRowSource(window->model()), positions, expected));
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(expected));

        for (int code : {3, 4, 6}) {
            const QString mine = path(QStringLiteral("window%1.txt").arg(code));
            const QString core = path(QStringLiteral("core%1.txt").arg(code));
            ReportSaveCall call;
            call.FileName = mine;
            call.Code = code;
            call.IncludeHeader = true;
            // Writes with the given settings directly, without the save dialog.
            window->writeReportFile(call);
            // The status bar says what was written.
            QCOMPARE(bar().panelText(MainStatusBar::pnlMessage),
                     QStringLiteral("Saved %1 rows to %2")
                         .arg(ReportViewRowSource(window->model()).rowCount())
                         .arg(QDir::toNativeSeparators(QFileInfo(mine).absoluteFilePath())));
            std::string message;
            // The core writes the same rows with the same code, header choice, call letters and
            // day, so the two files must agree byte for byte.
            QVERIFY(saveReport(ReportViewRowSource(window->model()), core.toStdString(), code, true, "KTVX-FM", m_day,
                                "core", message));
            const QByteArray bytes = readAll(mine);
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(bytes, readAll(core));
        }

        const QString pdf = path(QStringLiteral("report.pdf"));
        QTimer::singleShot(0, [pdf] {
            auto* dialog = qobject_cast<ReportPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("cbPrinter"));
            // The PDF file is the last entry of the printer list, after whatever printers the
            // machine has, so it is found by count and not by a fixed index.
            printer->setCurrentIndex(printer->count() - 1);
            dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(pdf);
            dialog->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        });
        QVERIFY(window->printReport());
        // The status names the file and its pages, as pdfinfo counts them.
        const QString printed = report_fixture::pdfPrintedStatus(pdf);
        QVERIFY(!printed.isEmpty());
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), printed);
        QProcess process;
        // The printed text is checked through the external pdftotext program, which therefore has
        // to be installed where the tests run.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains(QString::fromLatin1(kStation) + QStringLiteral(" Audit Report for January 17, 2024")),
                 qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("[ Default View - Sorted on Real Time ]")));

        // Another view chosen in the dialog: the subtitle names the view printed.
        const QString hourly = path(QStringLiteral("hourly.pdf"));
        QTimer::singleShot(0, [hourly] {
            auto* dialog = qobject_cast<ReportPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // The dialog starts on the last choice made in the program: the PDF file.
            auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("cbPrinter"));
            // Holds only because the first print in this test chose the PDF entry; the two prints
            // must stay in this order.
            QCOMPARE(printer->currentIndex(), printer->count() - 1);
            auto* views = dialog->findChild<QComboBox*>(QStringLiteral("cbView"));
            views->setCurrentIndex(views->findText(QStringLiteral("Group By Hour")));
            dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(hourly);
            dialog->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        });
        QVERIFY(window->printReport());
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), hourly, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString hourlyText = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(hourlyText.contains(QStringLiteral("[ Group By Hour View - Sorted on Real Time ]")),
                 qPrintable(hourlyText.left(400)));
        QVERIFY(!hourlyText.contains(QStringLiteral("Default View")));
        // The view picked in the print dialog applies to the printout alone; the window keeps its
        // own.
        QCOMPARE(window->model().activeView().Name, std::string(kViewDefault));
    }

    void controlsCarryTheirHelpTopics()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        // Pairs each control's object name with its help topic. A renamed control or renumbered
        // topic has to be changed here too.
        const std::pair<const char*, int> controls[] = {
            {"OvcViewCB", 16019}, {"OvcCBMasks", 16020}, {"OvcCBTemplates", 16021}, {"OvcDataRVAudit", 16023}};
        for (const auto& [name, topic] : controls) {
            auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control != nullptr, name);
            QCOMPARE(control->property("helpTopic").toInt(), topic);
            QVERIFY(helpTopicExists(topic));
            QCOMPARE(control->whatsThis(), whatsThisText(topic));
            // Needed beside the comparison above, since two empty texts would be equal.
            QVERIFY(!control->whatsThis().isEmpty());
        }
    }

    // Every format, written by the window and by the command-line tool for the
    // same program folder, station, day, template and header choice.
    void savedFilesMatchTheCommandLineTool()
    {
        AuditReportWindow* window = openDay(m_day);
        QVERIFY(window != nullptr);
        const QString tmplt = QStringLiteral("Spots by Hour");
        auto* templates = window->findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"));
        templates->setCurrentIndex(templates->findText(tmplt));
        emit templates->activated(templates->currentIndex());
        // Confirms that the template has taken effect before anything is saved; the tool applies
        // the same template by name.
        QCOMPARE(window->model().activeView().Name, std::string(kViewHourGroup));

        // Format is the tool's name for a format and Index the position of the same one for
        // reportFormat, so the two must stay in step.
        struct Case {
            const char* Format;
            int Index;
            bool Header;
        };
        // Headers are on for 0, 2 and 4 and off for 1 and 3, so both choices are covered, though
        // not for each format.
        const Case cases[] = {
            {"padded", 0, true}, {"tabbed", 1, false}, {"csv", 2, true}, {"cbsi", 3, false}, {"selector", 4, true}};
        for (const Case& c : cases) {
            const QString mine = path(QStringLiteral("window-%1.out").arg(QLatin1String(c.Format)));
            const QString cli = path(QStringLiteral("cli-%1.out").arg(QLatin1String(c.Format)));
            ReportSaveCall call;
            call.FileName = mine;
            // The window takes a format code and not the index, so the index is looked up first.
            call.Code = reportFormat(c.Index).Code;
            call.IncludeHeader = c.Header;
            window->writeReportFile(call);

            // The date repeats m_day as text and must be changed along with it. The header is off
            // unless --header is added, hence the separate step below.
            QStringList args{QStringLiteral("report"),   QStringLiteral("--home"),     m_home->path(),
                             QStringLiteral("--station"), QString::fromLatin1(kGUID), QStringLiteral("--date"),
                             QStringLiteral("2024-01-17"), QStringLiteral("--template"), tmplt,
                             QStringLiteral("--format"),  QLatin1String(c.Format),    QStringLiteral("-o"),
                             cli};
            if (c.Header)
                args << QStringLiteral("--header");
            QProcess process;
            // The path is a string literal defined by the build, as QStringLiteral requires, so
            // the tool must be built before this test runs.
            process.start(QStringLiteral(TALLYVOX_CLI_PATH), args);
            QVERIFY(process.waitForFinished(60000));
            // Checks for a crash as well as for the exit code, and shows the tool's error output
            // when either is wrong.
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                     process.readAllStandardError().constData());

            const QByteArray bytes = readAll(mine);
            QVERIFY2(!bytes.isEmpty(), c.Format);
            // A plain comparison with the format's name as message says which of the five differs,
            // which matters inside a loop.
            QVERIFY2(bytes == readAll(cli), c.Format);
        }
    }
};

// Provides main with a QApplication, which the widgets need. The moc file follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(AuditReportWindowTest)
#include "AuditReportWindowTest.moc"
