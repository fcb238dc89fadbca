// The station and date selection dialog: reading days from audit file names,
// the folder scan, the calendar marks, the warnings, accepting a day and the
// search information list.

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "app/shell/StationDateDialog.h"
#include "app/widgets/TextListDialog.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditFileWriter.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

using namespace tvx::app;
using tvx::encodeDate;
using tvx::DateTime;

namespace {

// Exercises the station and date dialog on real files in a temporary folder that all tests share.
// initTestCase() writes the files and three stations once: Alpha with several days, Bravo with
// one, Charlie with an empty folder. Most tests then open a dialog through openDialog(), act on
// its child widgets and compare the chosen day, the result and the message boxes. Boxes are
// answered from a queue filled beforehand and recorded by an observer in m_messages, which init()
// empties before every test. The expected dates and counts all derive from the file names in
// initTestCase(), so a change there reaches many tests.
const char* const kGuidAlpha = "{11111111-1111-1111-1111-111111111111}";
const char* const kGuidBravo = "{22222222-2222-2222-2222-222222222222}";
const char* const kGuidCharlie = "{33333333-3333-3333-3333-333333333333}";

// Starts from the program's own new-station record and fills in just the fields these tests need.
// The number decides the file code: "7" leads to S7, and an empty number to ZZ.
tvx::GeneralDataRecord station(const char* guid, const char* name, const char* callLetters, const char* number,
                                const QString& logPath)
{
    tvx::GeneralDataRecord row = tvx::newStationRecord();
    row.setValue(tvx::scGUID, std::string(guid));
    row.setValue(tvx::scName, std::string(name));
    row.setValue(tvx::scID, std::string(callLetters));
    row.setValue(tvx::scNo, std::string(number));
    row.setValue(tvx::scLogPath, logPath.toStdString());
    return row;
}

// The type is kept beside the text because the tests tell a warning from a plain information box.
struct ShownMessage {
    QString Text;
    MessageType Type;
};

} // namespace

