// An audit file named on the program's command line that no station's audit
// folder holds (a file manager opening a copied *.ADT): the program asks for
// the time zone to read it in, prefilled from the station whose file code the
// name carries (else the first station, else UTC), and shows exactly that
// file under its path, never the station's own file of that day.

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/report/AuditReportWindow.h"
#include "app/shell/AuditFileZoneDialog.h"
#include "app/shell/FirstStart.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditFileWriter.h"
#include "core/report/ReportColumns.h"
#include "ReportFixture.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// 2024-01-17 15:00:00 UTC and a minute later.
constexpr int32_t kFirstTime = 1705503600;

// Writes one auto-on record per cart, a minute apart from kFirstTime on, so two carts are stamped
// 15:00:00 and 15:01:00 UTC. The number of carts and their names are what later tell the tests
// which file was loaded. The result and message of the save are handed back for QVERIFY2.
bool writeRecords(const std::string& fileName, const std::vector<std::string>& carts, std::string& message)
{
    AuditFileWriter writer;
    int32_t time = kFirstTime;
    for (const std::string& cart : carts) {
        RawAuditRecord r;
        r.RealTime = time;
        r.TransactionType = ttAutoOn;
        r.LogTime = time;
        r.Status = stOk;
        // The cart number comes first; the display test reads it back as rfCartNo.
        r.Fields = {cart, "", "Loose " + cart, "", "", ""};
        writer.add(r);
        time += 60;
    }
    return writer.save(fileName, message);
}

