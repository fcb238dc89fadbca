// Follow Live in the single-day report window: records appended to the day's
// audit file become rows while it is on, a record still being written waits,
// the selection and the rows in sight stay (the list follows only from its
// end), a replaced file is read anew with a note, a removed one is named once
// and followed again when it is back, and turning it off stops it.

#include <QAbstractItemModelTester>
#include <QAction>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/report/AuditReportWindow.h"
#include "app/shell/MainStatusBar.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/Templates.h"
#include "core/report/ReportViews.h"
#include "core/settings/Stations.h"
#include "ReportFixture.h"

using namespace tvx;
using namespace tvx::app;

namespace {

const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000C3}";
// 2024-01-17 in Eastern standard time (UTC-5): local midnight and the day's last second.
constexpr int32_t kDayStart = 1705449600 + 5 * 3600;
constexpr int32_t kDayLast = kDayStart + 86399;

std::string recordBytes(const std::string& cart, int32_t realTime)
{
    RawAuditRecord r;
    r.RealTime = realTime;
    r.TransactionType = ttAutoOn;
    r.LogTime = realTime;
    r.Status = stOk;
    r.Fields = {cart, "", "Live " + cart, "", "", ""};
    return encodeAuditRecord(r);
}

void appendTo(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

} // namespace

class FollowLiveTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<MainWindow> m_main;
    std::string m_file;

    AuditReportWindow* openDay()
    {
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), encodeDate(2024, 1, 17));
        m_main->newAuditReport();
        const auto windows = m_main->findChildren<AuditReportWindow*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    QAction* toolbarToggle() const { return m_main->findChild<QAction*>(QStringLiteral("ActionFollowLive")); }

    static ReportView* listOf(AuditReportWindow* window)
    {
        return window->findChild<ReportView*>(QStringLiteral("OvcDataRVAudit"));
    }

    // The cart number of the row at a display position.
    static QString cartAt(AuditReportWindow* window, std::size_t position)
    {
        return QString::fromStdString(window->model().displayText(position, rfCartNo));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        const std::string home = m_home->path().toStdString();
        setProgramFolder(home);
        GeneralDataSet stations;
        stations.add(report_fixture::stationRow(kGUID, "KTVX 101.5 Tallahassee", "KTVX-FM", "7", home + "/audit",
                                                "Eastern Standard Time", false));
        std::string message;
        QVERIFY2(report_fixture::saveStationsAndTemplates(home, stations, TemplateArray{}, message), message.c_str());
        std::filesystem::create_directories(home + "/audit");
        m_file = home + "/audit/011724S7.ADT";
        // The generated day ends an hour before midnight, so rows at the day's
        // last second come after every row.
        QVERIFY2(report_fixture::writeGeneratedDay(m_file, 2024, 1, 17, 400, 5, 300, message, 82800),
                 message.c_str());
        MessageService::clearAnswers();
        m_main = report_fixture::startProgram([](MainWindow& main) { registerAuditReportWindow(main); });
        QVERIFY(m_main != nullptr);
    }

    void cleanup()
    {
        m_main.reset();
        MessageService::clearAnswers();
        FileDialogs::clearFileNames();
        m_home.reset();
    }

    void appendedRecordsArriveWhileOn()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        ReportView* list = listOf(window);
        QVERIFY(list != nullptr);
        QAbstractItemModelTester tester(list->itemModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::size_t before = window->model().recordCount();
        const std::size_t shown = window->model().countDisplayed();
        QVERIFY(before > 0);

        QAction* toggle = toolbarToggle();
        QVERIFY(toggle != nullptr && toggle->isEnabled() && !toggle->isChecked());
        toggle->trigger();
        QVERIFY(window->followingLive());
        QVERIFY(toggle->isChecked());
        auto* menuItem = window->findChild<QAction*>(QStringLiteral("mnuFollowLive"));
        QVERIFY(menuItem != nullptr && menuItem->isChecked());

        // A row selected near the top, the list at its top.
        list->selectPositions({3});
        list->scrollToTop();
        const QString selected = cartAt(window, 3);

        // Two whole records and the first half of a third.
        const std::string third = recordBytes("LIVE3", kDayLast);
        appendTo(m_file, recordBytes("LIVE1", kDayLast) + recordBytes("LIVE2", kDayLast) + third.substr(0, 30));
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), before + 2, 3000);
        QCOMPARE(window->model().countDisplayed(), shown + 2);
        QCOMPARE(cartAt(window, shown), QStringLiteral("LIVE1"));
        QCOMPARE(cartAt(window, shown + 1), QStringLiteral("LIVE2"));
        QCOMPARE(list->selectedPositions(), std::vector<std::size_t>{3});
        QCOMPARE(list->verticalScrollBar()->value(), 0);

        // The rest of the third record; a record that sorts first goes in at
        // the top, and the selected row stays selected where it went.
        appendTo(m_file, third.substr(30) + recordBytes("EARLY", kDayStart));
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), before + 4, 3000);
        QCOMPARE(cartAt(window, 0), QStringLiteral("EARLY"));
        QCOMPARE(cartAt(window, shown + 3), QStringLiteral("LIVE3"));
        QCOMPARE(list->selectedPositions(), std::vector<std::size_t>{4});
        QCOMPARE(cartAt(window, 4), selected);
        // The status line counts the new records.
        QCOMPARE(m_main->mainStatusBar()->panelText(MainStatusBar::pnlRecords).contains(
                     QString::number(before + 4)),
                 true);

        // Off: the file is no longer read.
        toggle->trigger();
        QVERIFY(!window->followingLive());
        QVERIFY(!menuItem->isChecked());
        appendTo(m_file, recordBytes("LATE", kDayLast));
        window->readAppendedRecords();
        QCOMPARE(window->model().recordCount(), before + 4);
    }

    // A file that ends inside a record's description shows the record with
    // the text read; Follow Live shows it again only once it is whole.
    void shortenedLastRecordGivesWayToTheWholeOne()
    {
        const std::string last = recordBytes("CUT1", kDayLast);
        const std::size_t inDescription = 17 + 5 + 1 + 4; // head, "CUT1", "", "Live"
        appendTo(m_file, last.substr(0, inDescription));
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        const std::size_t loaded = window->model().recordCount();
        const std::size_t lastRow = window->model().countDisplayed() - 1;
        QCOMPARE(cartAt(window, lastRow), QStringLiteral("CUT1"));
        QCOMPARE(QString::fromStdString(window->model().displayText(lastRow, rfDesc)), QStringLiteral("Live"));
        MainStatusBar& bar = *m_main->mainStatusBar();
        QCOMPARE(bar.panelText(MainStatusBar::pnlMessage),
                 QStringLiteral("The audit file 011724S7.ADT ends inside a record; its last record (23:59:59) has a "
                                "shortened text."));

        window->setFollowLive(true);
        QVERIFY(window->followingLive());
        QCOMPARE(window->model().recordCount(), loaded - 1);
        appendTo(m_file, last.substr(inDescription));
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), loaded, 3000);
        const std::size_t rows = window->model().countDisplayed();
        QCOMPARE(cartAt(window, rows - 1), QStringLiteral("CUT1"));
        QCOMPARE(QString::fromStdString(window->model().displayText(rows - 1, rfDesc)), QStringLiteral("Live CUT1"));
        QVERIFY(cartAt(window, rows - 2) != QStringLiteral("CUT1"));
        QVERIFY(!bar.panelText(MainStatusBar::pnlMessage).contains(QStringLiteral("ends inside a record")));
    }

    // Damage inside the file stays named while rows are appended.
    void damageInsideTheFileStaysNamedWhileFollowing()
    {
        RawAuditRecord overLong;
        overLong.RealTime = kDayLast;
        overLong.TransactionType = ttAutoOn;
        overLong.Status = stOk;
        overLong.Fields = {std::string(40, 'A'), "", "", "", "", ""};
        appendTo(m_file, encodeAuditRecord(overLong) + recordBytes("AFTER", kDayLast));
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        const std::size_t loaded = window->model().recordCount();
        MainStatusBar& bar = *m_main->mainStatusBar();
        const QString sentence = QStringLiteral("The audit file 011724S7.ADT is damaged near record %1 (after ")
                                     .arg(loaded - 1);
        QVERIFY2(bar.panelText(MainStatusBar::pnlMessage).startsWith(sentence),
                 qPrintable(bar.panelText(MainStatusBar::pnlMessage)));
        QCOMPARE(bar.imageIndex(), kDamagedFileImage);

        window->setFollowLive(true);
        appendTo(m_file, recordBytes("LIVE1", kDayLast));
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), loaded + 1, 3000);
        QVERIFY2(bar.panelText(MainStatusBar::pnlMessage).startsWith(sentence),
                 qPrintable(bar.panelText(MainStatusBar::pnlMessage)));
        QCOMPARE(bar.imageIndex(), kDamagedFileImage);
    }

    void listAtItsEndFollowsTheNewRows()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        ReportView* list = listOf(window);
        window->resize(600, 300);
        QCoreApplication::processEvents();
        list->scrollToBottom();
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int endBefore = bar->maximum();
        window->setFollowLive(true);
        std::string bytes;
        for (int i = 0; i < 20; ++i)
            bytes += recordBytes("END" + std::to_string(i), kDayLast);
        appendTo(m_file, bytes);
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > endBefore, 3000);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Grouped by hour: a row of a new hour makes an open group; a group the
    // user closed stays closed.
    void groupedViewTakesRowsIntoTheirGroups()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        ReportView* list = listOf(window);
        QAbstractItemModelTester tester(list->itemModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(list->setActiveView(std::string(kViewHourGroup)));
        ReportItemModel* items = list->itemModel();
        const int groups = items->groupCount();
        QVERIFY(groups > 2);
        list->collapse(items->groupIndex(1));
        const std::size_t firstGroupRows = window->model().groups().at(0).Count;
        window->setFollowLive(true);
        appendTo(m_file, recordBytes("HOUR0", kDayStart + 1) + recordBytes("HOUR23", kDayLast));
        QTRY_COMPARE_WITH_TIMEOUT(items->groupCount(), groups + 1, 3000);
        QCOMPARE(window->model().groups().at(0).Count, firstGroupRows + 1);
        QVERIFY(list->isExpanded(items->groupIndex(groups)));
        QVERIFY(list->isExpanded(items->groupIndex(0)));
        QVERIFY(!list->isExpanded(items->groupIndex(1)));
    }

    void replacedFileIsReadAnewWithANote()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        window->setFollowLive(true);
        QVERIFY(window->followingLive());
        const std::string other = m_home->path().toStdString() + "/audit/replacement.tmp";
        std::ofstream(other, std::ios::binary) << recordBytes("NEW1", kDayStart + 60) + recordBytes("NEW2", kDayStart + 61);
        QCOMPARE(std::rename(other.c_str(), m_file.c_str()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), std::size_t(2), 3000);
        QVERIFY(m_main->mainStatusBar()->panelText(MainStatusBar::pnlMessage).contains(QStringLiteral("replaced")));
        // Still following the new file.
        QVERIFY(window->followingLive());
        appendTo(m_file, recordBytes("NEW3", kDayStart + 62));
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), std::size_t(3), 3000);
    }

    // Deleted, then a folder in its place, then back: said once in the
    // status line and the log, the rows kept meanwhile, the day read anew.
    void removedFileIsToldOnceAndFollowedWhenBack()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        window->setFollowLive(true);
        const std::size_t before = window->model().recordCount();
        const auto message = [this] { return m_main->mainStatusBar()->panelText(MainStatusBar::pnlMessage); };
        const QString removedText = window->auditFileName() + QStringLiteral(" was removed; waiting for it");

        QCOMPARE(std::remove(m_file.c_str()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(message(), removedText, 3000);
        QVERIFY(std::filesystem::create_directory(m_file));
        window->readAppendedRecords();
        window->readAppendedRecords();
        QCOMPARE(window->model().recordCount(), before);
        QVERIFY(window->followingLive());

        std::filesystem::remove(m_file);
        std::ofstream(m_file, std::ios::binary) << recordBytes("BACK1", kDayStart + 60);
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), std::size_t(1), 3000);
        QVERIFY(message().contains(QStringLiteral("is back")));
        appendTo(m_file, recordBytes("BACK2", kDayStart + 61));
        QTRY_COMPARE_WITH_TIMEOUT(window->model().recordCount(), std::size_t(2), 3000);

        // The log, complete once the program has ended, names the removal once.
        const std::string logFile = m_home->path().toStdString() + "/Tallyvox_EventLog.txt";
        m_main.reset();
        std::ifstream log(logFile);
        QVERIFY(log.is_open());
        int told = 0;
        for (std::string line; std::getline(log, line);)
            told += line.find("was removed; waiting for it") != std::string::npos ? 1 : 0;
        QCOMPARE(told, 1);
    }
};

QTEST_MAIN(FollowLiveTest)
#include "FollowLiveTest.moc"
