// A report window offers an archived day whose audit file is gone: the
// question, the day shown from the archive with the rows its file gave, the
// title saying where it came from, Refresh reading it again (from the file
// once that is back), a declined offer, and the station and date dialog's
// own offer for a day without a file.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ArchiveFixture.h"
#include "ReportFixture.h"
#include "app/report/AuditReportWindow.h"
#include "app/shell/MainStatusBar.h"
#include "app/shell/MainWindow.h"
#include "app/shell/StationDateDialog.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/demo/DemoFolder.h"
#include "core/report/MultiDayReport.h"

using namespace tvx;
using namespace tvx::app;

// Runs a whole main window on a temporary demo folder and compares an archived day with the same
// day read from its file. For each test, init archives the folder, opens the day from its file,
// keeps the rows shown and the file's bytes, and then deletes the file. The tests queue an answer
// before the step that raises a question, and check the texts the message observer collected.
// Tests that open the day again expect the kept rows, or no window when the offer is declined.
class ArchivedDayReportTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Declared after m_home, so it is also destroyed before the folder it works in.
    std::unique_ptr<MainWindow> m_main;
    // Message texts since init; tests compare the whole list, so an unexpected extra box fails
    // them.
    QStringList m_boxes;
    const DateTime m_last = encodeDate(2026, 3, 9);
    QString m_guid;
    QString m_file;      // the day's audit file, removed
    QByteArray m_bytes;  // its bytes
    QStringList m_rows;  // the rows its report showed

    // Rows are joined in display order, so comparing two lists checks the order of the rows as
    // well as their texts.
    static QStringList shownRows(AuditReportWindow& window)
    {
        QStringList rows;
        for (std::size_t p = 0; p < window.model().countDisplayed(); ++p)
            rows << QString::fromStdString(window.model().displayText(p, rfRealTime) + " " +
                                           window.model().displayText(p, rfCartNo) + " " +
                                           window.model().displayText(p, rfDesc));
        return rows;
    }

    // The choice must be queued before newAuditReport asks for one. The new window is the one
    // missing from the list taken beforehand; null means that no new window stayed open.
    AuditReportWindow* openDay(DateTime day)
    {
        const QList<QWidget*> before = m_main->reportWindows();
        AuditReportWindow::setNextOpenChoice(m_guid, day);
        m_main->newAuditReport();
        for (QWidget* window : m_main->reportWindows())
            if (!before.contains(window))
                return qobject_cast<AuditReportWindow*>(window);
        return nullptr;
    }

    // The date is written out, so this text fits m_last only.
    QString question() const
    {
        return QStringLiteral("Audit file for 03/09/2026 does not exist.\r\n"
                              "The archive holds the day of %1: open the archived day?")
            .arg(QString::fromStdString(m_main->stations().row(0).text(scName)));
    }