// Answers the zone question with the zone of keyName (when not empty) once
// it is open, after noting what it was prefilled with.
void answerZoneQuestion(QString& prefilled, bool& observeDST, const QString& keyName, bool accept)
{
    // Has to be called before openAuditFileReport: the question is modal and blocks that call, and
    // the timer fires inside the dialog's event loop. The two results are captured by reference,
    // so the caller's variables must live until the dialog is answered, while keyName is copied
    // because callers pass temporaries.
    QTimer::singleShot(0, [&prefilled, &observeDST, keyName, accept] {
        // Null when the window in front is of another type, or when no modal window is open.
        auto* dialog = qobject_cast<AuditFileZoneDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        auto* zones = dialog->findChild<QComboBox*>(QStringLiteral("cbxTimeZone"));
        auto* dst = dialog->findChild<QCheckBox*>(QStringLiteral("chkObserveDST"));
        QVERIFY(zones != nullptr && dst != nullptr);
        // Both values are noted before the choice below changes them, so they show what was
        // suggested and not what was chosen.
        prefilled = zones->currentData().toString();
        observeDST = dst->isChecked();
        // An empty keyName keeps the suggested zone. Items are looked up by the key name stored as
        // their data, not by the text shown.
        if (!keyName.isEmpty())
            zones->setCurrentIndex(zones->findData(keyName));
        // Either call ends the modal loop and lets openAuditFileReport go on.
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// Every test, and every data row, runs between its own init and cleanup, so each starts with a new
// folder, two stations and a running main window. The tests queue the answer to the zone question
// first and then open the file.
class LooseAuditFileTest final : public QObject {
    Q_OBJECT

private:
    // Declared before m_main, so that the window is also destroyed first when the members go
    // without cleanup.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<MainWindow> m_main;

    // Searches the whole object tree, so a closed window still counts until it is really deleted.
    // Checks for an empty list therefore wait with QTRY_VERIFY.
    QList<AuditReportWindow*> reportWindows() const { return m_main->findChildren<AuditReportWindow*>(); }

private slots:
    // The stations carry the codes 7 and 3. 011724S3.ADT yields code 3 and so the second station's
    // zone without daylight saving; code 9 matches neither, which falls back to the first station.
    void suggestedZone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("stations");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("observeDST");
        QTest::newRow("file code of the second station") << "/x/011724S3.ADT" << true << "US Mountain Standard Time" << false;
        QTest::newRow("code in lower case") << "/x/011724s3.adt" << true << "US Mountain Standard Time" << false;
        QTest::newRow("code of no station") << "/x/011724S9.ADT" << true << "Eastern Standard Time" << true;
        // S3 alone is not taken as a file code, although a station with code 3 exists.
        QTest::newRow("no day in the name") << "/x/S3.ADT" << true << "Eastern Standard Time" << true;
        QTest::newRow("no stations") << "/x/011724S3.ADT" << false << "UTC" << false;
    }

    void suggestedZone()
    {
        QFETCH(QString, file);
        QFETCH(bool, stations);
        QFETCH(QString, zone);
        QFETCH(bool, observeDST);
        GeneralDataSet list;
        if (stations) {
            // The order matters: the station added first is the fallback for names that match no
            // code.
            list.add(report_fixture::stationRow("{A}", "KTVX", "KTVX-FM", "7", "/srv/KTVX", "Eastern Standard Time", true));
            list.add(report_fixture::stationRow("{B}", "KPHX", "KPHX-AM", "3", "/srv/KPHX", "US Mountain Standard Time", false));
        }
        const AuditFileZone suggested = suggestedAuditFileZone(list, file);
        QCOMPARE(QString::fromStdString(suggested.KeyName), zone);
        QCOMPARE(suggested.ObserveDST, observeDST);
    }

    // The stations and the station's own audit file are on disk before the program starts, because
    // the start reads the settings saved here.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        const std::string home = m_home->path().toStdString();
        setProgramFolder(home);
        GeneralDataSet stations;
        stations.add(report_fixture::stationRow("{5A4E0C1B-0000-4000-8000-0000000000A1}", "KTVX", "KTVX-FM", "7",
                                                home + "/audit/KTVX", "Eastern Standard Time", true));
        stations.add(report_fixture::stationRow("{5A4E0C1B-0000-4000-8000-0000000000A2}", "KPHX", "KPHX-AM", "3",
                                                home + "/audit/KPHX", "US Mountain Standard Time", false));
        std::string message;
        QVERIFY2(report_fixture::saveStationsAndTemplates(home, stations, TemplateArray{}, message), message.c_str());
        std::filesystem::create_directories(home + "/audit/KPHX");
        // The station's own file of the day, which must not be shown instead.
        QVERIFY2(writeRecords(home + "/audit/KPHX/011724S3.ADT", {"OWN1", "OWN2", "OWN3"}, message), message.c_str());
        // Drops answers left over from an earlier test, which would otherwise be used for this
        // one's message boxes.
        MessageService::clearAnswers();
        m_main = report_fixture::startProgram([](MainWindow& main) { registerAuditReportWindow(main); });
        QVERIFY(m_main != nullptr);
    }

    void cleanup()
    {
        // The window goes before the folder it works in is deleted.
        m_main.reset();
        MessageService::clearAnswers();
        m_home.reset();
    }

    void showsExactlyTheFileInTheZoneChosen()
    {
        // Same file name as the station's own file, in another folder, so a lookup by day and
        // station code would find the wrong one.
        const QString loose = m_home->path() + QStringLiteral("/downloads/011724S3.ADT");
        std::filesystem::create_directories(m_home->path().toStdString() + "/downloads");
        std::string message;
        QVERIFY2(writeRecords(loose.toStdString(), {"LOOSE1", "LOOSE2"}, message), message.c_str());

        QString prefilled;
        // Starts as the opposite of the expected value, so the check below also proves that the
        // dialog was reached.
        bool observeDST = true;
        // Chooses a zone other than the suggested one; otherwise the times could not show which of
        // the two was used.
        answerZoneQuestion(prefilled, observeDST, QStringLiteral("UTC"), true);
        openAuditFileReport(*m_main, loose);
        QCOMPARE(prefilled, QStringLiteral("US Mountain Standard Time"));
        QVERIFY(!observeDST);

        QCOMPARE(reportWindows().size(), 1);
        AuditReportWindow* window = reportWindows().first();
        QVERIFY(window->recordsLoaded());
        QVERIFY(window->showsExactFile());
        QCOMPARE(window->auditFileName(), loose);
        QCOMPARE(window->windowTitle(), QStringLiteral("Adt Rpt: ") + loose);
        // The loose file has two records and the station's own file three, so the count tells them
        // apart.
        QCOMPARE(window->model().recordCount(), std::size_t(2));
        QCOMPARE(QString::fromStdString(window->model().displayText(0, rfCartNo)), QStringLiteral("LOOSE1"));
        // Read in UTC, not in the station's zone (08:00 in Phoenix).
        QCOMPARE(QString::fromStdString(window->model().displayText(0, rfRealTime)), QStringLiteral("15:00:00"));
        // 15:00 in UTC and 08:00 in Phoenix fall on the same day, so this holds for either zone;
        // the time above is what proves the zone.
        QCOMPARE(window->reportDate(), encodeDate(2024, 1, 17));

        // Refresh reads the same file in the same zone.
        window->refreshData();
        QCOMPARE(window->model().recordCount(), std::size_t(2));
        QCOMPARE(QString::fromStdString(window->model().displayText(0, rfRealTime)), QStringLiteral("15:00:00"));
    }

    void cancelledQuestionOpensNothing()
    {
        // The file exists and can be read, so only the cancelled question can explain that no
        // window opens.
        const QString loose = m_home->path() + QStringLiteral("/011724S3.ADT");
        std::string message;
        QVERIFY2(writeRecords(loose.toStdString(), {"LOOSE1"}, message), message.c_str());
        QString prefilled;
        bool observeDST = true;
        answerZoneQuestion(prefilled, observeDST, {}, false);
        openAuditFileReport(*m_main, loose);
        // Shows that the question was really asked before it was cancelled.
        QVERIFY(!prefilled.isEmpty());
        QTRY_VERIFY(reportWindows().isEmpty());
    }

    // A file that cannot be read is said to be so; no other file is shown.
    void unreadableFileIsToldAndNothingElseShown()
    {
        // The folder is never created, so reading must fail after the zone has been accepted.
        const QString missing = m_home->path() + QStringLiteral("/gone/011724S3.ADT");
        QStringList boxes;
        // The observer writes to a local list, so it is removed again before the checks that could
        // leave the function early.
        MessageService::setObserver([&boxes](const QString& text, MessageType, MessageButtons) { boxes << text; });
        MessageService::setNextAnswer(mbOK);
        QString prefilled;
        bool observeDST = true;
        answerZoneQuestion(prefilled, observeDST, {}, true);
        openAuditFileReport(*m_main, missing);
        MessageService::setObserver({});
        // Exactly one box: the failure is told once and no second message follows.
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().startsWith(QStringLiteral("Unable to load data from ") + missing));
        QTRY_VERIFY(reportWindows().isEmpty());
    }
};

QTEST_MAIN(LooseAuditFileTest)
#include "LooseAuditFileTest.moc"
