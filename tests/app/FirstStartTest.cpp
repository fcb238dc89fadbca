// The program's start beyond its main window: the audit file named on the
// command line (its station found from the file's folder and file code), and
// the first start in a folder without stations (a demo folder on request).

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/shell/FirstStart.h"
#include "app/widgets/MessageBox.h"
#include "app/report/AuditReportWindow.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "ReportFixture.h"

using namespace tvx;
using namespace tvx::app;

// Checks three steps of the start: picking the audit file out of the arguments, matching its path
// to a station and day, and offering a demo folder where no stations exist. The first two work on
// plain values and touch no files. The last runs the whole sequence in a temporary folder, with a
// hook in place of the question, and ends with a report open on the newest day. It changes the
// program folder, the hook and the message observer, which are shared by the process, and so puts
// each back itself.
class FirstStartTest final : public QObject {
    Q_OBJECT

private slots:
    void auditFileArgumentSkipsOptions()
    {
        QCOMPARE(auditFileArgument({QStringLiteral("tallyvox")}), QString());
        // The word after --home is its value, so /srv/t must not be taken for the audit file.
        QCOMPARE(auditFileArgument({QStringLiteral("tallyvox"), QStringLiteral("--home"), QStringLiteral("/srv/t"),
                                    QStringLiteral("/a/031524S7.ADT")}),
                 QStringLiteral("/a/031524S7.ADT"));
        // Here the value is part of the option itself, so the very next word is the file.
        QCOMPARE(auditFileArgument({QStringLiteral("tallyvox"), QStringLiteral("--home=/x"), QStringLiteral("f.adt")}),
                 QStringLiteral("f.adt"));
    }

    void stationOfAnAuditFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("station");
        QTest::addColumn<QDate>("day");
        // The name reads month, day, year, then the station's code: 031524S7 is 15 March 2024,
        // code 7.
        QTest::newRow("KTVX by folder and code") << QStringLiteral("/srv/audit/KTVX/031524S7.ADT") << 0 << QDate(2024, 3, 15);
        QTest::newRow("lower case name") << QStringLiteral("/srv/audit/KTVX/031524s7.adt") << 0 << QDate(2024, 3, 15);
        // A two-digit code takes the place of the S: 110319 is 3 November 2019, and 12 is the
        // code.
        QTest::newRow("two-digit code") << QStringLiteral("/srv/audit/2TVX/11031912.ADT") << 1 << QDate(2019, 11, 3);
        // No station fits, but the day is still read from the name; the two results are
        // independent.
        QTest::newRow("right folder, other code") << QStringLiteral("/srv/audit/KTVX/031524S8.ADT") << -1 << QDate(2024, 3, 15);
        QTest::newRow("unknown folder") << QStringLiteral("/tmp/031524S7.ADT") << -1 << QDate(2024, 3, 15);
        // Month 13 does not exist, so there is neither a station nor a day.
        QTest::newRow("not a date") << QStringLiteral("/srv/audit/KTVX/133224S7.ADT") << -1 << QDate();
        QTest::newRow("not an audit file") << QStringLiteral("/srv/audit/KTVX/031524S7.CSV") << -1 << QDate();
    }

    void stationOfAnAuditFile()
    {
        QFETCH(QString, file);
        QFETCH(int, station);
        QFETCH(QDate, day);
        GeneralDataSet stations;
        // This folder ends in a slash and the next one does not; files must be matched to both.
        stations.add(report_fixture::stationRow("{A}", "KTVX", "KTVX-FM", "7", "/srv/audit/KTVX/"));
        stations.add(report_fixture::stationRow("{B}", "2TVX", "2TVX-FM", "12", "/srv/audit/2TVX"));
        DateTime found = 0;
        QCOMPARE(stationOfAuditFile(stations, file, found), station);
        // A row with an invalid QDate stands for "no day", which the function reports as 0.
        QCOMPARE(found, day.isValid() ? encodeDate(day.year(), day.month(), day.day()) : DateTime(0));
    }

    void firstStartMakesADemoFolderOnRequest()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        setProgramFolder(home.path().toStdString());
        QVERIFY(programFolderHasNoStations());
        QString asked;
        // Answers in place of the dialog and notes the folder it was asked about.
        setFirstStartHook([&asked](const QString& folder) {
            asked = folder;
            return FirstStartChoice::MakeDemoFolder;
        });
        QCOMPARE(askFirstStart(home.path()), FirstStartChoice::MakeDemoFolder);
        QCOMPARE(asked, home.path());
        DemoFolderSummary made;
        QVERIFY(makeDemoProgramFolder(nullptr, &made));
        QVERIFY(!programFolderHasNoStations());
        QVERIFY(QDir(home.filePath(QStringLiteral("audit/KTVX"))).entryList(QDir::Files).size() == 14);
        // The hook refers to the local variable asked, so it must not outlive this test.
        setFirstStartHook({});

        // The program then says what was made and opens the newest day of the first station.
        auto main = report_fixture::startProgram([](MainWindow& window) { registerAuditReportWindow(window); });
        QVERIFY(main != nullptr);
        QStringList boxes;
        // Set only after the start, so the single box counted below is the one from
        // showDemoFolder.
        MessageService::setObserver([&boxes](const QString& text, MessageType, MessageButtons) { boxes << text; });
        MessageService::setNextAnswer(mbOK);
        showDemoFolder(*main, made);
        // Taken out at once, because the observer writes to the local list boxes.
        MessageService::setObserver({});
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("A demo folder was made in %1: 3 stations, ")
                                              .arg(QDir::toNativeSeparators(home.path()))),
                 qPrintable(boxes.first()));
        // Read from the program instead of written out, so the test does not depend on which
        // station comes first.
        const QString first = QString::fromStdString(main->stations().row(0).text(scName));
        QVERIFY(boxes.first().contains(QStringLiteral("The newest day of %1 opens now").arg(first)));
        // The report may open only after showDemoFolder has returned, so the event loop is run
        // until it is there.
        QTRY_COMPARE(main->reportWindows().size(), 1);
        auto* report = qobject_cast<AuditReportWindow*>(main->reportWindows().first());
        QVERIFY(report != nullptr);
        QCOMPARE(report->stationName(), first);
        QCOMPARE(report->reportDate(), made.LastDay);
        QVERIFY(!report->model().empty());
        // The program must end before the program folder is reset and before home, leaving scope,
        // deletes the files.
        main.reset();
        setProgramFolder({});
    }
};

QTEST_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