private slots:
    // The order matters: the day is archived while its file exists, and the observer is set before
    // the program starts, so messages during startup are caught too.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        DemoFolderSummary demo;
        std::string problem;
        QVERIFY2(makeDemoFolder(m_home->path().toStdString(), 2, m_last, 400, demo, problem), problem.c_str());
        const std::string location = (m_home->path() + "/archive.sqlite").toStdString();
        ArchiveIngestSummary summary;
        QVERIFY2(archive_fixture::archiveProgramFolder(location, summary, problem), problem.c_str());
        archive_fixture::setArchiveLocationSetting(location);
        m_boxes.clear();
        MessageService::clearAnswers();
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
        m_main = report_fixture::startProgram([](MainWindow& main) { registerAuditReportWindow(main); });
        QVERIFY(m_main != nullptr);

        const GeneralDataRecord& station = m_main->stations().row(0);
        m_guid = QString::fromStdString(station.text(scGUID));
        // Looked up while the file is still on disk, from the station's log path, the day and the
        // station's file code.
        m_file = QString::fromStdString(
            findAuditFile(auditFileNameFor(station.text(scLogPath), m_last, stationFileCode(station.text(scNo)))));
        AuditReportWindow* fromFile = openDay(m_last);
        QVERIFY(fromFile != nullptr);
        QVERIFY(!fromFile->showsArchivedDay());
        m_rows = shownRows(*fromFile);
        // Guards the later comparisons: two empty row lists would otherwise count as equal.
        QVERIFY(m_rows.size() > 100);
        // Closed so that the tests start without report windows; declinedOfferOpensNothing expects
        // an empty list.
        QVERIFY(fromFile->parentWidget()->close());
        // Read before the removal, because the refresh test writes these bytes back.
        m_bytes = report_fixture::readAll(m_file);
        QVERIFY(QFile::remove(m_file));
        QCOMPARE(m_boxes, QStringList{});
    }

    void cleanup()
    {
        m_main.reset();
        // A queued answer that is left over means that a box the test expected did not appear.
        QVERIFY(!MessageService::hasQueuedAnswer());
        MessageService::setObserver({});
        MessageService::clearAnswers();
        m_home.reset();
    }

    void opensTheArchivedDayAndRefreshReadsItAgain()
    {
        MessageService::setNextAnswer(mbYes);
        AuditReportWindow* window = openDay(m_last);
        QVERIFY(window != nullptr);
        QCOMPARE(m_boxes, QStringList{question()});
        QVERIFY(window->showsArchivedDay());
        QVERIFY2(window->windowTitle().endsWith(" Mar 9, 2026 (from the archive)"), qPrintable(window->windowTitle()));
        QCOMPARE(shownRows(*window), m_rows);
        QVERIFY(!window->canFollowLive());
        QCOMPARE(m_main->mainStatusBar()->panelText(MainStatusBar::pnlMessage),
                 "File: " + m_file + " (from the archive)");

        // Refresh while the file is still gone: the archive again.
        window->refreshData();
        // No answer is queued for this refresh; the final count of one box shows that it did not
        // ask again.
        QVERIFY(window->showsArchivedDay());
        QCOMPARE(m_main->mainStatusBar()->panelText(MainStatusBar::pnlMessage),
                 "File Refreshed: " + m_file + " (from the archive)");
        QCOMPARE(shownRows(*window), m_rows);

        // The file is back: Refresh reads it, and the title says so no more.
        QFile back(m_file);
        QVERIFY(back.open(QIODevice::WriteOnly));
        QCOMPARE(back.write(m_bytes), m_bytes.size());
        // Closing flushes the bytes to disk before refreshData reads the file.
        back.close();
        window->refreshData();
        QVERIFY(!window->showsArchivedDay());
        QVERIFY2(window->windowTitle().endsWith(" Mar 9, 2026"), qPrintable(window->windowTitle()));
        QCOMPARE(m_main->mainStatusBar()->panelText(MainStatusBar::pnlMessage), "File Refreshed: " + m_file);
        QCOMPARE(shownRows(*window), m_rows);
        QVERIFY(window->canFollowLive());
        QCOMPARE(m_boxes.size(), 1);
    }

    void declinedOfferOpensNothing()
    {
        MessageService::setNextAnswer(mbNo);
        QVERIFY(openDay(m_last) == nullptr);
        QCOMPARE(m_boxes, QStringList{question()});
        // Declining must not leave an empty report window behind either.
        QVERIFY(m_main->reportWindows().isEmpty());
    }

    // A day the archive does not hold is told as before.
    void dayNotArchivedIsToldAsBefore()
    {
        MessageService::setNextAnswer(mbOK);
        // One day past m_last is 03/10/2026, which was not archived, so the plain message appears
        // without the question.
        QVERIFY(openDay(m_last + 1) == nullptr);
        QCOMPARE(m_boxes, QStringList{"Audit file for 03/10/2026 does not exist."});
    }

    // The station and date dialog offers the archived day of a day without
    // a file; No stays in the dialog, and a day the archive does not hold
    // is told as before.
    void dialogOffersTheArchivedDay()
    {
        StationDateDialog dialog;
        dialog.setStations(&m_main->stations());
        dialog.setPreselectedGUID(m_guid);
        dialog.setRequireFile(true);
        QList<DateTime> asked;
        // Stands in for the archive: it records each day asked about and says yes to one station
        // and day.
        dialog.setArchivedDayCheck([&](const QString& guid, DateTime day) {
            asked << day;
            return guid == m_guid && day == m_last;
        });
        dialog.show();
        // The scan's results arrive while events are processed, hence the wait before a date is
        // chosen.
        QTRY_VERIFY(!dialog.scanResults().empty()); // the day before still has its file
        dialog.setSelectedDate(QDate(2026, 3, 9));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        MessageService::setNextAnswer(mbNo);
        dialog.acceptChoice();
        QCOMPARE(accepted.count(), 0);
        // After No, the dialog has neither been accepted nor marked the archived day as chosen, so
        // the same dialog can be tried again.
        QVERIFY(!dialog.archivedDayChosen());
        MessageService::setNextAnswer(mbYes);
        dialog.acceptChoice();
        QVERIFY(dialog.archivedDayChosen());
        QCOMPARE(accepted.count(), 1);
        const QString offer = "There is no audit file for 03/09/2026, but the archive holds the day.\r\nOpen the archived day?";
        QCOMPARE(m_boxes, (QStringList{offer, offer}));
        // One check for each acceptChoice call: the answer No is not remembered for the second
        // try.
        QCOMPARE(asked, (QList<DateTime>{m_last, m_last}));

        StationDateDialog other;
        other.setStations(&m_main->stations());
        other.setRequireFile(true);
        // With this check refusing every day, acceptChoice falls back to the message that asks for
        // another date.
        other.setArchivedDayCheck([](const QString&, DateTime) { return false; });
        other.show();
        QTRY_VERIFY(!other.scanResults().empty());
        other.setSelectedDate(QDate(2026, 3, 10));
        QSignalSpy otherAccepted(&other, &QDialog::accepted);
        MessageService::setNextAnswer(mbOK);
        other.acceptChoice();
        QCOMPARE(otherAccepted.count(), 0);
        QCOMPARE(m_boxes.last(), QString("There is no audit for 03/10/2026.\r\nSelect another date."));
    }
};

// Supplies main with a QApplication. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(ArchivedDayReportTest)
#include "ArchivedDayReportTest.moc"
