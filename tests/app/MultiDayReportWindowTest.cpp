// The multi-day report window on a small program folder: a month with ten
// audit files generated through the main window's command with a scripted
// setup dialog, the log lines and day groups, a range crossing the start of
// daylight saving, a range without files after a report, a station whose
// time-zone key is gone, templates and views, the window's commands, and
// saved files (whole range and daily) byte-equal to those of tallyvox-cli.

#include <QAction>
#include <QBarCategoryAxis>
#include <QSplitter>
#include <QBarSet>
#include <QChart>
#include <QStackedBarSeries>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/multiday/MultiDayReportWindow.h"
#include "app/multiday/MultiDaySetupDialog.h"
#include "app/multiday/ProgressWindow.h"
#include "app/report/SummaryPanel.h"
#include "app/report/TemplateManagerDialog.h"
#include "app/shell/ReportFormatDialog.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SaveCommand.h"
#include "app/shell/MainStatusBar.h"
#include "app/shell/SwitcherStatusPanel.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportPrint.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/Templates.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportCopy.h"
#include "core/report/ReportFileNaming.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/report/ReportColumns.h"
#include "core/report/ViewStore.h"
#include "DataViewsScript.h"
#include "ReportFixture.h"

using namespace tvx;
using namespace tvx::app;
using report_fixture::readAll;

namespace {

// The GUID identifies the first station to the command-line tool and in the remembered settings,
// while the name below it shows up in captions, log lines and the printed heading.
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000B8}";
const char* const kStation = "KTVX 101.5 Tallahassee";
// The ten days of March 2024 that have an audit file.
const int kFileDays[] = {1, 3, 5, 8, 10, 12, 15, 20, 25, 31};

// What the scripted setup dialog does.
struct Setup {
    // Row in the station list that makeProgramFolder() writes: 0 is kStation, 1 is "WOTH Other".
    int Station = 0;
    QDate First, Last;
    QString Template = QStringLiteral("--- (All Data) ---");
    // False makes the scripted dialog press Cancel before the other fields are used.
    bool Ok = true;
};

} // namespace

// Each test drives a real main window over a temporary program folder. init() builds the folder,
// installs the hooks and starts the program; a test then calls newReport(), which scripts the
// setup dialog and triggers the menu command. The dialog, the walk over the days and the filling
// of the list have finished when that call returns, so results can be checked directly. Meanwhile
// the message observer and the progress hook collect into the members below. Tests that read the
// event log stop the program first, through stopAndReadLog().
class MultiDayReportWindowTest final : public QObject {
    Q_OBJECT

private:
    // Declared before m_main so that, even without cleanup(), the folder is destroyed after the
    // program that uses it: members are destroyed in reverse order of declaration.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<MainWindow> m_main;
    // Texts of the message boxes in the order they came up, gathered by the observer from init().
    // An empty list shows that the program had nothing to ask or report.
    QStringList m_boxes;
    QList<int> m_progress;
    // File names shown by the progress window, with immediate repeats dropped, so a name that
    // stays up over several steps counts once.
    QStringList m_units;
    // Starts true and turns false at the first progress call that finds the list attached to the
    // model still being built; nothing but init() sets it back.
    bool m_listDetached = true;
    std::size_t m_previewRows = 0; // the most rows the list showed while the walk ran

    QString path(const QString& name) const { return m_home->filePath(name); }
    std::string audit() const { return m_home->path().toStdString() + "/audit"; }

    // Writes stations, templates and audit files to disk before the main window exists, because
    // the program is started on this folder afterwards. A failed check here leaves this helper and
    // marks the running test as failed.
    void makeProgramFolder()
    {
        const std::string home = m_home->path().toStdString();
        setProgramFolder(home);
        GeneralDataSet stations;
        stations.add(report_fixture::stationRow(kGUID, kStation, "KTVX-FM", "7", audit()));
        // The second station points to a folder that is not created here; the daylight saving test
        // creates it and writes its own files there. The test of the remembered choices needs this
        // station just as an entry other than the first.
        stations.add(report_fixture::stationRow("{5A4E0C1B-0000-4000-8000-0000000000B9}", "WOTH Other", "", "8",
                                                home + "/other", "Eastern Standard Time", false));
        // The first template brings its own view and cart mask, which templatesAndViews() expects
        // to see applied. The second names the hour grouping, a view of the single-day window, to
        // show that a multi-day window falls back to its default view.
        const std::optional<TemplateArray> templates = TemplateArray{
            makeTemplateRecord("Spots by Day", TransactionTypeSet().include(ttPlayCart), allStatusTypes(), allChannels(),
                               kViewDayGroup, "Spots"),
            makeTemplateRecord("Single-Day Hours", allTransactionTypes(), allStatusTypes(), allChannels(), kViewHourGroup, ""),
        };
        std::string message;
        QVERIFY2(report_fixture::saveStationsAndTemplates(home, stations, templates, message), message.c_str());

        std::filesystem::create_directories(audit());
        for (int day : kFileDays) {
            // For 1 March this gives 030124S7.ADT: month, day and two-digit year, then the
            // station's code. The day number comes from kFileDays, so a change to that table
            // changes the expected counts throughout the tests.
            const std::string name = audit() + "/" + formatDateTime("mmddyy", encodeDate(2024, 3, day)) + "S7.ADT";
            // Daylight saving from 10 March, 02:00: that day has 23 hours.
            QVERIFY2(report_fixture::writeGeneratedDay(name, 2024, 3, day, 80, uint64_t(day), day <= 10 ? 300 : 240,
                                                       message, day == 10 ? 82800 : 86400),
                     message.c_str());
        }
    }

