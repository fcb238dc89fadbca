// The summary panel of a single-day report window: shown from the toolbar and
// the View menu, bars that add up to the rows the list shows under any cart
// filter, bar and problem clicks that select rows in the list, and the
// picture saved as PNG and PDF.

#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/report/AuditReportWindow.h"
#include "app/report/SummaryPanel.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/engine/Templates.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"
#include "core/settings/Stations.h"
#include "ReportFixture.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// Links the station saved in init() with the choice made in openDay(); both must use the same
// value for the report to find its station.
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000B9}";

// The sum of every segment of every bar.
double barTotal(const QStackedBarSeries& series)
{
    double total = 0;
    for (const QBarSet* set : series.barSets())
        total += set->sum();
    return total;
}

} // namespace

// Each test starts the whole program on a new folder holding one station and one generated day,
// then works through the report window as a user would. The expected numbers are taken from the
// window's own model, so the tests compare views of the same data instead of fixed counts.
class SummaryPanelTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    // Declared after m_home, so it is destroyed first even without cleanup(), and the program
    // never outlives its folder.
    std::unique_ptr<MainWindow> m_main;

    AuditReportWindow* openDay()
    {
        // Queues the station and date that the user would otherwise pick, so it has to come before
        // newAuditReport.
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), encodeDate(2024, 1, 17));
        m_main->newAuditReport();
        const auto windows = m_main->findChildren<AuditReportWindow*>();
        // Takes the last report window found under the main window, or null if none was opened.
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // Returns null if no window opened, the report has no rows, or the toolbar action is missing
    // or disabled. Callers check for null before they use the window.
    AuditReportWindow* openDayWithSummary()
    {
        AuditReportWindow* window = openDay();
        if (window == nullptr || window->model().empty())
            return nullptr;
        auto* button = m_main->findChild<QAction*>(QStringLiteral("ActionSummary"));
        if (button == nullptr || !button->isEnabled())
            return nullptr;
        button->trigger();
        return window;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        const std::string home = m_home->path().toStdString();
        // The order matters: the folder is set, then the stations and the day file are written,
        // and the program starts last, so it finds everything in place.
        setProgramFolder(home);
        GeneralDataSet stations;
        stations.add(report_fixture::stationRow(kGUID, "KTVX 101.5 Tallahassee", "KTVX-FM", "7", home + "/audit"));
        std::string message;
        QVERIFY2(report_fixture::saveStationsAndTemplates(home, stations, TemplateArray{}, message), message.c_str());
        std::filesystem::create_directories(home + "/audit");
        // The digits 011724 in the file name are the month, day and year of the date passed here,
        // the same date that openDay() asks for.
        QVERIFY2(report_fixture::writeGeneratedDay(home + "/audit/011724S7.ADT", 2024, 1, 17, 600, 11, 300, message),
                 message.c_str());
        MessageService::clearAnswers();
        m_main = report_fixture::startProgram([](MainWindow& main) { registerAuditReportWindow(main); });
        QVERIFY(m_main != nullptr);
    }

    void cleanup()
    {
        // The window goes before the folder, so the program is no longer running when its files
        // are removed.
        m_main.reset();
        MessageService::clearAnswers();
        FileDialogs::clearFileNames();
        m_home.reset();
    }

    void shownFromTheToolbarAndTheViewMenu()
    {
        AuditReportWindow* window = openDayWithSummary();
        QVERIFY(window != nullptr);
        SummaryPanel* panel = window->summaryPanel();
        QVERIFY(panel->isVisible());
        // One entry per hour of the day, which is what lets clickingABarSelectsItsRows use an hour
        // as a bar index.
        QCOMPARE(panel->summary().Days.at(0).Hours.size(), std::size_t(24));
        auto* item = window->findChild<QAction*>(QStringLiteral("ViewSummaryItem"));
        QVERIFY(item != nullptr);
        // The toolbar has already shown the panel, so the first trigger of the menu item hides it.
        // The toolbar button's check mark must follow, since both controls stand for one state.
        item->trigger();
        QVERIFY(panel->isHidden());
        QVERIFY(!m_main->findChild<QAction*>(QStringLiteral("ActionSummary"))->isChecked());
        item->trigger();
        QVERIFY(panel->isVisible());
        QVERIFY(m_main->findChild<QAction*>(QStringLiteral("ActionSummary"))->isChecked());
    }

    // The chart's bars add up to the rows the list shows, whatever the cart filter.
    void barsAddUpToTheShownRows()
    {
        AuditReportWindow* window = openDayWithSummary();
        QVERIFY(window != nullptr);
        SummaryPanel* panel = window->summaryPanel();
        QVERIFY(panel->countsSeries() != nullptr);
        // The count without a filter is the reference for the chart, for the summary and later for
        // the filtered count.
        const std::size_t all = window->model().countDisplayed();
        QCOMPARE(barTotal(*panel->countsSeries()), double(all));
        QCOMPARE(panel->summary().Total.Rows, all);

        window->chooseCartFilter(QStringLiteral("Spots"));
        const std::size_t spots = window->model().countDisplayed();
        // The filter must keep some rows and drop some; otherwise the checks below would pass
        // without proving that it did anything.
        QVERIFY(spots > 0 && spots < all);
        // The summary may catch up with the filter a little later than the model, so this waits.
        // The chart is read only after the new total is there.
        QTRY_COMPARE(panel->summary().Total.Rows, spots);
        QCOMPARE(barTotal(*panel->countsSeries()), double(spots));
        // The cart filter keeps spots and the rows without a cart number ("other"): no music.
        const QList<QBarSet*> sets = panel->countsSeries()->barSets();
        // The order of the sets is part of the check: the bar click test takes index 0 as music.
        QCOMPARE(sets.size(), 3);
        QCOMPARE(sets[0]->label(), QStringLiteral("Music"));
        QCOMPARE(sets[0]->sum(), 0.0);
        QCOMPARE(sets[1]->label(), QStringLiteral("Spots"));
        QVERIFY(sets[1]->sum() > 0);
        // Music adds nothing here, so the spots and the remaining set must make up every row
        // shown.
        QCOMPARE(sets[1]->sum() + sets[2]->sum(), double(spots));
    }

    void clickingABarSelectsItsRows()
    {
        AuditReportWindow* window = openDayWithSummary();
        QVERIFY(window != nullptr);
        SummaryPanel* panel = window->summaryPanel();
        QStackedBarSeries* series = panel->countsSeries();
        QBarSet* music = series->barSets().at(0);
        const int hour = 9;
        // The height of the music segment at hour 9 is the number of rows that the click must
        // select. Zero would make the test empty, hence the check after it.
        const int expected = int(music->at(hour));
        QVERIFY(expected > 0);
        // Emits the chart's own signal with the bar index and the set, which stands in for a mouse
        // click at a computed position.
        emit series->clicked(hour, music);

        const ReportModel& model = window->model();
        const std::vector<std::size_t> selected = window->reportView()->selectedPositions();
        QCOMPARE(int(selected.size()), expected);
        for (const std::size_t position : selected) {
            // Selected positions count along the displayed list, so each one goes through
            // displayOrder to get the model's row number.
            const uint32_t row = model.displayOrder()[position];
            QCOMPARE(int(model.row(row).Hour), hour);
            // A row counts as music if the first four characters of its cart number match one of
            // these masks.
            QVERIFY(matchCartMaskList(model.fieldText(row, rfCartNo).substr(0, 4), {"5###", "6###", "7###", "8###"}));
        }
        // The current row must be the first selected one, so the list goes to the start of the
        // selection.
        QCOMPARE(std::size_t(window->reportView()->currentPosition()), selected.front());
    }

    void clickingAProblemGoesToItsRow()
    {
        AuditReportWindow* window = openDayWithSummary();
        QVERIFY(window != nullptr);
        auto* problems = window->findChild<QTreeWidget*>(QStringLiteral("SummaryProblems"));
        QVERIFY(problems != nullptr);
        QCOMPARE(std::size_t(problems->topLevelItemCount()), window->summaryPanel()->summary().Total.ProblemRows);
        // The third problem is used because a click handler that always went to the first one
        // would then fail.
        QTreeWidgetItem* third = problems->topLevelItem(2);
        QVERIFY(third != nullptr);
        emit problems->itemClicked(third, 0);
        const long position = window->reportView()->currentPosition();
        QVERIFY(position >= 0);
        const uint32_t row = window->model().displayOrder()[std::size_t(position)];
        // Column 3 of the problem list holds the status text, which ties the clicked item to the
        // row the list moved to.
        QCOMPARE(QString::fromStdString(window->model().fieldText(row, rfStatus)), third->text(3));
        QVERIFY(statusKindOf(window->model().rowRecord(row).Status) == StatusKind::Problem);
    }

    void savedAsPngAndPdf()
    {
        AuditReportWindow* window = openDayWithSummary();
        QVERIFY(window != nullptr);
        auto* save = window->findChild<QPushButton*>(QStringLiteral("SummarySaveButton"));
        QVERIFY(save != nullptr);
        const QString png = m_home->filePath(QStringLiteral("summary.png"));
        // The queued name replaces the file dialog, so it must be set before each click. Both
        // saves use the same button, and the extension of the name is what differs.
        FileDialogs::setNextFileName(png);
        save->click();
        QImage image(png);
        QVERIFY(!image.isNull());
        // The picture must be as large as the panel on screen, neither cropped nor scaled.
        QCOMPARE(image.size(), window->summaryPanel()->size());

        const QString pdf = m_home->filePath(QStringLiteral("summary.pdf"));
        FileDialogs::setNextFileName(pdf);
        save->click();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // PDF files begin with these five bytes, so a picture in another format saved under a .pdf
        // name would fail here.
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
        QVERIFY(file.size() > 10000); // the picture is in it
    }
};

QTEST_MAIN(SummaryPanelTest)
#include "SummaryPanelTest.moc"
