// "Archive new days at start": the run after the program's start-up on its
// own thread, its summary in the status bar and the event log, refused days
// named, nothing started when the settings do not ask for it, and a run
// stopped when the program quits.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ArchiveFixture.h"
#include "ReportFixture.h"
#include "app/archive/StartupArchiver.h"
#include "app/shell/MainStatusBar.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "core/demo/DemoFolder.h"
#include "core/report/MultiDayReport.h"

using namespace tvx;
using namespace tvx::app;

// Drives the archiving of new station days through whole program starts on a generated demo
// folder, and judges it by its traces: status bar text, event log lines, message boxes and the
// archive itself. Every test fills a fresh home folder and writes the settings first, since the
// run begins with the start and reads what it finds there. The archiver is fetched as a child of
// the main window, so its pointer dies with m_main. logLines() closes that window, so a test that
// starts the program again must take the new pointer from startProgram().
class StartupArchiverTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Declared after m_home, so it is destroyed before the folder it works in.
    std::unique_ptr<MainWindow> m_main;
    QStringList m_boxes;
    const DateTime m_last = encodeDate(2026, 3, 9);

    QString home() const { return m_home->path(); }
    QString archiveFile() const { return home() + "/archive/group.sqlite"; }

    // The demo folder has three stations, so the number of station days is three times the days
    // asked for: 2 gives 6, 10 gives 30 and 20 gives 60. The tests' totals rest on this.
    void makeHome(int days, int records)
    {
        DemoFolderSummary demo;
        std::string problem;
        QVERIFY2(makeDemoFolder(home().toStdString(), days, m_last, records, demo, problem), problem.c_str());
    }

    static void setAtStart(const std::string& location, bool atStart)
    {
        IniFile ini(settingsPath());
        ini.writeString("Archive", "Location", location);
        ini.writeBool("Archive", "ArchiveNewDaysAtStart", atStart);
    }

    // The assignment builds the new window before it drops an old one. Tests that start twice call
    // logLines() in between, so two windows never share the home folder.
    StartupArchiver* startProgram()
    {
        m_main = report_fixture::startProgram([](MainWindow& main) { registerStartupArchiver(main); });
        return m_main ? m_main->findChild<StartupArchiver*>() : nullptr;
    }

    // The line the run finished with, once it has.
    QString runToTheEnd(StartupArchiver& archiver)
    {
        QSignalSpy finished(&archiver, &StartupArchiver::finished);
        // A run that is already over is not waited for, as its signal would not come again and the
        // wait would last the full 60 seconds. The text returned on a timeout matches none of the
        // expected summaries, so the caller's check fails and shows it.
        if (archiver.running() && !finished.wait(60000))
            return QStringLiteral("(still running)");
        return m_main->mainStatusBar()->currentMessage();
    }

    // The event log's lines without their time stamps (the program closed first).
    QStringList logLines()
    {
        m_main.reset();
        QStringList lines;
        QFile file(home() + "/Tallyvox_EventLog.txt");
        // The first 24 characters of a line are its time stamp. A shorter line, such as the empty
        // piece after the last line break, becomes an empty string, and trimmed() also removes a
        // carriage return.
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
                lines << line.mid(24).trimmed();
        return lines;
    }

    // Reads the archive through a store of its own, apart from the program's. Returns -1 when it
    // can't be opened or listed, which keeps a failure apart from an archive with 0 days.
    int archivedDays()
    {
        std::unique_ptr<ArchiveStore> store;
        std::string message;
        std::vector<ArchivedDay> days;
        if (!openArchive(archiveFile().toStdString(), store, message) || !store->listDays({}, days, message))
            return -1;
        return static_cast<int>(days.size());
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_boxes.clear();
        MessageService::clearAnswers();
        // Boxes are recorded so that a test can show that none appeared.
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
    }

    void cleanup()
    {
        // The window goes first, while its folder still exists; the observer holds this object and
        // is taken out before the folder is removed.
        m_main.reset();
        MessageService::setObserver({});
        MessageService::clearAnswers();
        m_home.reset();
    }

    void archivesTheNewDaysAndSaysSo()
    {
        makeHome(2, 300);
        setAtStart(archiveFile().toStdString(), true);
        StartupArchiver* archiver = startProgram();
        QVERIFY(archiver != nullptr);
        const QString first = runToTheEnd(*archiver);
        // The row count must not begin with 0, so a run that reports six new days without storing
        // rows fails here.
        QVERIFY2(QRegularExpression("^Archive: 6 new, 0 changed, 0 unchanged, 0 refused; [1-9][0-9]* rows\\.$")
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        QCOMPARE(archivedDays(), 6);
        QStringList lines = logLines();
        QVERIFY2(lines.contains("[Archive] Archiving the new days of 3 stations into " + archiveFile() + "."),
                 qPrintable(lines.join('\n')));
        // The log must carry the very text the status bar showed, behind its "[Archive] " prefix.
        QVERIFY2(lines.contains("[Archive] " + first), qPrintable(lines.join('\n')));

        // The next start finds nothing new.
        archiver = startProgram();
        QVERIFY(archiver != nullptr);
        const QString again = runToTheEnd(*archiver);
        // The six days from the first start are recognised as unchanged and add no rows.
        QVERIFY2(again.startsWith("Archive: 0 new, 0 changed, 6 unchanged, 0 refused; 0 rows."), qPrintable(again));
        QCOMPARE(m_boxes, QStringList{});
    }

    void aShorterFileIsRefusedAndNamed()
    {
        makeHome(2, 300);
        ArchiveIngestSummary summary;
        std::string problem;
        // All six station days are archived before the file is cut, so the run at start has a
        // complete earlier version to compare with.
        QVERIFY2(archive_fixture::archiveProgramFolder(archiveFile().toStdString(), summary, problem), problem.c_str());
        // A day's file cut short after it was archived: the evidence is kept.
        GeneralDataSet stations;
        loadStationsInfo(stations, settingsPath(), kStationsSection, false);
        const ArchiveStation station = archiveStationOf(stations.row(0));
        const QString cut = QString::fromStdString(
            findAuditFile(auditFileNameFor(station.LogPath, m_last, station.FileCode)));
        // An empty path would mean that the first station has no file for the last demo day, and
        // there would be nothing to cut.
        QVERIFY(!cut.isEmpty());
        QFile file(cut);
        QVERIFY(file.resize(file.size() / 2));
        setAtStart(archiveFile().toStdString(), true);
        StartupArchiver* archiver = startProgram();
        QVERIFY(archiver != nullptr);
        const QString line = runToTheEnd(*archiver);
        // One of the six station days was cut, which leaves 5 unchanged and 1 refused. A refused
        // day counts neither as changed nor as new.
        QVERIFY2(line.startsWith("Archive: 0 new, 0 changed, 5 unchanged, 1 refused;"), qPrintable(line));
        const QStringList lines = logLines();
        // Exactly one archive line may name the file: none would leave the user without the
        // culprit, two would report it twice.
        QVERIFY2(lines.filter("[Archive] ").filter(QFileInfo(cut).fileName()).size() == 1, qPrintable(lines.join('\n')));
    }

    void nothingStartsUnlessAsked_data()
    {
        QTest::addColumn<bool>("location");
        QTest::addColumn<bool>("atStart");
        // Each row withholds one of the two conditions, the ticked box and the archive's location,
        // so neither is enough alone.
        QTest::newRow("box clear") << true << false;
        QTest::newRow("no archive") << false << true;
    }

    void nothingStartsUnlessAsked()
    {
        QFETCH(bool, location);
        QFETCH(bool, atStart);
        makeHome(1, 100);
        setAtStart(location ? archiveFile().toStdString() : std::string(), atStart);
        StartupArchiver* archiver = startProgram();
        QVERIFY(archiver != nullptr);
        QVERIFY(!archiver->running());
        // Asking directly must be turned down as well, and the checks below show that the attempt
        // left no message and no archive file.
        QVERIFY(!archiver->start());
        QCOMPARE(m_main->mainStatusBar()->currentMessage(), QString());
        QVERIFY(!QFileInfo::exists(archiveFile()));
    }

    // Quitting stops the run after the day in hand: every archived day is
    // whole, and the next start carries on.
    void quittingStopsTheRun()
    {
        makeHome(20, 1000);
        setAtStart(archiveFile().toStdString(), true);
        StartupArchiver* archiver = startProgram();
        QVERIFY(archiver != nullptr);
        // The spy is set up before the wait below, so a run that ended early would be counted too.
        QSignalSpy finished(archiver, &StartupArchiver::finished);
        // Stopped once the run is under way, as the window goes on meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(m_main->mainStatusBar()->currentMessage().endsWith("station days checked..."), 60000);
        archiver->stop();
        // No events are processed between stop() and this check, so stop() must itself wait for
        // the run to end and emit finished before it returns.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!archiver->running());
        const QStringList lines = logLines();
        QVERIFY2(!lines.filter(QRegularExpression("^\\[Archive\\] Archive: .* rows\\. \\(stopped\\)$")).isEmpty(),
                 qPrintable(lines.join('\n')));
        const int stoppedAt = archivedDays();
        // Above 0 also rules out the -1 of a failed read; below 60 (20 days of 3 stations) proves
        // that the run was really cut short.
        QVERIFY2(stoppedAt > 0 && stoppedAt < 60, qPrintable(QString::number(stoppedAt)));

        archiver = startProgram();
        QVERIFY(archiver != nullptr);
        const QString line = runToTheEnd(*archiver);
        // The second run takes up just the remainder: stopped after 7 days, it must report 53 new
        // and 7 unchanged.
        QVERIFY2(line.startsWith(QStringLiteral("Archive: %1 new, 0 changed, %2 unchanged, 0 refused;")
                                     .arg(60 - stoppedAt)
                                     .arg(stoppedAt)),
                 qPrintable(line));
        QCOMPARE(archivedDays(), 60);
    }

    // The main window destroyed in the middle of a run (no quit signal):
    // the run ends with the day in hand, and every archived day is whole.
    void destroyingTheWindowMidRunKeepsEveryDayWhole()
    {
        makeHome(10, 1000);
        setAtStart(archiveFile().toStdString(), true);
        QVERIFY(startProgram() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->mainStatusBar()->currentMessage().endsWith("station days checked..."), 60000);
        // stop() is not called here, so the destructors alone have to end the run before the
        // archive is opened below.
        m_main.reset();
        std::unique_ptr<ArchiveStore> store;
        std::string message;
        std::vector<ArchivedDay> days;
        QVERIFY2(openArchive(archiveFile().toStdString(), store, message), message.c_str());
        QVERIFY2(store->listDays({}, days, message), message.c_str());
        // 30 station days would be a complete run (10 days of 3 stations), which would prove
        // nothing about an interrupted one.
        QVERIFY(!days.empty() && days.size() < 30);
        for (const ArchivedDay& day : days) {
            int64_t rows = 0;
            QVERIFY2(store->countDayRows(day.Id, rows, message), message.c_str());
            // A day's stored row count must equal the record count noted for it; a day written in
            // part would have fewer rows.
            QCOMPARE(rows, int64_t(day.Records));
        }
    }
};

QTEST_MAIN(StartupArchiverTest)
#include "StartupArchiverTest.moc"