    // The next setup dialog is answered as setup says.
    void script(const Setup& setup)
    {
        // The hook is handed the dialog before its event loop runs, so the clicks are put on a
        // zero timer and happen once the dialog is up. setup is captured by value in both lambdas,
        // because the hook stays installed after script() has returned.
        MultiDayReportWindow::setSetupHook([setup](MultiDaySetupDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&dialog, setup] {
                if (!setup.Ok) {
                    dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                    return;
                }
                dialog.setStationIndex(setup.Station);
                dialog.setDates(dateTimeOf(setup.First), dateTimeOf(setup.Last));
                dialog.selectTemplate(setup.Template);
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
    }

    // A new report through the main window's "New Multi-Day Report" command.
    MultiDayReportWindow* newReport(const Setup& setup)
    {
        // The hook has to be in place before the trigger, as the command opens the setup dialog
        // and does not return until it is answered. The result is the last multi-day window among
        // the main window's children, or nullptr when there is none, so callers check it before
        // use.
        script(setup);
        m_main->findChild<QAction*>(QStringLiteral("ActionNewMultiDayAuditReport"))->trigger();
        const auto windows = m_main->findChildren<MultiDayReportWindow*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // The standard request: the first station and the whole of March, the same range that runCli()
    // passes to the tool. Tests that need other days change the returned copy.
    Setup march(const QString& tmplt = QStringLiteral("--- (All Data) ---")) const
    {
        Setup s;
        s.First = QDate(2024, 3, 1);
        s.Last = QDate(2024, 3, 31);
        s.Template = tmplt;
        return s;
    }

    MainStatusBar& bar() { return *m_main->mainStatusBar(); }

    // Stops the main window (and with it the log) and returns the lines without time stamps.
    QStringList stopAndReadLog()
    {
        // The window goes first so that the log is finished when the file is read. From here on
        // the report window, its model and bar() are gone as well, which is why the tests call
        // this after their last look at them.
        m_main.reset();
        QFile file(QString::fromStdString(programFolder()) + "/Tallyvox_EventLog.txt");
        // A log that can't be opened gives an empty list; the counts then come to 0 and the
        // comparisons in the tests fail.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // The first 24 characters of a line hold the time stamp, which differs from run to run, so
        // they are cut off before any comparison.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            lines << line.mid(24).trimmed();
        return lines;
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one.
    static int countContaining(const QStringList& lines, const QString& text)
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }

    void runCli(const QStringList& extra)
    {
        // The tool works on the same folder, station and days as march(), so its output can be
        // compared byte for byte with the window's. Template, format and target come from the
        // caller through extra.
        QStringList args{QStringLiteral("report"), QStringLiteral("--home"), m_home->path(), QStringLiteral("--station"),
                         QString::fromLatin1(kGUID), QStringLiteral("--date"), QStringLiteral("2024-03-01"),
                         QStringLiteral("--to"), QStringLiteral("2024-03-31")};
        QProcess process;
        // TALLYVOX_CLI_PATH has to be defined by the build as a string literal, because
        // QStringLiteral accepts nothing else.
        process.start(QStringLiteral(TALLYVOX_CLI_PATH), args + extra);
        QVERIFY(process.waitForFinished(60000));
        // Both conditions matter: a crash is not a normal exit, and an ordinary error shows in a
        // nonzero code. The tool's error output becomes the failure message.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 process.readAllStandardError().constData());
    }

private slots:
    // Qt Test calls this before every test function. The folder must be complete, and the observer
    // and hooks installed, before the program starts at the end, so that boxes raised during the
    // start are recorded too.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        makeProgramFolder();
        m_boxes.clear();
        m_progress.clear();
        m_units.clear();
        m_listDetached = true;
        m_previewRows = 0;
        // The queue of answers is static, so one left over from an earlier test would answer the
        // wrong box here.
        MessageService::clearAnswers();
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
        MultiDayReportWindow::setProgressHook([this](ProgressWindow& status) {
            m_progress << status.progress();
            if (!status.unit().isEmpty() && (m_units.isEmpty() || m_units.last() != status.unit()))
                m_units << status.unit();
            // While the walk runs, the list shows the stand-in, never the rows being built.
            const auto* generating = qobject_cast<const MultiDayReportWindow*>(status.parentWidget());
            // Compares addresses: the list must not point at the window's own model while that is
            // being filled, as it would then draw from rows that are still changing. The check
            // runs at every progress step.
            if (generating && generating->reportView()->report() == &generating->model())
                m_listDetached = false;
            // Keeps the highest count seen over the walk, since the number of preview rows can
            // differ between steps.
            if (generating && generating->reportView()->report())
                m_previewRows = std::max(m_previewRows, generating->reportView()->report()->countDisplayed());
        });
        m_main = report_fixture::startProgram([](MainWindow& main) {
            registerMultiDayReportWindow(main);
            registerSwitcherPanel(main);
        });
        QVERIFY(m_main != nullptr);
    }

    // Runs after every test, also after a failed one. The program is stopped while its folder
    // still exists, since closing can still write settings and the log. The hooks and the observer
    // are static and capture this, so they are removed before the next test, and the folder is
    // deleted last.
    void cleanup()
    {
        m_main.reset();
        MultiDayReportWindow::setSetupHook({});
        MultiDayReportWindow::setProgressHook({});
        MessageService::setObserver({});
        MessageService::clearAnswers();
        m_home.reset();
    }

    void monthWithTenFiles()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        QCOMPARE(window->objectName(), QStringLiteral("frmAdtMultiDay"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Multi-Day Adt Rpt: ") + QString::fromLatin1(kStation) +
                     QStringLiteral(" - Mar 1, 2024 thru Mar 31, 2024"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LabelCurrentTemplate"))->text(),
                 QStringLiteral("Current Template: --- (All Data) ---"));
        const ReportModel& model = window->model();
        // Just the days with a file count here. Of the 31 days 21 have none; the message checked
        // next names five of them and leaves 21 - 5 = 16 as "more".
        QCOMPARE(model.dayCount(), std::size_t(10));
        // The 21 days without a file are named (the first five) and counted.
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage),
                 QStringLiteral("Report completed. No audit file for 03/02/2024, 03/04/2024, 03/06/2024, 03/07/2024, "
                                "03/09/2024 and 16 more."));
        QCOMPARE(bar().panelText(MainStatusBar::pnlRecords), QStringLiteral("Records: %1").arg(model.rowCount()));
        QCOMPARE(bar().panelText(MainStatusBar::pnlDisplayed),
                 QStringLiteral("Displayed: %1").arg(model.countDisplayed()));
        // Days missing: not the green light.
        QCOMPARE(bar().imageIndex(), kDamagedFileImage);

        // Progress: one step per day, never backwards, ending at 100; the files named in turn.
        QCOMPARE(m_progress.size(), 31);
        for (int i = 1; i < m_progress.size(); ++i)
            QVERIFY(m_progress[i] >= m_progress[i - 1]);
        QCOMPARE(m_progress.last(), 100);
        // The walk reports 31 steps but ten names, because a day without a file moves the bar on
        // and names nothing.
        QCOMPARE(m_units.size(), 10);
        QVERIFY(m_units.first().endsWith(QStringLiteral("030124S7.ADT")));
        QVERIFY(m_listDetached);
        // The first day's rows showed while the later days loaded.
        QVERIFY(m_previewRows > 0);
        // Strictly fewer: during the walk the list showed a part of the report, and the full set
        // of rows arrived after the last step.
        QVERIFY(m_previewRows < model.countDisplayed());
        // The status bar's load display, kept quiet during the walk, is bound again.
        QVERIFY(bool(m_main->audit().OnLoadBegin) && bool(m_main->audit().OnLoadProgress));
        QCOMPARE(window->reportView()->report(), &window->model());

        // Rows in date order, RealTime with its date in the default view.
        std::string previous;
        // Every seventh row is enough of a sample to catch rows out of order.
        for (std::size_t p = 0; p < model.countDisplayed(); p += 7) {
            const std::string text = model.displayText(p, rfRealTime);
            // Seventeen characters are "mm-dd-yy hh:nn:ss", which the slicing below relies on.
            QCOMPARE(text.size(), std::size_t(17));
            // The year moves to the front so that comparing text compares time: "03-10-24
            // 01:59:59" becomes "2403-10 01:59:59".
            const std::string key = text.substr(6, 2) + text.substr(0, 5) + text.substr(8);
            QVERIFY(key >= previous);
            previous = key;
        }

        // Grouped by day: ten groups, RealTime as a time of day.
        auto* views = window->findChild<QComboBox*>(QStringLiteral("OvcViewCB"));
        QCOMPARE(views->count(), 4);
        views->setCurrentIndex(views->findText(QStringLiteral("Group By Day")));
        // setCurrentIndex() from code does not emit activated(), which Qt reserves for a choice by
        // the user, so the signal is sent by hand to make the window switch its view.
        emit views->activated(views->currentIndex());
        QCOMPARE(model.activeView().Name, std::string(kViewDayGroup));
        QCOMPARE(window->reportView()->itemModel()->groupCount(), 10);
        // Eight characters are "hh:nn:ss"; under a day group the date stands in the group's
        // caption and is dropped from the rows.
        QCOMPARE(model.displayText(0, rfRealTime).size(), std::size_t(8));
        QVERIFY(window->reportView()->itemModel()->groupCaption(0).startsWith(QStringLiteral("Date: 03-01-24 (")));
        // Row 9 is the tenth and last group; a group row has to span the columns for its caption
        // to show in full.
        QVERIFY(window->reportView()->isFirstColumnSpanned(9, QModelIndex()));

        const ReportFileInfo info = window->reportFileInfo();
        QCOMPARE(info.FirstDate, encodeDate(2024, 3, 1));
        QCOMPARE(info.SecondDate, encodeDate(2024, 3, 31));
        QCOMPARE(info.FileCode, std::string("S7"));
        const IniFile ini(settingsPath());
        QCOMPARE(ini.readString("MDAudit", "LastStn", ""), std::string(kStation));
        QCOMPARE(ini.readString("MDAudit", "LastStnGUID", ""), std::string(kGUID));
        QCOMPARE(ini.readString("MDAudit", "LastTemplate", ""), std::string("--- (All Data) ---"));

        const QStringList log = stopAndReadLog();
        // One line for the first file and nine for the others make up the ten files. The log also
        // has a line for each of the 21 days without one, where the status bar stops at five
        // names.
        QCOMPARE(countContaining(log, QStringLiteral("[ExecRpt] frmAdtMultiDay First audit data: ")), 1);
        QCOMPARE(countContaining(log, QStringLiteral(" to report.")), 9);
        QCOMPARE(countContaining(log, QStringLiteral("[ExecRpt] frmAdtMultiDay Audit file for 03/02/2024 does not exist.")), 1);
        QCOMPARE(countContaining(log, QStringLiteral(" does not exist.")), 21);
        QCOMPARE(countContaining(log, QStringLiteral("[pLoadRV] frmAdtMultiDay Reportview cleared.")), 1);
        QCOMPARE(countContaining(log, QStringLiteral("[ExecRpt] frmAdtMultiDay ") + QString::fromLatin1(kStation) +
                                          QStringLiteral(" - Mar 1, 2024 thru Mar 31, 2024")),
                 1);
    }

    // The summary of a month with ten files: a bar per day, the days without a
    // file in parentheses, the day daylight saving starts without its 02 hour.
    void summaryOfTheMonth()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        window->setSummaryShown(true);
        SummaryPanel* panel = window->summaryPanel();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->barsAreDays());
        const ReportSummary& summary = panel->summary();
        QCOMPARE(summary.Days.size(), std::size_t(31));
        // Days without a file keep their place in the summary and are marked, so Days has an entry
        // for each of the 31 days, and an index is the day of the month less one.
        QCOMPARE(std::count_if(summary.Days.begin(), summary.Days.end(), [](const DaySummary& d) { return d.Missing; }),
                 21);
        QCOMPARE(summary.Total.Rows, window->model().countDisplayed());
        // The bars are stacked, one set for each part of a day's count. Summed over sets and days
        // they must give the displayed rows, which shows that no row is lost or counted twice.
        double total = 0;
        for (const QBarSet* set : panel->countsSeries()->barSets())
            total += set->sum();
        QCOMPARE(total, double(window->model().countDisplayed()));
        const auto axes = panel->countsChart()->axes(Qt::Horizontal, panel->countsSeries());
        QVERIFY(!axes.isEmpty());
        const QStringList labels = static_cast<QBarCategoryAxis*>(axes.first())->categories();
        QCOMPARE(labels.size(), 31);
        QCOMPARE(labels[0], QStringLiteral("01"));
        QCOMPARE(labels[1], QStringLiteral("(02)"));
        // The labels shown under the bars are whole names, thinned to what
        // the chart's width holds: a narrow chart shows fewer of them.
        QTRY_VERIFY(!panel->shownCountLabels().isEmpty());
        // Labels pass when each one is a complete category name, so a text cut short by the chart
        // fails, and when the first day is among them. An empty list fails too, before first() is
        // called on it.
        const auto shownFits = [&] {
            const QStringList shown = panel->shownCountLabels();
            for (const QString& label : shown)
                if (!labels.contains(label))
                    return false;
            return !shown.isEmpty() && shown.first() == labels.first();
        };
        QVERIFY(shownFits());
        // The report window sits inside a parent widget, and the size of that parent decides how
        // wide the chart gets, so the parent is resized here and below.
        window->parentWidget()->resize(1600, window->parentWidget()->height());
        // The chart lays itself out through the event loop; without the pause the label count
        // could still belong to the old width.
        QTest::qWait(50);
        const qsizetype wide = panel->shownCountLabels().size();
        window->parentWidget()->resize(480, window->parentWidget()->height());
        QTRY_VERIFY(panel->shownCountLabels().size() < wide);
        QVERIFY(shownFits());
        // With the panel open the list keeps at least a third of the height,
        // even when the splitter is dragged further, and the place is kept.
        auto* split = window->findChild<QSplitter*>(QStringLiteral("SummarySplitter"));
        QVERIFY(split != nullptr);
        window->parentWidget()->resize(1100, 700);
        // The six pixels allow for rounding and the splitter handle. In a splitter 600 pixels high
        // the list passes from 198 pixels, since 198 × 3 = 594.
        QTRY_VERIFY(window->reportView()->height() * 3 >= split->height() - 6);
        const int splitTotal = split->sizes().value(0) + split->sizes().value(1);
        // Asks for a list of one tenth of the height, well below the limit. setSizes() does not
        // emit splitterMoved(), so the signal is sent separately to run the window's correction,
        // as a drag with the mouse would.
        split->setSizes({splitTotal / 10, splitTotal - splitTotal / 10});
        emit split->splitterMoved(splitTotal / 10, 1);
        QVERIFY(split->sizes().value(0) * 3 >= splitTotal - 6);
        // The share is stored in thousandths: a third of 1000, rounded up, is 334. The dragged
        // tenth would have been 100, so the corrected place is what gets saved.
        QCOMPARE(IniFile(settingsPath()).readInteger("Summary Panel", "ListShare", 0), 334);
        // Index 9 is 10 March. Its hour list still has 24 entries, with hour 2 marked as skipped,
        // so an hour can be used as an index on this day as on the others; 11 March has its hour 2
        // back.
        const DaySummary& tenth = summary.Days[9];
        QCOMPARE(tenth.Hours.size(), std::size_t(24));
        QVERIFY(tenth.Hours[2].Skipped);
        QVERIFY(!summary.Days[10].Hours[2].Skipped);
    }

    void daylightSavingStartsWithinTheRange()
    {
        const std::string dir = m_home->path().toStdString() + "/other";
        std::filesystem::create_directories(dir);
        // Writes a file with one break record for each given time. The times are seconds since
        // 1970 in UTC; the station's time zone turns them into local time when the report is read.
        const auto writeDay = [&](const char* name, std::initializer_list<int32_t> times) {
            AuditFileWriter w;
            for (int32_t t : times) {
                RawAuditRecord r;
                r.RealTime = t;
                r.TransactionType = ttLdBreak;
                r.Status = stOk;
                r.Fields = {"BRK01", "", "Break", "", "", ""};
                w.add(r);
            }
            std::string message;
            QVERIFY2(w.save(dir + "/" + name, message), message.c_str());
        };
        writeDay("030924S8.ADT", {1710003600 /* 17:00 UTC = 12:00 EST */});
        // The name is in lower case while the file of the 9th is in upper case. Both have to be
        // found, so the lookup of a day's file must not depend on case, even where the file system
        // does. The two records lie on either side of the jump at 07:00 UTC.
        writeDay("031024s8.adt", {1710053999 /* 06:59:59 UTC = 01:59:59 EST */,
                                  1710055800 /* 07:30 UTC = 03:30 EDT */});
        // The second station has no daylight saving flag set: set it, as a station in the east would.
        GeneralDataRecord row = m_main->stations().row(1);
        row.setValue(scObserveDST, true);
        // The flag must be set before the report is generated; row() gave a copy to work on, and
        // setRow() puts it back into the station list.
        QVERIFY(m_main->stations().setRow(1, row));

        Setup setup;
        setup.Station = 1;
        setup.First = QDate(2024, 3, 9);
        setup.Last = QDate(2024, 3, 11);
        MultiDayReportWindow* window = newReport(setup);
        QVERIFY(window != nullptr);
        const ReportModel& model = window->model();
        // Three rows come from two files; the 11th has no file and adds nothing.
        QCOMPARE(model.countDisplayed(), std::size_t(3));
        QCOMPARE(model.displayText(0, rfRealTime), std::string("03-09-24 12:00:00"));
        QCOMPARE(model.displayText(1, rfRealTime), std::string("03-10-24 01:59:59"));
        // From 07:00 UTC the offset is four hours instead of five, so 07:30 UTC reads 03:30. With
        // the winter offset it would read 02:30, a time that this day does not have.
        QCOMPARE(model.displayText(2, rfRealTime), std::string("03-10-24 03:30:00"));
        // Whole percents, rounded down: 1/3 gives 33, 2/3 gives 66, and the third day ends at 100
        // although it has no file.
        QCOMPARE(m_progress, (QList<int>{33, 66, 100}));
    }

    // A cut file and an empty one are named among the days, with the amber
    // light; the cut day keeps its whole records, the empty one is a day
    // without audit data too.
    void damagedDaysAreNamed()
    {
        const std::string cut = audit() + "/030524S7.ADT";
        // Three bytes off the end leave the last record incomplete while the records before it
        // stay readable. This is done after init() has started the program but before the report
        // reads the file.
        std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 3);
        QFile::resize(QString::fromStdString(audit() + "/030824S7.ADT"), 0);
        // From the 1st to the 8th there are files for the 1st, 3rd, 5th and 8th, so four days are
        // missing. The 8th was emptied, which leaves three days with data.
        Setup week = march();
        week.Last = QDate(2024, 3, 8);
        MultiDayReportWindow* window = newReport(week);
        QVERIFY(window != nullptr);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(window->model().dayCount(), std::size_t(3)); // the cut day is read as far as it goes
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage),
                 QStringLiteral("Report completed. No audit file for 03/02/2024, 03/04/2024, 03/06/2024, 03/07/2024; "
                                "no audit data: 03/08/2024; damaged: 03/05/2024, 03/08/2024."));
        QCOMPARE(bar().imageIndex(), kDamagedFileImage);
        // The same words stay when the view changes.
        QVERIFY(window->reportView()->setActiveView(std::string(kViewDayGroup)));
        // A change of view drops the "Report completed." in front but keeps the list of days. The
        // user can still see that the report is not whole, and the light stays with it.
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage),
                 QStringLiteral("No audit file for 03/02/2024, 03/04/2024, 03/06/2024, 03/07/2024; "
                                "no audit data: 03/08/2024; damaged: 03/05/2024, 03/08/2024."));
        QCOMPARE(bar().imageIndex(), kDamagedFileImage);
    }

    void anotherReportWithoutFilesEmptiesTheView()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        QVERIFY(!window->model().empty());
        Setup february = march();
        february.First = QDate(2024, 2, 1);
        february.Last = QDate(2024, 2, 20);
        // The new script replaces the one for March, and the answer is queued for the box that a
        // report without rows brings up. Both have to be ready before the trigger, which runs
        // through dialog and box in one go.
        script(february);
        MessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuGenerateAnother"))->trigger();
        // "Generate another" works in the window it was called from: the same object stays active,
        // with its old rows gone.
        QCOMPARE(m_main->activeReportWindow(), window);
        QVERIFY(window->model().empty());
        QCOMPARE(window->reportView()->itemModel()->rowCount(), 0);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("No matching audit data was found.")});
        // February 1 to 20 is 20 days without a file: five are named and 15 counted.
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage),
                 QStringLiteral("No matching audit data was found. No audit file for 02/01/2024, 02/02/2024, "
                                "02/03/2024, 02/04/2024, 02/05/2024 and 15 more."));
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" - Feb 1, 2024 thru Feb 20, 2024")));
        QCOMPARE(bar().imageIndex(), 0);
        // Without a report the panel is blank, not "Records: 0".
        QCOMPARE(bar().panelText(MainStatusBar::pnlRecords), QString());
        // The items are brought up to date when their menu is about to open, so the signal is sent
        // before the state is read; without it isEnabled() would give the state from an earlier
        // time.
        const auto enabled = [window](const char* menu, const char* item) {
            emit window->findChild<QMenu*>(QString::fromLatin1(menu))->aboutToShow();
            return window->findChild<QAction*>(QString::fromLatin1(item))->isEnabled();
        };
        QVERIFY(!enabled("mnuFile", "mnuPrintReport"));
        QVERIFY(!enabled("mnuFile", "mnuSaveReport"));
        // The next setup offers the window's own station and range.
        Setup seen;
        // Reads what the window has put into the dialog, then rejects it from a timer, once its
        // loop runs. seen is captured by reference and is a local of this test, so the dialog has
        // to be done within it, which the trigger below ensures.
        MultiDayReportWindow::setSetupHook([&seen](MultiDaySetupDialog& dialog) {
            seen.Station = dialog.stationIndex();
            seen.First = qDateOf(dialog.firstDay());
            seen.Last = qDateOf(dialog.lastDay());
            seen.Template = dialog.templateName();
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        // The main window's open command runs the setup of the active multi-day window.
        m_main->findChild<QAction*>(QStringLiteral("ActionOpenLogorAdt"))->trigger();
        QCOMPARE(seen.Station, 0);
        QCOMPARE(seen.First, QDate(2024, 2, 1));
        QCOMPARE(seen.Last, QDate(2024, 2, 20));
        QCOMPARE(seen.Template, QStringLiteral("--- (All Data) ---"));
    }

    void stationWithoutItsTimeZoneKey()
    {
        GeneralDataRecord row = m_main->stations().row(0);
        row.setValue(scTimeZoneName, std::string("Atlantis Standard Time"));
        QVERIFY(m_main->stations().setRow(0, row));
        // Two boxes are expected, first the time zone and then the empty result, so two answers
        // are queued.
        MessageService::setNextAnswer(mbOK);
        MessageService::setNextAnswer(mbOK);
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        QCOMPARE(m_boxes, (QStringList{QStringLiteral("Unable to retrieve time zone information.\r\n"
                                                      "Atlantis Standard Time\r\nYear: 2024"),
                                       QStringLiteral("No matching audit data was found.")}));
        QVERIFY(window->model().empty());
        QCOMPARE(window->windowTitle(), QStringLiteral("Multi-Day Adt Rpt: ") + QString::fromLatin1(kStation) +
                                            QStringLiteral(" - Mar 1, 2024 thru Mar 31, 2024"));
        // The days are not listed as missing here, unlike in a report that looked for its files
        // and did not find them.
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), QStringLiteral("No matching audit data was found."));
        // The early end must also clear the generating state, or the window would go on counting
        // as busy.
        QVERIFY(!window->generating());
    }

    // The second station's GUID is enough to select it; no station name is stored beside it. The
    // inner block lets this IniFile end before the program reads the settings.
    void setupPreselectsTheRememberedChoices()
    {
        {
            IniFile ini(settingsPath());
            ini.writeString("MDAudit", "LastStnGUID", "{5A4E0C1B-0000-4000-8000-0000000000B9}");
            ini.writeString("MDAudit", "LastTemplate", "Spots by Day");
        }
        Setup seen;
        MultiDayReportWindow::setSetupHook([&seen](MultiDaySetupDialog& dialog) {
            seen.Station = dialog.stationIndex();
            seen.Template = dialog.templateName();
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        m_main->newMultiDayAuditReport();
        QCOMPARE(seen.Station, 1);
        QCOMPARE(seen.Template, QStringLiteral("Spots by Day"));
        // Cancelled: no empty window stays behind.
        QTRY_VERIFY(m_main->findChild<MultiDayReportWindow*>() == nullptr);

        // A template deleted meanwhile: the list opens on every row.
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        // Written after newReport(), because a finished report stores its own template under the
        // same key and would overwrite the name.
        IniFile(settingsPath()).writeString("MDAudit", "LastTemplate", "Deleted Template");
        seen = Setup{};
        MultiDayReportWindow::setSetupHook([&seen](MultiDaySetupDialog& dialog) {
            seen.Template = dialog.templateName();
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        window->execReport();
        QCOMPARE(seen.Template, QStringLiteral("--- (All Data) ---"));
        // Cancelled on an open window: the window keeps its report.
        QVERIFY(!window->model().empty());
    }

    void noTemplatesNoGeneration()
    {
        m_main->templates().array()->clear();
        MessageService::setNextAnswer(mbOK);
        // The hook is there to fail: the check for templates has to come before the setup dialog,
        // so a dialog that still opens is caught here.
        MultiDayReportWindow::setSetupHook([](MultiDaySetupDialog&) { QFAIL("no setup without templates"); });
        m_main->newMultiDayAuditReport();
        QCOMPARE(m_boxes, QStringList{QStringLiteral("There are no templates available.\r\n"
                                                     "A template is required to run a multi-day report.")});
    }

    void templatesAndViews()
    {
        MultiDayReportWindow* window = newReport(march(QStringLiteral("Spots by Day")));
        QVERIFY(window != nullptr);
        const ReportModel& model = window->model();
        QCOMPARE(model.activeView().Name, std::string(kViewDayGroup));
        auto* masks = window->findChild<QComboBox*>(QStringLiteral("OvcCBMasks"));
        QCOMPARE(masks->currentText(), QStringLiteral("Spots"));
        QVERIFY(model.countDisplayed() > 0);
        // The "Spots" mask lets through cart numbers that start with 3. rfind() with position 0
        // looks at the start of the text alone, so a 3 further on does not count, and an empty
        // cart number fails.
        for (std::size_t p = 0; p < model.countDisplayed(); ++p)
            QVERIFY(model.displayText(p, rfCartNo).rfind('3', 0) == 0);
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("OvcViewCB"))->currentText(),
                 QStringLiteral("Group By Day"));
        QVERIFY(window->findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"))->isHidden());

        // All data keeps the active view and opens the cart filter.
        QVERIFY(window->initTemplate(QStringLiteral("--- (all data) ---")));
        QCOMPARE(model.activeView().Name, std::string(kViewDayGroup));
        QCOMPARE(masks->currentText(), QStringLiteral("--- (All Carts) ---"));

        // A view of the single-day window: the default view.
        QVERIFY(window->initTemplate(QStringLiteral("Single-Day Hours")));
        QCOMPARE(model.activeView().Name, std::string(kViewDefault));

        // A template gone: the warning, and nothing changes.
        MessageService::setNextAnswer(mbOK);
        // Returning false tells the caller that no template was applied, and the box names the one
        // that was missing.
        QVERIFY(!window->initTemplate(QStringLiteral("Gone")));
        QCOMPARE(m_boxes.last(), QStringLiteral("The selected template: Gone could not be found."));

        // Logged items by day: the logged rows only, in day groups.
        window->chooseDataView(QStringLiteral("Logged Items by Day"));
        QCOMPARE(model.activeView().Name, std::string(kViewLoggedByDay));
        for (std::size_t p = 0; p < model.countDisplayed(); ++p)
            QVERIFY(!model.displayText(p, rfLogTime).empty());
        QCOMPARE(bar().panelText(MainStatusBar::pnlDisplayed),
                 QStringLiteral("Displayed: %1").arg(model.countDisplayed()));
    }

    void switchesWaitForTheNextGeneration()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        // Kept to show that the switch leaves the rows as they are until the report is generated
        // again.
        const std::size_t rows = window->model().rowCount();
        MessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuShowUnknownTypes"))->trigger();
        QCOMPARE(m_boxes.last(), QStringLiteral("Reprocess the report to reflect the Show Unknown Records change."));
        // The menu item has changed, but the filter still describes how the rows on screen were
        // made. It takes over both switches when execReport() runs further down.
        QVERIFY(!window->model().filter().ShowUnknown);
        QCOMPARE(window->model().rowCount(), rows);
        MessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuHideXStudioRecID"))->trigger();
        QCOMPARE(m_boxes.last(), QStringLiteral("Reprocess the report to reflect the Show Record ID change."));
        QVERIFY(!window->model().filter().HideXsRecID);
        script(march());
        QVERIFY(window->execReport());
        QVERIFY(window->model().filter().ShowUnknown);
        QVERIFY(window->model().filter().HideXsRecID);
        // The window reads the switches but never writes them.
        QVERIFY(window->parentWidget()->close());
        // Read after the window has closed, the moment at which it could have saved the switch.
        // The key is absent, so the default false comes back.
        QVERIFY(!IniFile(settingsPath()).readBool("AuditReport", "ShowUnknownTxns", false));
    }

    void commandsFollowTheReportState()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        const auto enabled = [window](const char* menu, const char* item) {
            // "pu" is shorthand for the popup menu; the other names used here begin with "mnu", so
            // the first letter is enough to tell them apart.
            QMenu* m = menu[0] == 'p' ? window->findChild<QMenu*>(QStringLiteral("MultiDayPopupMenu"))
                                      : window->findChild<QMenu*>(QString::fromLatin1(menu));
            emit m->aboutToShow();
            return window->findChild<QAction*>(QString::fromLatin1(item))->isEnabled();
        };
        QVERIFY(enabled("mnuFile", "mnuPrintReport"));
        QVERIFY(enabled("mnuFile", "mnuSaveReport"));
        QVERIFY(!enabled("mnuEdit", "mnuCopyRecords"));
        // The default view has no groups, so there is nothing to collapse; the same check turns
        // true further down, after the switch to "Group By Day".
        QVERIFY(!enabled("pu", "puCollapseAll"));
        QVERIFY(!enabled("pu", "puPrintSelected"));
        window->reportView()->selectPositions({0, 2});
        QVERIFY(enabled("mnuEdit", "mnuCopyRecords"));
        QVERIFY(enabled("pu", "puPrintSelected"));
        QVERIFY(enabled("mnuDataViews", "mnuCreateLayout"));
        QVERIFY(!enabled("mnuDataViews", "mnuEditLayout"));   // a built-in view is active
        QVERIFY(!enabled("mnuDataViews", "mnuDeleteLayout"));
        setExtendedEventLogging(false);
        QVERIFY(!enabled("mnuHelp", "mnuViewEventLog"));
        window->chooseDataView(QStringLiteral("Group By Day"));
        QVERIFY(enabled("pu", "puCollapseAll"));

        // Copy: RealTime padded to 18, as shown.
        window->chooseDataView(QStringLiteral("Default"));
        window->reportView()->selectPositions({1, 4});
        // Emptied first, so that text left by something else can't pass for the copied rows.
        QApplication::clipboard()->clear();
        window->findChild<QAction*>(QStringLiteral("mnuCopyRecords"))->trigger();
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One heading line and the two selected rows; the empty piece after the last line break is
        // skipped.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("RealTime          Log Time")), qPrintable(lines[0]));
        // RealTime with its date has 17 characters, so the padding to 18 adds one space.
        QCOMPARE(lines[1].left(18), QString::fromStdString(window->model().displayText(1, rfRealTime)) + QLatin1Char(' '));

        // Reset Display Defaults erases the sections of every view of this window.
        {
            IniFile ini(settingsPath());
            ini.writeString("AuditColumnsMD.rvDayGroup", "Width0", "80");
            ini.writeString("AuditColumns.rvDefault", "Width0", "80");
        }
        MessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuResetDisplayDefaults"))->trigger();
        const IniFile ini(settingsPath());
        QCOMPARE(ini.readString("AuditColumnsMD.rvDayGroup", "Width0", ""), std::string());

        // A renamed station: logged, the caption keeps the old name.
        const QString caption = window->windowTitle();
        GeneralDataRecord row = m_main->stations().row(0);
        row.setValue(scName, std::string("KTVX Renamed"));
        QVERIFY(m_main->stations().setRow(0, row));
        window->updateConfiguration();
        QCOMPARE(window->stationName(), QStringLiteral("KTVX Renamed"));
        QCOMPARE(window->windowTitle(), caption);
    }

    void printsWithTheMultiDayHeaders()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        const QString pdf = path(QStringLiteral("report.pdf"));
        QString caption;
        // printReport() blocks in a dialog that does not exist yet, so the timer has no dialog to
        // be bound to and finds it as the active modal widget. caption may be captured by
        // reference because printReport() returns after the dialog has closed.
        QTimer::singleShot(0, [pdf, &caption] {
            auto* dialog = qobject_cast<ReportPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            caption = dialog->windowTitle();
            auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("cbPrinter"));
            // The last entry of the printer list is the one that prints to a file, so the choice
            // does not depend on the printers installed on the machine.
            printer->setCurrentIndex(printer->count() - 1);
            dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(pdf);
            dialog->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        });
        QVERIFY(window->printReport());
        QCOMPARE(caption, QStringLiteral("Print Multi-Day Audit Report"));
        // The status names the file and its pages, as pdfinfo counts them.
        const QString printed = report_fixture::pdfPrintedStatus(pdf);
        QVERIFY(!printed.isEmpty());
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage), printed);
        QProcess process;
        // Needs the Poppler tool pdftotext on the search path. With "-" the text goes to standard
        // output, and -layout keeps the heading's words together on one line, as the search below
        // expects.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains(QString::fromLatin1(kStation) +
                               QStringLiteral(" Multi-Day Audit Report for March 01, 2024 - March 31, 2024")),
                 qPrintable(text.left(400)));
        const QStringList log = stopAndReadLog();
        QCOMPARE(countContaining(log, QStringLiteral("[PrintSel] frmAdtMultiDay Audit report printed. [ ") +
                                          QString::fromLatin1(kStation) +
                                          QStringLiteral(": Mar 1, 2024 thru Mar 31, 2024 ]")),
                 1);
    }

    // The whole range (padded with header, tab-separated) and daily files with
    // suppressed dates, written by the window and by the command-line tool.
    void savedFilesMatchTheCommandLineTool()
    {
        MultiDayReportWindow* window = newReport(march(QStringLiteral("Spots by Day")));
        QVERIFY(window != nullptr);
        // Format is the tool's name for the format and Index the program's number for it, so a row
        // is right when both mean the same.
        struct Case {
            const char* Format;
            int Index;
            bool Header;
        };
        const Case cases[] = {{"padded", 0, true}, {"tabbed", 1, false}, {"csv", 2, true}};
        for (const Case& c : cases) {
            const QString mine = path(QStringLiteral("window-%1.out").arg(QLatin1String(c.Format)));
            const QString cli = path(QStringLiteral("cli-%1.out").arg(QLatin1String(c.Format)));
            ReportSaveCall call;
            call.FileName = mine;
            call.Code = reportFormat(c.Index, true).Code;
            call.IncludeHeader = c.Header;
            // Writes directly from the call record, without the format dialog or the file dialog;
            // those are exercised in the second half of the test.
            window->writeReportFile(call);
            QStringList extra{QStringLiteral("--template"), QStringLiteral("Spots by Day"), QStringLiteral("--format"),
                              QLatin1String(c.Format), QStringLiteral("-o"), cli};
            if (c.Header)
                extra << QStringLiteral("--header");
            runCli(extra);
            const QByteArray bytes = readAll(mine);
            QVERIFY2(!bytes.isEmpty(), c.Format);
            // Any difference counts, line ends and padding included. The format's name is the
            // message, since the check runs in a loop and the line alone would not tell which case
            // failed.
            QVERIFY2(bytes == readAll(cli), c.Format);
        }
        // The file carries the date in its rows although the view on screen is grouped by day and
        // shows times alone.
        QVERIFY(readAll(path(QStringLiteral("window-tabbed.out"))).contains("03-01-24 "));

        // Daily files with suppressed dates, through the main window's save command.
        registerSaveCommand(*m_main);
        QDir().mkpath(path(QStringLiteral("mine")));
        // For daily files the queued name is a folder, and the program gives the files in it their
        // names.
        FileDialogs::setNextFileName(path(QStringLiteral("mine")));
        bool offered = false;
        QTimer::singleShot(0, [&offered] {
            auto* dialog = qobject_cast<ReportFormatDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            offered = dialog->formatCount() == 4 && !dialog->findChild<QCheckBox*>(QStringLiteral("chkDailyFiles"))->isHidden();
            dialog->findChild<QRadioButton*>(QStringLiteral("rbFormat0"))->click();
            // click() toggles, so a box is clicked when it is off and left alone when it is on.
            // The result is then the same whatever state the dialog opens with.
            if (!dialog->includeHeader())
                dialog->findChild<QCheckBox*>(QStringLiteral("chkIncludeHeader"))->click();
            if (!dialog->dailyFiles())
                dialog->findChild<QCheckBox*>(QStringLiteral("chkDailyFiles"))->click();
            if (!dialog->suppressDate())
                dialog->findChild<QCheckBox*>(QStringLiteral("chkSuppressDate"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        window->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
        QVERIFY(offered);
        // The same choices as in the dialog, spelled as options: padded, with header, one file a
        // day, dates left out.
        runCli({QStringLiteral("--template"), QStringLiteral("Spots by Day"), QStringLiteral("--format"),
                QStringLiteral("padded"), QStringLiteral("--header"), QStringLiteral("--daily-dir"),
                path(QStringLiteral("cli")), QStringLiteral("--suppress-date")});
        const QStringList mine = QDir(path(QStringLiteral("mine"))).entryList(QDir::Files, QDir::Name);
        // Comparing the names first shows that window and tool follow the same naming rule; the
        // loop below then looks up each file of the tool by the window's name.
        QCOMPARE(mine, QDir(path(QStringLiteral("cli"))).entryList(QDir::Files, QDir::Name));
        QCOMPARE(mine.size(), 10);  // days without rows give no file
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage),
                 QStringLiteral("Saved 10 daily files to ") +
                     QDir::toNativeSeparators(QFileInfo(path(QStringLiteral("mine"))).absoluteFilePath()));
        for (const QString& name : mine) {
            const QByteArray bytes = readAll(path(QStringLiteral("mine/") + name));
            QCOMPARE(bytes, readAll(path(QStringLiteral("cli/") + name)));
            const QList<QByteArray> lines = bytes.split('\n');
            // A heading, at least one row and the empty piece after the last line break make three
            // parts, so lines[1] is a real row.
            QVERIFY(lines.size() > 2);
            // "hh:nn:ss" padded to 9: the tenth character of a row is the next column's.
            QCOMPARE(lines[1].mid(2, 1), QByteArray(":"));
            QCOMPARE(lines[1].mid(8, 1), QByteArray(" "));
        }
        const QStringList log = stopAndReadLog();
        // Days without rows are logged instead of written: 31 days less ten files.
        QCOMPARE(countContaining(log, QStringLiteral("[pSaveAdt] frmAdtMultiDay No daily audit data for ")), 21);
    }

    // "Excel Workbook (*.xlsx)" through the save command: a workbook with a
    // sheet for each of the ten days with rows and the Totals sheet.
    void saveCommandWritesAnExcelWorkbook()
    {
        MultiDayReportWindow* window = newReport(march(QStringLiteral("Spots by Day")));
        QVERIFY(window != nullptr);
        registerSaveCommand(*m_main);
        const QString workbook = path(QStringLiteral("march.xlsx"));
        FileDialogs::setNextFileName(workbook);
        QString offered;
        QTimer::singleShot(0, [&offered] {
            auto* dialog = qobject_cast<ReportFormatDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            auto* button = dialog->findChild<QRadioButton*>(QStringLiteral("rbFormat5"));
            QVERIFY(button != nullptr);
            offered = button->text();
            button->click();
            // This test wants the single workbook under the queued file name, so daily files are
            // switched off should the dialog open with them on.
            if (dialog->dailyFiles())
                dialog->findChild<QCheckBox*>(QStringLiteral("chkDailyFiles"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        window->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
        QCOMPARE(offered, QStringLiteral("Excel Workbook (*.xlsx)"));
        const QByteArray bytes = readAll(workbook);
        QVERIFY(bytes.startsWith("PK\x03\x04")); // a zip archive
        // The part names stand uncompressed in the archive's directory.
        QVERIFY(bytes.contains("xl/worksheets/sheet11.xml"));
        // Ten day sheets and the Totals sheet make eleven, so a twelfth would mean that a day
        // without rows had got a sheet.
        QVERIFY(!bytes.contains("xl/worksheets/sheet12.xml"));
        // The expected number comes from the same kind of row source over the window's model, so
        // it follows the generated data and no count is fixed here.
        QCOMPARE(bar().panelText(MainStatusBar::pnlMessage),
                 QStringLiteral("Saved %1 rows to %2")
                     .arg(ReportViewRowSource(window->model()).rowCount())
                     .arg(QDir::toNativeSeparators(QFileInfo(workbook).absoluteFilePath())));
    }

    // Pictures of the setup dialog, the progress window and the report grouped
    // by day, for a look under a real display: runs when TALLYVOX_SHOTS names
    // a folder (e.g. xvfb-run with QT_QPA_PLATFORM=xcb).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TALLYVOX_SHOTS");
        // An unset variable and an empty one both skip the test.
        if (folder.isEmpty())
            QSKIP("TALLYVOX_SHOTS not set");
        QDir().mkpath(folder);
        m_main->resize(1300, 820);
        Setup setup = march(QStringLiteral("Spots by Day"));
        bool dialogSaved = false, progressSaved = false;
        // The lambdas capture locals by reference. That holds because the trigger below returns
        // after the dialog and the walk are over, and cleanup() removes the hooks.
        MultiDayReportWindow::setSetupHook([&](MultiDaySetupDialog& dialog) {
            QTimer::singleShot(300, &dialog, [&] {
                dialog.setStationIndex(setup.Station);
                dialog.setDates(dateTimeOf(setup.First), dateTimeOf(setup.Last));
                dialog.selectTemplate(setup.Template);
                // Lets the dialog paint the values just set, as the picture is taken right after.
                QApplication::processEvents();
                dialogSaved = dialog.grab().save(folder + QStringLiteral("/setup-dialog.png"));
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
        MultiDayReportWindow::setProgressHook([&](ProgressWindow& status) {
            // Takes the picture once, at the first step from 45 percent on, with about half of the
            // month loaded. This hook replaces the one from init(), so the progress members stay
            // empty in this test.
            if (!progressSaved && status.progress() >= 45) {
                QTest::qWait(200);
                progressSaved = status.grab().save(folder + QStringLiteral("/progress.png"));
                m_main->grab().save(folder + QStringLiteral("/progress-over-window.png"));
            }
        });
        m_main->findChild<QAction*>(QStringLiteral("ActionNewMultiDayAuditReport"))->trigger();
        auto* window = m_main->findChild<MultiDayReportWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(dialogSaved);
        QVERIFY(progressSaved);
        window->parentWidget()->showMaximized();
        QTest::qWait(300);
        QVERIFY(m_main->grab().save(folder + QStringLiteral("/report-by-day.png")));
        window->initTemplate(QStringLiteral("--- (All Data) ---"));
        window->chooseDataView(QStringLiteral("Default"));
        QTest::qWait(200);
        QVERIFY(m_main->grab().save(folder + QStringLiteral("/report-default.png")));
    }

    void progressWindowShortensTheFileName()
    {
        ProgressWindow status;
        const QFontMetrics metrics(status.font());
        const QString path = QStringLiteral("/srv/automation/station-seven/audit/031524S7.ADT");
        // With room to spare the path comes back unchanged.
        QCOMPARE(shortenPath(path, metrics, 10000), path);
        // The width is measured from the expected text itself, so the check holds for any font:
        // what fits exactly has to be kept, and the folders in front give way to the ellipsis.
        const QString shortened = shortenPath(path, metrics, metrics.horizontalAdvance(QStringLiteral("…/audit/031524S7.ADT")));
        QCOMPARE(shortened, QStringLiteral("…/audit/031524S7.ADT"));
        // Too narrow even for the file name: now the name is cut as well, from the front, because
        // its end tells the files apart.
        const QString tight = shortenPath(path, metrics, metrics.horizontalAdvance(QStringLiteral("…4S7.ADT")));
        QVERIFY(tight.startsWith(QChar(0x2026)) && tight.endsWith(QStringLiteral("S7.ADT")));
        status.setUnit(path);
        // The label may show a shortened form, but unit() and the tool tip keep the full path; the
        // progress hook in this class relies on unit() for that.
        QCOMPARE(status.unit(), path);
        QCOMPARE(status.findChild<QLabel*>(QStringLiteral("lblUnit"))->toolTip(), path);
        // A value over 100 is held at 100.
        status.setProgress(140);
        QCOMPARE(status.progress(), 100);
    }

    void controlsCarryTheirHelpTopics()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        const std::pair<const char*, int> controls[] = {
            {"OvcViewCB", 16019}, {"OvcCBMasks", 16020}, {"OvcCBTemplates", 16021}, {"OvcDataRVAuditMD", 16023}};
        // Two things are checked for each control: that it carries the number, and that the help
        // really has a topic under it, so that help on the control does not lead nowhere.
        for (const auto& [name, topic] : controls) {
            auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control != nullptr, name);
            QCOMPARE(control->property("helpTopic").toInt(), topic);
            QVERIFY(helpTopicExists(topic));
        }
    }

    void templateMaintenanceFromTheWindow()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<TemplateManagerDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // Recorded because a dialog that does not open would otherwise leave the remaining
            // checks passing.
            shown = true;
            dialog->reject();  // nothing changed: closes without asking
        });
        window->findChild<QAction*>(QStringLiteral("mnuTemplateMaint"))->trigger();
        QVERIFY(shown);
        QCOMPARE(m_main->templates().array()->size(), std::size_t(2));
        QVERIFY(m_boxes.isEmpty());
    }

    // A layout made in a multi-day window filters by its expression, stays
    // through the next generation, and is kept in the multi-day store.
    void userViewInTheMultiDayStore()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        // Both answers are prepared before the trigger, since the command asks for the name and
        // opens the designer before it returns.
        dataviews_script::answerInput(QStringLiteral("MD problems"));
        dataviews_script::answerDesigner({}, QStringLiteral("Status <> 'ok'"), true);
        window->findChild<QAction*>(QStringLiteral("mnuCreateLayout"))->trigger();
        // Name identifies the view inside the program and differs from the title typed by the
        // user. It is kept to prove that the next generation comes back to the same view.
        const std::string name = window->model().activeView().Name;
        QCOMPARE(QString::fromStdString(window->model().activeView().Title), QStringLiteral("MD problems"));
        // Some rows must be left and some filtered out. Without the first check an empty list
        // would pass the loop unseen, and without the second a filter that does nothing could go
        // unnoticed.
        const auto checkProblemsOnly = [window] {
            const std::size_t shown = window->model().countDisplayed();
            QVERIFY(shown > 0);
            QVERIFY(shown < window->model().recordCount());
            for (std::size_t i = 0; i < shown; ++i)
                QVERIFY(window->model().displayText(i, rfStatus) != "ok");
        };
        checkProblemsOnly();

        script(march());
        window->findChild<QAction*>(QStringLiteral("mnuGenerateAnother"))->trigger();
        QCOMPARE(window->model().activeView().Name, name);
        checkProblemsOnly();

        // The layout is written to its store when the window closes, so the file is opened after
        // that.
        QVERIFY(window->parentWidget()->close());
        const QString home = QString::fromStdString(programFolder());
        QFile store(home + QLatin1Char('/') + QString::fromLatin1(kViewStoreFileMultiDay));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QVERIFY(store.readAll().contains("MD problems"));
        // The store of the single-day windows must not appear: this program folder is new, so a
        // file there could come just from this test.
        QVERIFY(!QFile::exists(home + QLatin1Char('/') + QString::fromLatin1(kViewStoreFile)));
        const QStringList log = stopAndReadLog();
        QCOMPARE(countContaining(log, QStringLiteral(": New View %1 created. Changes will be saved on close.")
                                          .arg(QString::fromStdString(name))),
                 1);
    }

    void unsupportedFormatWritesNothing()
    {
        MultiDayReportWindow* window = newReport(march());
        QVERIFY(window != nullptr);
        MessageService::setNextAnswer(mbOK);
        // The refusal has to come before the target is opened, so that no empty file is left
        // behind; the return value tells the caller that nothing was saved.
        QVERIFY(!window->saveAudit(path(QStringLiteral("x.cbsi")), 6, 0, false, false, true));
        QCOMPARE(m_boxes.last(), QStringLiteral("Report type not supported in multi-day reports."));
        QVERIFY(!QFile::exists(path(QStringLiteral("x.cbsi"))));
    }
};

// Expands to a main() that creates the QApplication these widgets need. The .moc include after it
// is required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(MultiDayReportWindowTest)
#include "MultiDayReportWindowTest.moc"
