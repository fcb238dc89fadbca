// The Find Aired Items window: a search over the demo folder's three
// stations, the counts per station, sorting, the double-click that opens the
// day's report at the row, and the affidavit saved as a PDF file.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QClipboard>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "app/find/FindAiredItemsWindow.h"
#include "app/multiday/MultiDaySetupDialog.h"
#include "app/report/AuditReportWindow.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/demo/DemoFolder.h"
#include "core/settings/IniFile.h"
#include "ArchiveFixture.h"
#include "ReportFixture.h"
#include "core/report/MultiDayReport.h"

using namespace tvx;
using namespace tvx::app;

// Drives the window through the objects a user works with: the tests look up its child widgets and
// actions by object name, fill them in, search and compare the model's rows with labels,
// clipboard, saved files and opened reports. Before each test init makes a new demo folder and
// starts a main window on it; cleanup takes both down again. Message boxes are answered from a
// queue and their texts gathered in m_boxes, so an empty list proves that a step ran without
// asking or complaining. File names are queued the same way and must be set before the command
// that asks for one.
class FindAiredItemsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Declared after m_home, so it is destroyed before it: the program is gone before its folder
    // is deleted.
    std::unique_ptr<MainWindow> m_main;
    QStringList m_boxes;
    const DateTime m_last = encodeDate(2026, 3, 9); // daylight saving starts in Tallahassee on the 8th

    // Opens the window through the main window's action, so the menu wiring is tested too. Gives
    // nullptr when the action is missing or disabled; callers check this before they use the
    // pointer.
    FindAiredItemsWindow* openFindWindow()
    {
        auto* action = m_main->findChild<QAction*>(QStringLiteral("ActionFindAiredItems"));
        if (action == nullptr || !action->isEnabled())
            return nullptr;
        action->trigger();
        return m_main->findChild<FindAiredItemsWindow*>(QStringLiteral("FindAiredItemsWindow"));
    }

    // Sets the fields without searching. searchBy is used as the index in the combo box, so the
    // choices must stand in the order of the AiredSearchBy values.
    void fill(FindAiredItemsWindow& window, int searchBy, const QString& value)
    {
        window.findChild<QComboBox*>(QStringLiteral("SearchByChoice"))->setCurrentIndex(searchBy);
        window.findChild<QLineEdit*>(QStringLiteral("SearchValueEdit"))->setText(value);
        // With m_last on 9 March the range runs from the 7th to the 9th, both included: three days
        // with the clock change in the middle.
        window.findChild<QDateEdit*>(QStringLiteral("FirstDayEdit"))->setDate(qDateOf(m_last - 2));
        window.findChild<QDateEdit*>(QStringLiteral("LastDayEdit"))->setDate(qDateOf(m_last));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        DemoFolderSummary summary;
        std::string problem;
        // The folder has to be filled before startProgram below, since the main window is expected
        // to come up with its stations.
        QVERIFY2(makeDemoFolder(m_home->path().toStdString(), 3, m_last, 1200, summary, problem), problem.c_str());
        m_boxes.clear();
        MessageService::clearAnswers();
        // The observer is shared by the whole process and holds this object, which is why cleanup
        // has to take it out again.
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
        m_main = report_fixture::startProgram([](MainWindow& main) {
            registerAuditReportWindow(main);
            registerFindAiredItemsWindow(main);
        });
        QVERIFY(m_main != nullptr);
    }

    void cleanup()
    {
        // The program ends first, while its folder still exists; m_home, which deletes the folder,
        // goes last.
        m_main.reset();
        MessageService::setObserver({});
        MessageService::clearAnswers();
        // A queued name that a failed test never used would otherwise answer the first file dialog
        // of the next test.
        FileDialogs::clearFileNames();
        m_home.reset();
    }

    void findsSortsCountsAndOpensTheReportAtTheRow()
    {
        FindAiredItemsWindow* window = openFindWindow();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        fill(*window, static_cast<int>(AiredSearchBy::CartMask), QStringLiteral("30##"));
        // Clicks the button instead of calling find(), so the connection between the two is
        // covered here; the other tests call find() directly.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("FindButton")), Qt::LeftButton);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QStringLiteral(" | "))));

        const AiredItemsModel& results = window->results();
        QVERIFY(results.count() > 0);
        // The tester wants a pointer to a non-const model, hence the cast. It stays attached to
        // the end of the test and so also watches the signals sent by the sort below.
        QAbstractItemModelTester tester(const_cast<AiredItemsModel*>(&results),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<int> perStation(3, 0);
        for (int r = 0; r < results.count(); ++r) {
            // rfind with start 0 can match only at the beginning, so this asks for a prefix: 3012
            // passes, 1300 does not.
            QVERIFY(results.item(r).text(rfCartNo).rfind("30", 0) == 0);
            // Station is used as an index into three counters; with all stations searched it runs
            // from 0 to 2.
            ++perStation[results.item(r).Station];
        }
        const QString counts = window->findChild<QLabel*>(QStringLiteral("CountsLabel"))->text();
        QVERIFY2(counts.startsWith(QStringLiteral("%1 found").arg(results.count())), qPrintable(counts));
        // Ties the numbers to names: station 0 is 2TVX Sydney and station 1 is KPHX Phoenix, each
        // with the count taken from the rows themselves.
        QVERIFY2(counts.contains(QStringLiteral("2TVX Sydney: %1   KPHX Phoenix: %2").arg(perStation[0]).arg(perStation[1])),
                 qPrintable(counts));

        // Sorted on the cart number, then back on the date.
        QTreeView* view = window->resultsView();
        // The sort reorders the model itself, so results, a reference to it, shows the new order
        // at once.
        view->sortByColumn(AiredItemsModel::ColCartNo, Qt::DescendingOrder);
        for (int r = 1; r < results.count(); ++r)
            QVERIFY(results.item(r - 1).text(rfCartNo) >= results.item(r).text(rfCartNo));

        // A double-click on a row in the middle opens that station's day at that row.
        const int row = results.count() / 2;
        // A copy, so the expected values stay the same whatever the window does to its list while
        // the report opens.
        const AiredItem item = results.item(row);
        const QModelIndex index = view->model()->index(row, AiredItemsModel::ColDesc);
        // Needed before visualRect: a row out of sight has its rectangle outside the viewport, and
        // the clicks would miss it.
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        // Qt's item views accept a double-click only on the index that was pressed before; without
        // this click it could count as a plain press and open nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        AuditReportWindow* report = nullptr;
        // Runs the event loop until the report window exists or the time is up; the assignment
        // inside the condition keeps the pointer for the checks below.
        QTRY_VERIFY((report = m_main->findChild<AuditReportWindow*>()) != nullptr);
        QCOMPARE(report->reportDate(), item.Day);
        QVERIFY(report->windowTitle().contains(window->results().data(
            window->results().index(row, AiredItemsModel::ColStation), Qt::DisplayRole).toString()));
        const long position = report->reportView()->currentPosition();
        // Checked before the cast to size_t below, where a negative position would turn into a
        // huge index.
        QVERIFY(position >= 0);
        // The position counts rows as displayed; displayOrder turns it into the row number that
        // row() takes. displayText further down takes the display position itself.
        const uint32_t shown = report->model().displayOrder()[std::size_t(position)];
        // The record number tells apart rows that show the same cart, so this proves that the very
        // row clicked on is current.
        QCOMPARE(report->model().row(shown).Record, item.Row.Record);
        QCOMPARE(QString::fromStdString(report->model().displayText(std::size_t(position), rfRealTime)),
                 QString::fromStdString(item.text(rfRealTime)));
    }

    void chosenStationsOnlyAndRefusedQueries()
    {
        FindAiredItemsWindow* window = openFindWindow();
        QVERIFY(window != nullptr);
        // Three characters where four are required, so the search is refused before it starts.
        fill(*window, static_cast<int>(AiredSearchBy::CartMask), QStringLiteral("30#"));
        // The answer has to be queued before find(), because the box comes up inside that call.
        MessageService::setNextAnswer(mbOK);
        QVERIFY(!window->find());
        // value() gives an empty string when no box came, so a missing message fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(m_boxes.value(0), QStringLiteral("Cart mask 30#: Mask must be 4 characters long"));

        // Typed in small letters, while the rows found below carry COKE01: the customer search
        // ignores case.
        fill(*window, static_cast<int>(AiredSearchBy::Customer), QStringLiteral("coke01"));
        // Turning this off leaves no station ticked, which is the state the second refusal needs.
        window->findChild<QCheckBox*>(QStringLiteral("AllStationsCheck"))->setChecked(false);
        auto* list = window->findChild<QListWidget*>(QStringLiteral("StationList"));
        QCOMPARE(list->count(), 3);
        MessageService::setNextAnswer(mbOK);
        QVERIFY(!window->find());
        QCOMPARE(m_boxes.value(1), QStringLiteral("Choose at least one station."));
        list->item(2)->setCheckState(Qt::Checked);
        QVERIFY(window->find());
        QVERIFY(window->results().count() > 0);
        for (int r = 0; r < window->results().count(); ++r) {
            // The third entry of the list was ticked, yet its rows carry station 0. A list
            // position must not be taken for the Station number of a result.
            QCOMPARE(window->results().item(r).Station, uint16_t{0});
            QCOMPARE(window->results().item(r).text(rfCustNo), std::string("COKE01"));
        }
    }

    // The rows a cart search found are copied, saved and printed: the
    // selected rows, or all of them when none is selected.
    void cartSearchResultsAreCopiedSavedAndPrinted()
    {
        FindAiredItemsWindow* window = openFindWindow();
        QVERIFY(window != nullptr);
        fill(*window, static_cast<int>(AiredSearchBy::CartMask), QStringLiteral("30##"));
        QVERIFY(window->find());
        const AiredItemsModel& results = window->results();
        // Rows 0 and 2 are selected below, so at least three are needed.
        QVERIFY(results.count() > 2);
        const auto cell = [&results](int row, int column) {
            return results.data(results.index(row, column), Qt::DisplayRole).toString();
        };
        // The pop-up menu of the list holds the same commands as the Results button.
        for (const char* name : {"CopyResultsAction", "SaveResultsAction", "PrintResultsAction", "SaveResultsPdfAction"})
            QVERIFY2(window->findChild<QAction*>(QLatin1String(name)) != nullptr, name);
        QCOMPARE(window->resultsView()->contextMenuPolicy(), Qt::CustomContextMenu);

        // Copy: the headings and the two rows selected, tab-separated.
        QTreeView* view = window->resultsView();
        // Row 2 is selected before row 0 on purpose: the copied text must follow the order of the
        // list, not the order of selection.
        view->selectionModel()->select(results.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(results.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->findChild<QAction*>(QStringLiteral("CopyResultsAction"))->trigger();
        // The empty piece after a closing line break is dropped, which leaves the heading and two
        // rows, three lines.
        const QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 3);
        QVERIFY(copied[0].startsWith(QStringLiteral("Station\tDate\t")));
        QVERIFY(copied[1].startsWith(cell(0, 0) + QLatin1Char('\t') + cell(0, 1)));
        QVERIFY(copied[2].contains(cell(2, AiredItemsModel::ColCartNo)));

        // Saved with nothing selected: every row, as CSV and as a workbook.
        view->clearSelection();
        const QString csv = m_home->filePath(QStringLiteral("aired.csv"));
        // Answers the next file dialog. One name serves one save, so each save below queues its
        // own; the ending .csv or .xlsx picks the format.
        FileDialogs::setNextFileName(csv);
        QVERIFY(window->saveResults());
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), results.count() + 2); // headings, rows, and the empty piece after the last CR LF
        QVERIFY(lines[0].startsWith("\"Station\",\"Date\","));
        // Splitting at the line feed leaves the carriage return at the end of each piece.
        QVERIFY(lines[0].endsWith('\r'));
        QVERIFY(lines[1].contains(('"' + cell(0, AiredItemsModel::ColCartNo) + '"').toUtf8()));
        const QString workbook = m_home->filePath(QStringLiteral("aired.xlsx"));
        FileDialogs::setNextFileName(workbook);
        QVERIFY(window->saveResults());
        QFile book(workbook);
        QVERIFY(book.open(QIODevice::ReadOnly));
        // An .xlsx workbook is a ZIP archive, and those begin with the letters PK.
        QVERIFY(book.read(2) == "PK");

        // As a PDF: the rows' cart numbers, readable.
        const QString pdf = m_home->filePath(QStringLiteral("aired.pdf"));
        FileDialogs::setNextFileName(pdf);
        QVERIFY(window->saveResultsPdf());
        QProcess text;
        // The final dash sends the text to standard output. pdftotext must be installed: if it
        // cannot start, waitForFinished returns false and the test fails.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("CartNo")), qPrintable(out.left(300)));
        // Looks for the cart of the last row, so a table cut short after its first rows is likely
        // to be noticed.
        QVERIFY(out.contains(cell(results.count() - 1, AiredItemsModel::ColCartNo)));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QStringLiteral(" | "))));
    }

    void savesTheAffidavitAsPdf()
    {
        FindAiredItemsWindow* window = openFindWindow();
        QVERIFY(window != nullptr);
        fill(*window, static_cast<int>(AiredSearchBy::CartMask), QStringLiteral("3###"));
        // No search has run yet: the button follows the kind of search chosen, off for a cart mask
        // and on for an agency.
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("AffidavitButton"))->isEnabled());
        fill(*window, static_cast<int>(AiredSearchBy::Agency), QStringLiteral("mccann"));
        QVERIFY(window->findChild<QPushButton*>(QStringLiteral("AffidavitButton"))->isEnabled());
        const QString pdf = m_home->filePath(QStringLiteral("affidavit.pdf"));
        FileDialogs::setNextFileName(pdf);
        // find() is not called in this test; the command works from the fields alone.
        window->findChild<QAction*>(QStringLiteral("SaveAffidavitPdfAction"))->trigger();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QStringLiteral(" | "))));
        QVERIFY(QFile::exists(pdf));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Affidavit of Performance")), qPrintable(out.left(400)));
        QVERIFY(out.contains(QStringLiteral("Agency mccann")));
        QVERIFY(out.contains(QStringLiteral("For KPHX Phoenix (KPHX-AM)")));
        QVERIFY(out.contains(QStringLiteral("Coca-Cola Summer 30")));
    }

    // Each row found as station, day and record.
    static QStringList foundRows(const AiredItemsModel& results)
    {
        // Sorted as text, so two searches compare equal whatever order their rows came in.
        QStringList rows;
        for (int r = 0; r < results.count(); ++r)
            rows << QStringLiteral("%1 %2 %3")
                        .arg(results.item(r).Station)
                        .arg(results.item(r).Day)
                        .arg(results.item(r).Row.Record);
        rows.sort();
        return rows;
    }

    // With an archive set, a day whose audit file is gone is searched in the
    // archive: the same rows as from its file, and a note says where the days
    // came from.
    void searchesTheArchivedDayWhoseFileIsGone()
    {
        FindAiredItemsWindow* window = openFindWindow();
        QVERIFY(window != nullptr);
        fill(*window, static_cast<int>(AiredSearchBy::CartMask), QStringLiteral("30##"));
        QVERIFY(window->find());
        // Taken while all the files exist; the later searches are measured against this list.
        const QStringList fromFiles = foundRows(window->results());
        QVERIFY(!fromFiles.isEmpty());
        auto* note = window->findChild<QLabel*>(QStringLiteral("ArchiveNoteLabel"));
        // isHidden asks about the label's own state, whereas isVisible would also depend on the
        // windows around it.
        QVERIFY(note->isHidden()); // no archive set

        const std::string location = (m_home->path() + "/archive/group.sqlite").toStdString();
        ArchiveIngestSummary summary;
        std::string problem;
        // The archive has to be filled before the file is removed below, or it would not hold that
        // day.
        QVERIFY2(archive_fixture::archiveProgramFolder(location, summary, problem), problem.c_str());
        archive_fixture::setArchiveLocationSetting(location);
        // Row 2 of the stations is the one the results call station 2, as all stations are
        // searched here.
        const GeneralDataRecord& station = m_main->stations().row(2);
        const std::string gone =
            findAuditFile(auditFileNameFor(station.text(scLogPath), m_last - 1, stationFileCode(station.text(scNo))));
        // filter() keeps the strings that contain the text. The space after the day ends the
        // number, so only whole day numbers match. Without rows on that day the comparison below
        // would prove nothing.
        QVERIFY(!fromFiles.filter(QStringLiteral("2 %1 ").arg(m_last - 1)).isEmpty()); // the day has rows
        QVERIFY(QFile::remove(QString::fromStdString(gone)));

        QVERIFY(window->find());
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(foundRows(window->results()), fromFiles);
        QVERIFY(!note->isHidden());
        // Three stations times three days make nine station days; one file is gone, so 8 and 1.
        QCOMPARE(note->text(), QStringLiteral("8 station days from the audit files, 1 from the archive (their files are gone)."));

        // A row of that day opens the archived day, without a question.
        int archivedRow = -1;
        // Stops at the first matching row, as the condition also ends the loop once archivedRow is
        // no longer -1.
        for (int r = 0; r < window->results().count() && archivedRow < 0; ++r)
            if (window->results().item(r).Station == 2 && window->results().item(r).Day == m_last - 1)
                archivedRow = r;
        QVERIFY(archivedRow >= 0);
        auto* report = qobject_cast<AuditReportWindow*>(window->openReportAt(archivedRow));
        QVERIFY(report != nullptr);
        QVERIFY(report->showsArchivedDay());
        // The same path as after the double-click: display position, row number, record.
        QCOMPARE(report->model().row(report->model().displayOrder()[std::size_t(report->reportView()->currentPosition())]).Record,
                 window->results().item(archivedRow).Row.Record);
        QCOMPARE(m_boxes, QStringList{});

        // An archive that cannot be opened: the files alone, and the note says so.
        archive_fixture::setArchiveLocationSetting((m_home->path() + "/nowhere.sqlite").toStdString());
        QVERIFY(window->find());
        // With neither file nor archive the day drops out: the expected count is the first result
        // less the rows of station 2 on that day.
        QCOMPARE(window->results().count(), fromFiles.size() - fromFiles.filter(QStringLiteral("2 %1 ").arg(m_last - 1)).size());
        QCOMPARE(note->text(), "The archive could not be opened; the audit files alone were searched: There is no archive at " +
                                   m_home->path() + "/nowhere.sqlite yet.");
    }
};

QTEST_MAIN(FindAiredItemsWindowTest)
#include "FindAiredItemsWindowTest.moc"