// The folder and stations are built once and must not be altered by a test, as the dialogs work on
// a pointer to m_stations. Only m_messages starts afresh for each test.
class StationDateDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_audit;   // audit files of stations 7 and "ZZ"
    QString m_empty;   // a folder without audit files
    tvx::GeneralDataSet m_stations;
    QList<ShownMessage> m_messages;

    // Writes a valid audit file holding one record. The content is the same whatever the name, so
    // the days the tests find can come from the file names alone.
    void writeAudit(const QString& name)
    {
        tvx::AuditFileWriter writer;
        tvx::RawAuditRecord record;
        record.RealTime = 1710500000;
        writer.add(record);
        std::string message;
        QVERIFY2(writer.save(QDir(m_audit).filePath(name).toStdString(), message), message.c_str());
    }

    // A dialog on the fixture's stations, shown and past its first scan.
    std::unique_ptr<StationDateDialog> openDialog(const QString& guid, bool requireFile = true, bool doubleClick = false)
    {
        auto dlg = std::make_unique<StationDateDialog>();
        dlg->setWindowTitle(QString::fromLatin1(kOpenLogAuditCaption));
        dlg->setStations(&m_stations);
        dlg->setPreselectedGUID(guid);
        dlg->setRequireFile(requireFile);
        dlg->setEnableDoubleClick(doubleClick);
        // No audit file exists for this day, merely a folder with such a name. When files are
        // required, the first scan therefore moves Alpha to its newest day, and tests that need a
        // certain day set it after opening.
        dlg->setSelectedDate(QDate(2024, 3, 16));
        dlg->show();
        // The first scan is posted as an event when the dialog is shown. Delivering it here spares
        // the tests an event loop and lets them start from a scanned state.
        QCoreApplication::sendPostedEvents(dlg.get());
        return dlg;
    }

    // Widgets are looked up by object name, so renaming one in the dialog makes these lookups
    // return null.
    static QComboBox* stationBox(QWidget* dlg) { return dlg->findChild<QComboBox*>(QStringLiteral("cbStations")); }
    static QCalendarWidget* calendar(QWidget* dlg) { return dlg->findChild<QCalendarWidget*>(QStringLiteral("calDate")); }

    // The days the calendar shows with the green "ADT" mark, read from its pixels.
    static QSet<QDate> markedDays(QWidget* dlg)
    {
        QCalendarWidget* cal = calendar(dlg);
        auto* view = cal->findChild<QTableView*>();
        // The mark is painted, not stored in the model, so a picture of the view is the way to see
        // what the user sees.
        const QImage image = view->viewport()->grab().toImage();
        const QDate first(cal->yearShown(), cal->monthShown(), 1);
        QSet<QDate> marked;
        // Row 0 holds the names of the weekdays, and six weeks follow. Columns 0 to 6 are all read
        // as days, so the calendar must be without a column of week numbers.
        for (int row = 1; row <= 6; ++row) {
            for (int column = 0; column < 7; ++column) {
                const QModelIndex index = view->model()->index(row, column);
                const int day = index.data().toInt();
                QDate month = first;
                // A cell gives only its day number, so the month is worked out from the row. If
                // the 1st lies in row 1, row 2 ends at 14 at the latest, so a higher number there
                // belongs to the month before. If the 1st opens row 2, row 4 begins with 15, so a
                // lower number from there on belongs to the next month.
                if (row <= 2 && day > 14)
                    month = first.addMonths(-1);
                else if (row >= 4 && day < 15)
                    month = first.addMonths(1);
                const QRect rect = view->visualRect(index);
                bool green = false;
                // One pixel of the exact mark colour is enough, and both loops stop at it. A
                // changed colour in the dialog would make every day look unmarked.
                for (int y = rect.top(); y <= rect.bottom() && !green; ++y)
                    for (int x = rect.left(); x <= rect.right() && !green; ++x)
                        green = image.pixel(x, y) == qRgb(0, 128, 0);
                // Year and month come from the adjusted month, so a mark on a neighbouring month's
                // cell is reported under its true date and isn't mistaken for a day of the page.
                if (green)
                    marked.insert(QDate(month.year(), month.month(), day));
            }
        }
        return marked;
    }

    // Double-clicks the calendar cell of the selected date.
    static void doubleClickSelectedDay(QWidget* dlg)
    {
        auto* view = calendar(dlg)->findChild<QTableView*>();
        // The view's current index is the cell of the selected date, so the caller sets the date
        // first.
        const QRect rect = view->visualRect(view->currentIndex());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the program at the temporary folder before any dialog exists, so the tests don't
        // work with a real installation's settings.
        tvx::setProgramFolder(m_dir.path().toStdString());
        m_audit = m_dir.filePath(QStringLiteral("audit"));
        m_empty = m_dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(m_audit));
        QVERIFY(QDir().mkpath(m_empty));
        // Five names belong to code S7, in mixed case, and one of them has letters where the date
        // should be. The other four must be passed over by a search for S7: another code (ZZ and
        // S8), one digit too many, and another extension.
        for (const char* name : {"031524S7.ADT", "031599s7.adt", "040124S7.ADT", "022924S7.Adt", "AB1524S7.ADT",
                                 "031524ZZ.ADT", "0315241S7.ADT", "031524S8.ADT", "031524S7.TXT"})
            writeAudit(QString::fromLatin1(name));
        // An empty file is enough, as its existence alone marks 03/15/2024 as having a companion.
        // Its name is in lower case while the audit file's is not, so the pairing must ignore
        // case.
        QFile companion(QDir(m_audit).filePath(QStringLiteral("031524s7.mod")));
        QVERIFY(companion.open(QIODevice::WriteOnly));
        companion.close();
        // A folder named like an audit file: it must not count as the audit of 03/16/2024.
        QVERIFY(QDir().mkpath(QDir(m_audit).filePath(QStringLiteral("031624S7.ADT"))));

        // Alpha and Bravo share one folder, so only the file code keeps their days apart. Charlie
        // has Alpha's number but a folder with nothing in it.
        m_stations.add(station(kGuidAlpha, "Alpha", "KAAA", "7", m_audit));
        m_stations.add(station(kGuidBravo, "Bravo", "KBBB", "", m_audit));
        m_stations.add(station(kGuidCharlie, "Charlie", "KCCC", "7", m_empty));

        MessageService::setObserver(
            [this](const QString& text, MessageType type, MessageButtons) { m_messages.append({text, type}); });
    }

    void init()
    {
        // An answer left in the queue by one test would otherwise silently close a box in the
        // next.
        m_messages.clear();
        MessageService::clearAnswers();
    }

    void fileNameDates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("day");
        QTest::newRow("2024") << "031524S7.ADT" << QDate(2024, 3, 15);
        QTest::newRow("1999") << "031599S7.ADT" << QDate(1999, 3, 15);
        // Two-digit years from 50 up belong to the 1900s and those up to 49 to the 2000s; this row
        // and the next stand on either side of the border.
        QTest::newRow("pivot 50") << "010150S7.ADT" << QDate(1950, 1, 1);
        QTest::newRow("pivot 49") << "123149S7.ADT" << QDate(2049, 12, 31);
        QTest::newRow("leap day") << "022924ZZ.ADT" << QDate(2024, 2, 29);
        // The digits must form a real day: 2023 has no February 29, while the same digits with 24
        // are accepted above.
        QTest::newRow("no leap day") << "022923ZZ.ADT" << QDate();
        QTest::newRow("month 13") << "131524S7.ADT" << QDate();
        QTest::newRow("letters") << "AB1524S7.ADT" << QDate();
        // A lenient number parser would read "+3" as 3, so this row makes sure that only digits
        // pass.
        QTest::newRow("sign") << "+31524S7.ADT" << QDate();
        QTest::newRow("short") << "0315" << QDate();
    }

    void fileNameDates()
    {
        QFETCH(QString, name);
        QFETCH(QDate, day);
        // Day 0 is what the function returns for a name without a usable date.
        const DateTime expected = day.isValid() ? encodeDate(day.year(), day.month(), day.day()) : 0;
        QCOMPARE(auditFileNameDate(name.toStdString()), expected);
    }

    void scanFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found"); // newest first; "+" marks a companion file
        // The last entry, 0, is AB1524S7.ADT: a file with an unreadable date is still listed, and
        // it sorts behind all dated ones.
        QTest::newRow("station 7") << m_audit << "S7"
                                   << QStringList{"2024-04-01", "2024-03-15+", "2024-02-29", "1999-03-15", "0"};
        QTest::newRow("no number") << m_audit << "ZZ" << QStringList{"2024-03-15"};
        QTest::newRow("empty folder") << m_empty << "S7" << QStringList{};
        // A folder that doesn't exist, like an empty path below, gives an empty list and not a
        // failure.
        QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("gone")) << "S7" << QStringList{};
        QTest::newRow("no folder") << QString() << "S7" << QStringList{};
    }

    void scanFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        QStringList actual;
        for (const LogScanObject& object : scanAuditFolder(folder.toStdString(), code.toStdString())) {
            QString text = QStringLiteral("0");
            // Day 0 has no calendar date to show here, so it stays the text "0" and is not
            // decoded.
            if (object.Date != 0) {
                const tvx::DateTimeParts parts = tvx::decodeDateTime(object.Date);
                text = QDate(parts.Year, parts.Month, parts.Day).toString(Qt::ISODate);
            }
            // The companion flag is folded into the text, so one list comparison covers the order,
            // the dates and the flags.
            actual << text + (object.Companion ? QStringLiteral("+") : QString());
        }
        QCOMPARE(actual, found);
    }

    // File names carry two-digit years: the calendar offers 1970 to 2069
    // only, so a day a century before a file's is never chosen for it.
    void calendarKeepsToTheYearsFileNamesStandFor()
    {
        auto dlg = openDialog(QString::fromLatin1(kGuidAlpha));
        QCalendarWidget* cal = calendar(dlg.get());
        QCOMPARE(cal->minimumDate(), QDate(1970, 1, 1));
        QCOMPARE(cal->maximumDate(), QDate(2069, 12, 31));
        // In a file name 1926 would shrink to 26, which reads as 2026. The dialog must therefore
        // not keep the older year even when it is set from code.
        dlg->setSelectedDate(QDate(1926, 12, 15));
        QVERIFY(cal->selectedDate().year() >= 1970);
    }

    void controls()
    {
        auto dlg = openDialog(QString::fromLatin1(kGuidAlpha));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Audit Report - Select Station and Date"));
        QComboBox* box = stationBox(dlg.get());
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("Alpha ( KAAA )"));
        QCOMPARE(box->itemText(2), QStringLiteral("Charlie ( KCCC )"));

        auto* help = dlg->findChild<QPushButton*>(QStringLiteral("btnHelp"));
        // Help stays disabled until a topic is set, as there would be nothing to open.
        QVERIFY(!help->isEnabled());
        dlg->setHelpTopic(kOpenLogHelpTopic);
        QVERIFY(help->isEnabled());

        auto* info = dlg->findChild<QLabel*>(QStringLiteral("imgSearchInfo"));
        // The search information label is hidden unless asked for; the check after the setter
        // shows that it also appears on a dialog that is already open.
        QVERIFY(!info->isVisible());
        QCOMPARE(info->toolTip(), QStringLiteral("Double-Click for Log Search Info"));
        dlg->setShowSearchInfo(true);
        QVERIFY(info->isVisible());
    }

    void preselection_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("row");
        QTest::newRow("match") << QString::fromLatin1(kGuidBravo) << 1;
        QTest::newRow("lower case") << QString::fromLatin1(kGuidCharlie).toLower() << 2;
        QTest::newRow("gone") << "{44444444-4444-4444-4444-444444444444}" << 0;
        // This is the beginning of Charlie's GUID, so a comparison by prefix would choose row 2.
        // The whole GUID has to match, and otherwise the first station is taken.
        QTest::newRow("prefix only") << "{3333" << 0;
        QTest::newRow("none") << QString() << 0;
    }

    void preselection()
    {
        QFETCH(QString, guid);
        QFETCH(int, row);
        auto dlg = openDialog(guid);
        QCOMPARE(dlg->selectedStation(), row);
        // The GUID is compared too, so that the row number and the station it stands for can't
        // drift apart.
        QCOMPARE(dlg->selectedStationGUID().toStdString(), m_stations.row(row).text(tvx::scGUID));
    }

    void calendarMarksExactlyTheDaysWithFiles_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QDate>("page");
        QTest::addColumn<QList<QDate>>("marked");
        const QString alpha = QString::fromLatin1(kGuidAlpha);
        // The March page also shows February 29 and April 1, and both have files. Neither may be
        // marked, since marks belong to the month on display.
        QTest::newRow("march, neighbours unmarked") << alpha << QDate(2024, 3, 1) << QList<QDate>{QDate(2024, 3, 15)};
        QTest::newRow("february") << alpha << QDate(2024, 2, 1) << QList<QDate>{QDate(2024, 2, 29)};
        QTest::newRow("april") << alpha << QDate(2024, 4, 1) << QList<QDate>{QDate(2024, 4, 1)};
        QTest::newRow("1999") << alpha << QDate(1999, 3, 1) << QList<QDate>{QDate(1999, 3, 15)};
        QTest::newRow("may") << alpha << QDate(2024, 5, 1) << QList<QDate>{};
        // Bravo reads the same folder as Alpha but has only the ZZ file, so Alpha's other days
        // must not appear for it.
        QTest::newRow("file code ZZ") << QString::fromLatin1(kGuidBravo) << QDate(2024, 3, 1)
                                      << QList<QDate>{QDate(2024, 3, 15)};
        QTest::newRow("no files") << QString::fromLatin1(kGuidCharlie) << QDate(2024, 3, 1) << QList<QDate>{};
    }

    void calendarMarksExactlyTheDaysWithFiles()
    {
        QFETCH(QString, guid);
        QFETCH(QDate, page);
        QFETCH(QList<QDate>, marked);
        auto dlg = openDialog(guid);
        // Turns the page without changing the selected date, so the marks are tested for the month
        // shown and not for the month selected.
        calendar(dlg.get())->setCurrentPage(page.year(), page.month());
        // Sets are compared, so a missing mark and a surplus one both fail.
        QCOMPARE(markedDays(dlg.get()), QSet<QDate>(marked.begin(), marked.end()));
    }

    void firstScanNeverWarnsLaterScansDo()
    {
        MessageService::setNextAnswer(mbOK); // would be taken by an unexpected box
        auto dlg = openDialog(QString::fromLatin1(kGuidCharlie));
        QVERIFY(dlg->scanResults().empty());
        QVERIFY(m_messages.isEmpty());
        // The answer must still be waiting, a second proof that no box was shown. It is left in
        // place for the warning further down.
        QVERIFY(MessageService::hasQueuedAnswer());

        // Alpha has files, so this later scan stays quiet as well; it's the empty result that
        // brings the warning, not the change of station.
        stationBox(dlg.get())->setCurrentIndex(0);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(dlg->scanResults().size(), std::size_t(5));

        // Back to the station that was quiet at opening: the same empty folder now warns, because
        // the user chose it. The box takes the answer queued at the start.
        stationBox(dlg.get())->setCurrentIndex(2);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].Type, MessageType::Warning);
        QCOMPARE(m_messages[0].Text, QStringLiteral("No audit files were found for Charlie ( KCCC ).\r\n"
                                                    "If audit files are on a network drive, make sure you are logged in."));
        // Nothing of Alpha's may be left over on the calendar.
        QVERIFY(markedDays(dlg.get()).isEmpty());
    }

    void accepting_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("requireFile");
        QTest::addColumn<QString>("info"); // empty: the dialog closes with OK
        QTest::newRow("day with file") << QDate(2024, 3, 15) << true << QString();
        QTest::newRow("day without file")
            << QDate(2024, 3, 20) << true << QStringLiteral("There is no audit for 03/20/2024.\r\nSelect another date.");
        // The name on disk fits this day, but it is a folder, so the dialog must treat the day as
        // having no audit.
        QTest::newRow("folder, not a file")
            << QDate(2024, 3, 16) << true << QStringLiteral("There is no audit for 03/16/2024.\r\nSelect another date.");
        // The same day as in the row before is accepted once no file is demanded.
        QTest::newRow("file not required") << QDate(2024, 3, 16) << false << QString();
    }

    void accepting()
    {
        QFETCH(QDate, day);
        QFETCH(bool, requireFile);
        QFETCH(QString, info);
        auto dlg = openDialog(QString::fromLatin1(kGuidAlpha), requireFile);
        // Set again after opening, because the first scan may have moved the calendar to the
        // newest day.
        dlg->setSelectedDate(day);
        // The answer must be queued before the click, as the box opens and wants its reply while
        // the click is being handled.
        if (!info.isEmpty())
            MessageService::setNextAnswer(mbOK);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        if (info.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(dlg->result(), int(QDialog::Accepted));
            QVERIFY(!dlg->isVisible());
            // The day is also offered as a DateTime, which must agree with the calendar's date.
            QCOMPARE(dlg->selectedDay(), encodeDate(day.year(), day.month(), day.day()));
        } else {
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].Type, MessageType::Information);
            QCOMPARE(m_messages[0].Text, info);
            // After the message the dialog stays open, so that the user can choose another date.
            QVERIFY(dlg->isVisible());
        }
    }

    // The calendar opens on the given day when it has a file, otherwise on
    // the station's newest audit file; changing station follows the same rule.
    void opensOnADayWithAFile_data()
    {
        QTest::addColumn<QDate>("given");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("given day has a file") << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        QTest::newRow("given day has none") << QDate(2024, 3, 16) << QDate(2024, 4, 1);
        // Without a given date the dialog starts from today, which has no file in this fixture, so
        // the newest file's day is shown.
        QTest::newRow("no day given (today)") << QDate() << QDate(2024, 4, 1);
    }

    void opensOnADayWithAFile()
    {
        QFETCH(QDate, given);
        QFETCH(QDate, shown);
        // Built by hand because openDialog() sets a date in every case, and one row needs a dialog
        // that was never given one.
        StationDateDialog dlg;
        dlg.setStations(&m_stations);
        dlg.setPreselectedGUID(QString::fromLatin1(kGuidAlpha));
        dlg.setRequireFile(true);
        if (given.isValid())
            dlg.setSelectedDate(given);
        dlg.show();
        QCoreApplication::sendPostedEvents(&dlg);
        QCOMPARE(dlg.selectedDate(), shown);
        // The page must follow the selection; a chosen day on a page that isn't shown would be
        // invisible to the user.
        QCOMPARE(calendar(&dlg)->monthShown(), shown.month());
        QCOMPARE(calendar(&dlg)->yearShown(), shown.year());
        // Bravo's only file is 03/15/2024.
        stationBox(&dlg)->setCurrentIndex(1);
        QCOMPARE(dlg.selectedDate(), QDate(2024, 3, 15));
    }

    // Return in the calendar's year field moves the calendar to that year
    // and leaves the dialog open; Return on the days then submits.
    void returnInTheYearFieldMovesTheCalendar()
    {
        auto dlg = openDialog(QString::fromLatin1(kGuidAlpha));
        // A March 15 is chosen because the same day also has a file in 1999, so the second Return
        // can be accepted.
        dlg->setSelectedDate(QDate(2024, 3, 15));
        // These are the names Qt itself gives to the parts of its calendar widget, not names from
        // the dialog.
        auto* yearButton = calendar(dlg.get())->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* yearEdit = calendar(dlg.get())->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
        QVERIFY(yearButton && yearEdit);
        QTest::mouseClick(yearButton, Qt::LeftButton);
        // The year field replaces the button only after the click has been handled, so the test
        // keeps processing events until it is visible.
        QTRY_VERIFY(yearEdit->isVisible());
        yearEdit->selectAll();
        QTest::keyClicks(yearEdit, QStringLiteral("1999"));
        QTest::keyClick(yearEdit, Qt::Key_Return);
        // Were this Return passed on to the dialog, it would have closed with the old year or
        // shown a message.
        QVERIFY(dlg->isVisible());
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(calendar(dlg.get())->yearShown(), 1999);
        QCOMPARE(dlg->selectedDate(), QDate(1999, 3, 15));
        // Sent to the day grid this time, where Return means accept.
        QTest::keyClick(calendar(dlg.get())->findChild<QTableView*>(), Qt::Key_Return);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(dlg->selectedDate(), QDate(1999, 3, 15));
    }

    void acceptingWithoutStation()
    {
        tvx::GeneralDataSet none;
        StationDateDialog dlg;
        dlg.setStations(&none);
        dlg.show();
        QCoreApplication::sendPostedEvents(&dlg);
        // With no stations there is no row to select, and -1 says so.
        QCOMPARE(dlg.selectedStation(), -1);
        // Two answers, one for each of the calls below, as both refuse with a box of their own.
        MessageService::setNextAnswer(mbOK);
        MessageService::setNextAnswer(mbOK);
        dlg.acceptChoice();
        dlg.showSearchInfo();
        QCOMPARE(m_messages.size(), 2);
        for (const ShownMessage& message : m_messages)
            QCOMPARE(message.Text, QStringLiteral("You must select a station."));
        QVERIFY(dlg.isVisible());
    }

    void modalSelectionReturnsStationAndDay()
    {
        StationDateDialog dlg;
        dlg.setStations(&m_stations);
        dlg.setPreselectedGUID(QString::fromLatin1(kGuidBravo));
        dlg.setRequireFile(true);
        // exec() doesn't return until the dialog closes, so the user's part is queued beforehand
        // and runs inside its event loop.
        QTimer::singleShot(0, &dlg, [&dlg] {
            // Without this the scan could come after the date was set, and the test would depend
            // on the order of events.
            QCoreApplication::sendPostedEvents(&dlg); // the first scan
            dlg.setSelectedDate(QDate(2024, 3, 15));
            dlg.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(dlg.selectedStationGUID(), QString::fromLatin1(kGuidBravo));
        QCOMPARE(dlg.selectedDate(), QDate(2024, 3, 15));
    }

    void doubleClick_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("messages");
        QTest::newRow("enabled, file") << true << QDate(2024, 3, 15) << true << 0;
        QTest::newRow("enabled, no file") << true << QDate(2024, 3, 20) << false << 1;
        // The day has a file, so the switch alone is what keeps the double-click from accepting.
        QTest::newRow("disabled") << false << QDate(2024, 3, 15) << false << 0;
    }

    void doubleClick()
    {
        QFETCH(bool, enabled);
        QFETCH(QDate, day);
        QFETCH(bool, accepted);
        QFETCH(int, messages);
        auto dlg = openDialog(QString::fromLatin1(kGuidAlpha), true, enabled);
        // This both picks the day and moves the view's current cell, which
        // doubleClickSelectedDay() then hits.
        dlg->setSelectedDate(day);
        if (messages > 0)
            MessageService::setNextAnswer(mbOK);
        doubleClickSelectedDay(dlg.get());
        QCOMPARE(dlg->selectedDate(), day);
        QCOMPARE(m_messages.size(), messages);
        QCOMPARE(dlg->isVisible(), !accepted);
        // A dialog that was never closed still has the result 0, which equals Rejected, so the
        // visibility check above is what tells open from cancelled.
        QCOMPARE(dlg->result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    void searchInfo()
    {
        auto dlg = openDialog(QString::fromLatin1(kGuidAlpha));
        dlg->setShowSearchInfo(true);
        QStringList shown;
        QString caption;
        // The list is modal, so it is read and closed from a timer that fires while the
        // double-click below is still being handled. The captured variables outlive it, as that
        // call returns only after the list is closed.
        QTimer::singleShot(0, dlg.get(), [&] {
            auto* list = dlg->findChild<TextListDialog*>();
            QVERIFY(list);
            caption = list->windowTitle();
            shown = list->lines();
            list->accept();
        });
        QTest::mouseDClick(dlg->findChild<QLabel*>(QStringLiteral("imgSearchInfo")), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("Information"));
        // One row for each of Alpha's five files, newest first. "Yes" stands for the companion
        // file of 03/15/2024, and the last row is the file with the unreadable date, whose day 0
        // prints as 12/30/1899.
        const QStringList expected{
            QStringLiteral("5 audit files for Alpha ( KAAA )"),
            QStringLiteral("Source Folder: ") + m_audit,
            QStringLiteral("Date\tMod File"),
            QStringLiteral("----\t--------"),
            QStringLiteral("04/01/2024\t---"),
            QStringLiteral("03/15/2024\tYes"),
            QStringLiteral("02/29/2024\t---"),
            QStringLiteral("03/15/1999\t---"),
            QStringLiteral("12/30/1899\t---"),
        };
        QCOMPARE(shown, expected);
        // No override cursor may remain, or the application would go on showing it after the
        // search.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(StationDateDialogTest)
#include "StationDateDialogTest.moc"
