// The multi-day report window on a small program folder: a month with ten
// audit files generated through the main window's command with a scripted
// setup dialog, the log lines and day groups, a range crossing the start of
// daylight saving, a range without files after a report, a station whose
// time-zone key is gone, templates and views, the window's commands, and
// saved files (whole range and daily) byte-equal to those of tallyvox-cli.

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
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

#include "app/multiday/AdtMultiDay.h"
#include "app/multiday/MDSelectDlg.h"
#include "app/multiday/RestructureStatus.h"
#include "app/report/TmpltMaint.h"
#include "app/shell/AdtFileType.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/MDIMain.h"
#include "app/shell/SaveCommand.h"
#include "app/shell/StatusBar.h"
#include "app/shell/SwSts.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportPrint.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/CCCAudit.h"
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
using report_fixture::ReadAll;

namespace {

// Identity of the first station. The GUID goes to the command-line tool as its --station argument
// and is expected back under LastStnGUID. The name on the next line is what captions, log lines
// and the print header are compared with.
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000B8}";
const char* const kStation = "KTVX 101.5 Tallahassee";
// The ten days of March 2024 that have an audit file.
const int kFileDays[] = {1, 3, 5, 8, 10, 12, 15, 20, 25, 31};

// What the scripted setup dialog does.
struct TSetup {
    // Position in the setup dialog's station list: 0 is the first row added by
    // makeProgramFolder(), 1 the second.
    int Station = 0;
    // Null until a test fills them. march() sets the whole month, and tests with another range
    // overwrite both.
    QDate First, Last;
    QString Template = QStringLiteral("--- (All Data) ---");
    // When false, script() clicks btnCancel and returns before it touches the station, the dates
    // or the template.
    bool Ok = true;
};

} // namespace

// Each test runs against its own temporary program folder and its own main window, built by init()
// and torn down by cleanup(). Dialogs are driven from hooks or zero timers prepared before the
// command that opens them, because that command returns only after the dialog is closed.
// Generation is finished by then too, so the tests read the model, the status bar and the recorded
// boxes at once, without waiting.
class AdtMultiDayTest final : public QObject {
    Q_OBJECT

private:
    // Declared before m_main so that it is destroyed after it: the main window still writes into
    // this folder while it closes. cleanup() keeps the same order explicitly.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TfrmMDIMain> m_main;
    // Texts of the message boxes in the order shown, filled by the observer set in init(). Tests
    // compare the whole list where an extra or a missing box would matter.
    QStringList m_boxes;
    // The progress value at each call of the hook, one entry per day of the range.
    QList<int> m_progress;
    // File names shown by the progress window, without consecutive repeats.
    QStringList m_units;
    bool m_listDetached = true;
    TfrmAdtMultiDay* m_generating = nullptr;

    QString path(const QString& name) const { return m_home->filePath(name); }
    std::string audit() const { return m_home->path().toStdString() + "/audit"; }

    // Writes the stations, the templates and the ten audit files that the tests read. It has to
    // run before the main window is started. The method is void because QVERIFY2 returns without a
    // value from the function it stands in.
    void makeProgramFolder()
    {
        const std::string home = m_home->path().toStdString();
        SetProgramFolder(home);
        TGeneralDataSet stations;
        // Station index 0, with file number 7 and the folder that gets the ten files. The next row
        // becomes index 1, with file number 8 and a folder that is not created here; the daylight
        // saving test makes it and fills it.
        stations.Add(report_fixture::StationRow(kGUID, kStation, "KTVX-FM", "7", audit()));
        stations.Add(report_fixture::StationRow("{5A4E0C1B-0000-4000-8000-0000000000B9}", "WOTH Other", "", "8",
                                                home + "/other", "Eastern Standard Time", false));
        // The first template brings a view and a cart mask of its own, so choosing it must change
        // both. The second asks for an hour-group view, which the multi-day window answers with
        // its default view; templatesAndViews() relies on that.
        const std::optional<TTemplateArray> templates = TTemplateArray{
            MakeTemplateRecord("Spots by Day", TTxnTypeSet().Include(ttPlayCart), AllStatusTypes(), AllChannels(),
                               kViewDayGroup, "Spots"),
            MakeTemplateRecord("Single-Day Hours", AllTxnTypes(), AllStatusTypes(), AllChannels(), kViewHourGroup, ""),
        };
        std::string message;
        QVERIFY2(report_fixture::SaveStationsAndTemplates(home, stations, templates, message), message.c_str());

        std::filesystem::create_directories(audit());
        // The tenth still uses 300, the value of the days before it, because its midnight lies
        // ahead of the change at 02:00; from the twelfth on it is 240. Its length is 23 * 3600 =
        // 82800 seconds instead of 86400.
        for (int day : kFileDays) {
            // For day 1 this gives 030124S7.ADT, the name monthWithTenFiles() expects as the first
            // unit of the progress window.
            const std::string name = audit() + "/" + FormatDateTime("mmddyy", EncodeDate(2024, 3, day)) + "S7.ADT";
            // Daylight saving from 10 March, 02:00: that day has 23 hours.
            QVERIFY2(report_fixture::WriteGeneratedDay(name, 2024, 3, day, 80, uint64_t(day), day <= 10 ? 300 : 240,
                                                       message, day == 10 ? 82800 : 86400),
                     message.c_str());
        }
    }

    // The next setup dialog is answered as setup says.
    void script(const TSetup& setup)
    {
        // The setup is captured by value in both lambdas, since the hook outlives the caller's
        // local variable and the timer runs later still.
        TfrmAdtMultiDay::SetSetupHook([setup](TfrmMDSelectDlg& dialog) {
            // A click made directly in the hook would come before the dialog runs. The zero timer
            // defers it to the dialog's event loop, and with the dialog as context object it is
            // dropped if the dialog is destroyed first.
            QTimer::singleShot(0, &dialog, [&dialog, setup] {
                if (!setup.Ok) {
                    dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                    return;
                }
                // The choices have to be complete before the click on btnOK below, which accepts
                // the dialog with whatever it holds at that moment.
                dialog.SetStationIndex(setup.Station);
                dialog.SetDates(fDateTimeOf(setup.First), fDateTimeOf(setup.Last));
                dialog.SelectTemplate(setup.Template);
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
    }

    // A new report through the main window's "New Multi-Day Report" command.
    TfrmAdtMultiDay* newReport(const TSetup& setup)
    {
        // The answer must be in place before the action is triggered, because trigger() does not
        // return until the setup dialog is closed.
        script(setup);
        m_main->findChild<QAction*>(QStringLiteral("ActionNewMDAdtRpt"))->trigger();
        // The tests that use this call it once each, so the last window found is the sole one.
        // Null means the command created no window, and callers check for that before using the
        // result.
        const auto windows = m_main->findChildren<TfrmAdtMultiDay*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // All 31 days of March 2024 for station 0. Ten of the days have a file and 21 have none, and
    // these two numbers return in the progress, log and daily-file checks.
    TSetup march(const QString& tmplt = QStringLiteral("--- (All Data) ---")) const
    {
        TSetup s;
        s.First = QDate(2024, 3, 1);
        s.Last = QDate(2024, 3, 31);
        s.Template = tmplt;
        return s;
    }

    // Usable only while m_main exists, so read the panels before calling stopAndReadLog().
    TMainStatusBar& bar() { return *m_main->MainStatusBar(); }

    // Stops the main window (and with it the log) and returns the lines without time stamps.
    QStringList stopAndReadLog()
    {
        // Window pointers, model references and bar() are invalid from here on, which is why the
        // tests call this as their last step. The reset in cleanup() then finds nothing left to
        // do.
        m_main.reset();
        QFile file(QString::fromStdString(ProgramFolder()) + "/Tallyvox_EventLog.txt");
        // An unreadable log gives an empty list. The callers expect counts above zero, so they
        // fail rather than pass by accident.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // The first 24 characters of a line are its time stamp. trimmed() also removes a carriage
        // return left over from splitting at the line feed. A line shorter than the stamp becomes
        // an empty string and matches nothing.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            lines << line.mid(24).trimmed();
        return lines;
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one. The comparison is
    // case-sensitive.
    static int countContaining(const QStringList& lines, const QString& text)
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }

    // Runs the command-line tool on the same program folder, station and month as march(), so that
    // both programs read the same stations, templates and audit files. The caller adds the
    // template, format and output options. A failure ends just this helper; the caller continues
    // and compares its files.
    void runCli(const QStringList& extra)
    {
        QStringList args{QStringLiteral("report"), QStringLiteral("--home"), m_home->path(), QStringLiteral("--station"),
                         QString::fromLatin1(kGUID), QStringLiteral("--date"), QStringLiteral("2024-03-01"),
                         QStringLiteral("--to"), QStringLiteral("2024-03-31")};
        QProcess process;
        process.start(QStringLiteral(TALLYVOX_CLI_PATH), args + extra);
        QVERIFY(process.waitForFinished(60000));
        // Both conditions are needed, because the exit code means nothing after a crash. The
        // tool's error output becomes the failure message.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 process.readAllStandardError().constData());
    }

private slots:
    // Qt Test calls this before each test function. The order matters: folder first, then the
    // message observer and progress hook, then the main window, so that nothing shown during
    // start-up escapes the record.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        makeProgramFolder();
        m_boxes.clear();
        m_progress.clear();
        m_units.clear();
        m_listDetached = true;
        // Drops answers that an earlier test queued but did not use; they would otherwise reply to
        // the wrong box here.
        TMessageService::clearAnswers();
        TMessageService::setObserver([this](const QString& text, TMsgDlgType, TMsgDlgButtons) { m_boxes << text; });
        TfrmAdtMultiDay::SetProgressHook([this](TfrmRestructureStatus& status) {
            m_progress << status.Progress();
            // The hook runs on every day, but a day without a file brings an empty or an unchanged
            // name, and both are skipped. That is how 31 calls give ten names.
            if (!status.Unit().isEmpty() && (m_units.isEmpty() || m_units.last() != status.Unit()))
                m_units << status.Unit();
            // While the walk runs, the list shows the stand-in, never the rows being built.
            if (m_generating && m_generating->ReportView()->report() == &m_generating->Model())
                m_listDetached = false;
        });
        // The callback registers the multi-day window and the switcher panel on the new main
        // window. The save command is not part of this set-up; savedFilesMatchTheCommandLineTool()
        // registers it itself.
        m_main = report_fixture::StartProgram([](TfrmMDIMain& main) {
            pRegisterMultiDayReportWindow(main);
            pRegisterSwitcherPanel(main);
        });
        QVERIFY(m_main != nullptr);
    }

    void cleanup()
    {
        // The window goes first, while its folder and the observer still exist. The hooks are
        // cleared next, since some tests install lambdas that refer to their own local variables.
        // The folder is deleted last.
        m_main.reset();
        TfrmAdtMultiDay::SetSetupHook({});
        TfrmAdtMultiDay::SetProgressHook({});
        TMessageService::setObserver({});
        TMessageService::clearAnswers();
        m_home.reset();
    }

    void monthWithTenFiles()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        QCOMPARE(window->objectName(), QStringLiteral("frmAdtMultiDay"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Multi-Day Adt Rpt: ") + QString::fromLatin1(kStation) +
                     QStringLiteral(" - Mar 1, 2024 thru Mar 31, 2024"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LabelCurrentTemplate"))->text(),
                 QStringLiteral("Current Template: --- (All Data) ---"));
        const TReportModel& model = window->Model();
        // Days that have data, not the 31 days of the range.
        QCOMPARE(model.DayCount(), std::size_t(10));
        QCOMPARE(bar().panelText(TMainStatusBar::pnlMessage), QStringLiteral("Report completed."));
        QCOMPARE(bar().panelText(TMainStatusBar::pnlRecords), QStringLiteral("Records: %1").arg(model.RowCount()));
        QCOMPARE(bar().panelText(TMainStatusBar::pnlDisplayed),
                 QStringLiteral("Displayed: %1").arg(model.pCountDisplayed()));
        // Image 1 goes with a report that has rows; anotherReportWithoutFilesEmptiesTheView()
        // expects 0 after an empty one.
        QCOMPARE(bar().imageIndex(), 1);

        // Progress: one step per day, never backwards, ending at 100; the files named in turn.
        QCOMPARE(m_progress.size(), 31);
        for (int i = 1; i < m_progress.size(); ++i)
            QVERIFY(m_progress[i] >= m_progress[i - 1]);
        QCOMPARE(m_progress.last(), 100);
        // A file name appears once for each day that has a file, in date order, so the first is
        // that of 1 March.
        QCOMPARE(m_units.size(), 10);
        QVERIFY(m_units.first().endsWith(QStringLiteral("030124S7.ADT")));
        QVERIFY(m_listDetached);
        // The status bar's load display, kept quiet during the walk, is bound again.
        QVERIFY(bool(m_main->Audit().OnLoadBegin) && bool(m_main->Audit().OnLoadProgress));
        // After the walk the list is attached to the window's own model again, the one the checks
        // below read.
        QCOMPARE(window->ReportView()->report(), &window->Model());

        // Rows in date order, RealTime with its date in the default view.
        std::string previous;
        // Every seventh row is a sufficient sample of the order and keeps the loop short.
        for (std::size_t p = 0; p < model.pCountDisplayed(); p += 7) {
            const std::string text = model.DisplayText(p, rfRealTime);
            QCOMPARE(text.size(), std::size_t(17));
            // The shown text puts the month first, so it is rearranged to sort as a string: year,
            // then month and day, then time. "03-09-24 12:00:00" becomes "2403-09 12:00:00". Equal
            // keys are allowed, as two records can share a second.
            const std::string key = text.substr(6, 2) + text.substr(0, 5) + text.substr(8);
            QVERIFY(key >= previous);
            previous = key;
        }

        // Grouped by day: ten groups, RealTime as a time of day.
        auto* views = window->findChild<QComboBox*>(QStringLiteral("OvcViewCB"));
        QCOMPARE(views->count(), 4);
        // Setting the index from code does not emit activated(), which Qt sends for a user's
        // choice alone. The signal is therefore emitted by hand on the next line to make the
        // window switch views.
        views->setCurrentIndex(views->findText(QStringLiteral("Group By Day")));
        emit views->activated(views->currentIndex());
        QCOMPARE(model.ActiveView().Name, std::string(kViewDayGroup));
        QCOMPARE(window->ReportView()->itemModel()->groupCount(), 10);
        // Eight characters are "hh:nn:ss". The date has moved to the group caption, so the 17
        // characters of the default view shrink to the time.
        QCOMPARE(model.DisplayText(0, rfRealTime).size(), std::size_t(8));
        QVERIFY(window->ReportView()->itemModel()->groupCaption(0).startsWith(QStringLiteral("Date: 03-01-24 (")));
        // Index 9 is the last of the ten groups, counted from zero.
        QVERIFY(window->ReportView()->isFirstColumnSpanned(9, QModelIndex()));

        // The dates are those of the requested range, not of the first and last day with data, and
        // the file code is the station's part of the audit file names.
        const TReportFileInfo info = window->ReportFileInfo();
        QCOMPARE(info.FirstDate, EncodeDate(2024, 3, 1));
        QCOMPARE(info.SecondDate, EncodeDate(2024, 3, 31));
        QCOMPARE(info.FileCode, std::string("S7"));
        const TvxIniFile ini(SettingsPath());
        // A completed setup stores the station by name and by GUID, together with the template.
        // The GUID and the template are what the next setup dialog preselects, see
        // setupPreselectsTheRememberedChoices().
        QCOMPARE(ini.ReadString("MDAudit", "LastStn", ""), std::string(kStation));
        QCOMPARE(ini.ReadString("MDAudit", "LastStnGUID", ""), std::string(kGUID));
        QCOMPARE(ini.ReadString("MDAudit", "LastTemplate", ""), std::string("--- (All Data) ---"));

        const QStringList log = stopAndReadLog();
        QCOMPARE(countContaining(log, QStringLiteral("[ExecRpt] frmAdtMultiDay First audit data: ")), 1);
        // Of the ten files the first is logged as "First audit data", the check above, and the
        // other nine with this ending.
        QCOMPARE(countContaining(log, QStringLiteral(" to report.")), 9);
        QCOMPARE(countContaining(log, QStringLiteral("[ExecRpt] frmAdtMultiDay Audit file for 03/02/2024 does not exist.")), 1);
        // 31 days less the ten with a file.
        QCOMPARE(countContaining(log, QStringLiteral(" does not exist.")), 21);
        QCOMPARE(countContaining(log, QStringLiteral("[pLoadRV] frmAdtMultiDay Reportview cleared.")), 1);
        QCOMPARE(countContaining(log, QStringLiteral("[ExecRpt] frmAdtMultiDay ") + QString::fromLatin1(kStation) +
                                          QStringLiteral(" - Mar 1, 2024 thru Mar 31, 2024")),
                 1);
    }

    // Checks that each record is shifted by the offset valid at its own time, even where the
    // offset changes in the middle of a file.
    void daylightSavingStartsWithinTheRange()
    {
        const std::string dir = m_home->path().toStdString() + "/other";
        std::filesystem::create_directories(dir);
        // Writes one audit file for the second station. RealTime is given in UTC seconds, so the
        // expected local times below depend entirely on the station's zone and its daylight saving
        // flag.
        const auto writeDay = [&](const char* name, std::initializer_list<int32_t> times) {
            TAuditFileWriter w;
            for (int32_t t : times) {
                TRawAuditRecord r;
                r.RealTime = t;
                r.TxnType = ttLdBreak;
                r.Status = stOk;
                r.Fields = {"BRK01", "", "Break", "", "", ""};
                w.Add(r);
            }
            std::string message;
            QVERIFY2(w.Save(dir + "/" + name, message), message.c_str());
        };
        writeDay("030924S8.ADT", {1710003600 /* 17:00 UTC = 12:00 EST */});
        // The two records are 1801 seconds apart, yet 1 hour 30 minutes and 1 second apart on the
        // clock, because the hour from 02:00 is skipped. The name is in lower case, unlike the one
        // above, and the file has to be found all the same.
        writeDay("031024s8.adt", {1710053999 /* 06:59:59 UTC = 01:59:59 EST */,
                                  1710055800 /* 07:30 UTC = 03:30 EDT */});
        // The second station has no daylight saving flag set: set it, as a station in the east would.
        TGeneralDataRecord row = m_main->Stations().Row(1);
        // Row() was copied into a local record, so the change takes effect only when SetRow() puts
        // it back.
        row.SetValue(scObserveDST, true);
        QVERIFY(m_main->Stations().SetRow(1, row));

        TSetup setup;
        setup.Station = 1;
        setup.First = QDate(2024, 3, 9);
        // 11 March has no file. It adds no row but still counts as a step of the progress.
        setup.Last = QDate(2024, 3, 11);
        TfrmAdtMultiDay* window = newReport(setup);
        QVERIFY(window != nullptr);
        const TReportModel& model = window->Model();
        QCOMPARE(model.pCountDisplayed(), std::size_t(3));
        QCOMPARE(model.DisplayText(0, rfRealTime), std::string("03-09-24 12:00:00"));
        QCOMPARE(model.DisplayText(1, rfRealTime), std::string("03-10-24 01:59:59"));
        QCOMPARE(model.DisplayText(2, rfRealTime), std::string("03-10-24 03:30:00"));
        // Three days, each percentage cut down and not rounded: 1/3 gives 33, 2/3 gives 66, not
        // 67.
        QCOMPARE(m_progress, (QList<int>{33, 66, 100}));
    }

    void anotherReportWithoutFilesEmptiesTheView()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        QVERIFY(!window->Model().Empty());
        TSetup february = march();
        february.First = QDate(2024, 2, 1);
        february.Last = QDate(2024, 2, 20);
        script(february);
        // Queued for the box that says no data was found; it has to be there before the command is
        // triggered.
        TMessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuGenerateAnother"))->trigger();
        // The second report reuses the window and does not open another one.
        QCOMPARE(m_main->ActiveReportWindow(), window);
        QVERIFY(window->Model().Empty());
        QCOMPARE(window->ReportView()->itemModel()->rowCount(), 0);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("No matching audit data was found.")});
        // The caption follows the new range even though it produced no rows, so the old range is
        // not left above an empty list.
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" - Feb 1, 2024 thru Feb 20, 2024")));
        QCOMPARE(bar().imageIndex(), 0);
        // The panel is cleared and does not read "Records: 0".
        QCOMPARE(bar().panelText(TMainStatusBar::pnlRecords), QString());
        // The window sets the state of its commands when a menu is about to show. The test opens
        // no menu, so it emits the signal itself before reading the state.
        const auto enabled = [window](const char* menu, const char* item) {
            emit window->findChild<QMenu*>(QString::fromLatin1(menu))->aboutToShow();
            return window->findChild<QAction*>(QString::fromLatin1(item))->isEnabled();
        };
        QVERIFY(!enabled("mnuFile", "mnuPrintReport"));
        QVERIFY(!enabled("mnuFile", "mnuSaveReport"));
        // The next setup offers the window's own station and range.
        TSetup seen;
        // The values are read in the hook, before anything could change them, and show what the
        // dialog offers by itself. The dialog is then rejected through a timer, so that it is
        // already running when it is told to close.
        TfrmAdtMultiDay::SetSetupHook([&seen](TfrmMDSelectDlg& dialog) {
            seen.Station = dialog.StationIndex();
            seen.First = fQDateOf(dialog.FirstDay());
            seen.Last = fQDateOf(dialog.LastDay());
            seen.Template = dialog.TemplateName();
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
        TGeneralDataRecord row = m_main->Stations().Row(0);
        // A zone name that the time-zone data does not contain, which makes the lookup fail when
        // generation begins.
        row.SetValue(scTimeZoneName, std::string("Atlantis Standard Time"));
        QVERIFY(m_main->Stations().SetRow(0, row));
        // Two boxes follow, so two answers are queued: first the time-zone error, then the notice
        // that no data was found.
        TMessageService::setNextAnswer(mbOK);
        TMessageService::setNextAnswer(mbOK);
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        QCOMPARE(m_boxes, (QStringList{QStringLiteral("Unable to retrieve time zone information.\r\n"
                                                      "Atlantis Standard Time\r\nYear: 2024"),
                                       QStringLiteral("No matching audit data was found.")}));
        QVERIFY(window->Model().Empty());
        QCOMPARE(window->windowTitle(), QStringLiteral("Multi-Day Adt Rpt: ") + QString::fromLatin1(kStation) +
                                            QStringLiteral(" - Mar 1, 2024 thru Mar 31, 2024"));
        QCOMPARE(bar().panelText(TMainStatusBar::pnlMessage), QStringLiteral("Report completed."));
        // The busy flag must be cleared on this path as well, although the zone could not be read.
        QVERIFY(!window->Generating());
    }

    void setupPreselectsTheRememberedChoices()
    {
        {
            // The inner block ends the life of the settings object before the dialog reads the
            // same file.
            TvxIniFile ini(SettingsPath());
            ini.WriteString("MDAudit", "LastStnGUID", "{5A4E0C1B-0000-4000-8000-0000000000B9}");
            ini.WriteString("MDAudit", "LastTemplate", "Spots by Day");
        }
        TSetup seen;
        TfrmAdtMultiDay::SetSetupHook([&seen](TfrmMDSelectDlg& dialog) {
            seen.Station = dialog.StationIndex();
            seen.Template = dialog.TemplateName();
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        m_main->NewMultiDayAuditReport();
        auto* window = m_main->findChild<TfrmAdtMultiDay*>();
        QVERIFY(window != nullptr);
        // The stored GUID, not a position, leads to the second station.
        QCOMPARE(seen.Station, 1);
        QCOMPARE(seen.Template, QStringLiteral("Spots by Day"));
        // Cancelled: the window stays open and empty.
        QVERIFY(window->Model().Empty());
        // Without a completed setup there is no station or range to show, so just the fixed prefix
        // stands.
        QCOMPARE(window->windowTitle(), QStringLiteral("Multi-Day Adt Rpt: "));

        // A template deleted meanwhile: the list opens without a selection.
        TvxIniFile(SettingsPath()).WriteString("MDAudit", "LastTemplate", "Deleted Template");
        // This puts the all-data name back into Template. The empty string expected below can
        // therefore only come from the hook running again on the second dialog.
        seen = TSetup{};
        window->ExecRpt();
        QCOMPARE(seen.Template, QString());
    }

    void noTemplatesNoGeneration()
    {
        // Empties the loaded list in memory; the file in the program folder stays as it is.
        m_main->Templates().Array()->clear();
        TMessageService::setNextAnswer(mbOK);
        // Reaching the hook at all is the failure: the check for templates has to come before the
        // dialog.
        TfrmAdtMultiDay::SetSetupHook([](TfrmMDSelectDlg&) { QFAIL("no setup without templates"); });
        m_main->NewMultiDayAuditReport();
        QCOMPARE(m_boxes, QStringList{QStringLiteral("There are no templates available.\r\n"
                                                     "A template is required to run a multi-day report.")});
    }

    void templatesAndViews()
    {
        TfrmAdtMultiDay* window = newReport(march(QStringLiteral("Spots by Day")));
        QVERIFY(window != nullptr);
        const TReportModel& model = window->Model();
        QCOMPARE(model.ActiveView().Name, std::string(kViewDayGroup));
        auto* masks = window->findChild<QComboBox*>(QStringLiteral("OvcCBMasks"));
        QCOMPARE(masks->currentText(), QStringLiteral("Spots"));
        // Without this the loop below would pass on an empty list.
        QVERIFY(model.pCountDisplayed() > 0);
        // A search backwards from position 0 can match just the first character, so this tests
        // that each cart number starts with 3, as the Spots mask demands.
        for (std::size_t p = 0; p < model.pCountDisplayed(); ++p)
            QVERIFY(model.DisplayText(p, rfCartNo).rfind('3', 0) == 0);
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("OvcViewCB"))->currentText(),
                 QStringLiteral("Group By Day"));
        // The template box stays hidden in this window, so the test changes templates by calling
        // InitTmplt() directly.
        QVERIFY(window->findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"))->isHidden());

        // All data keeps the active view and opens the cart filter.
        QVERIFY(window->InitTmplt(QStringLiteral("--- (all data) ---")));
        // The name was passed in lower case and still counted as the all-data entry, so the
        // comparison ignores case.
        QCOMPARE(model.ActiveView().Name, std::string(kViewDayGroup));
        QCOMPARE(masks->currentText(), QStringLiteral("--- (All Carts) ---"));

        // A view of the single-day window: the default view.
        QVERIFY(window->InitTmplt(QStringLiteral("Single-Day Hours")));
        // The template names the hour-group view, which this window does not offer; it falls back
        // to the default instead of keeping the day groups.
        QCOMPARE(model.ActiveView().Name, std::string(kViewDefault));

        // A template gone: the warning, and nothing changes.
        TMessageService::setNextAnswer(mbOK);
        QVERIFY(!window->InitTmplt(QStringLiteral("Gone")));
        QCOMPARE(m_boxes.last(), QStringLiteral("The selected template: Gone could not be found."));

        // Logged items by day: the logged rows only, in day groups.
        window->ChooseDataView(QStringLiteral("Logged Items by Day"));
        QCOMPARE(model.ActiveView().Name, std::string(kViewLoggedByDay));
        for (std::size_t p = 0; p < model.pCountDisplayed(); ++p)
            QVERIFY(!model.DisplayText(p, rfLogTime).empty());
        // The panel has to follow each change of view, since another view can display another
        // number of rows.
        QCOMPARE(bar().panelText(TMainStatusBar::pnlDisplayed),
                 QStringLiteral("Displayed: %1").arg(model.pCountDisplayed()));
    }

    void switchesWaitForTheNextGeneration()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        // Kept to show that a switch alone neither adds nor removes rows.
        const std::size_t rows = window->Model().RowCount();
        TMessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuShowUnknownTypes"))->trigger();
        QCOMPARE(m_boxes.last(), QStringLiteral("Reprocess the report to reflect the Show Unknown Records change."));
        // The model keeps the filter it was generated with. The switch is held by the window and
        // reaches the filter with the next ExecRpt(), as the checks after script() show.
        QVERIFY(!window->Model().Filter().ShowUnknown);
        QCOMPARE(window->Model().RowCount(), rows);
        TMessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuHideXStudioRecID"))->trigger();
        QCOMPARE(m_boxes.last(), QStringLiteral("Reprocess the report to reflect the Show Record ID change."));
        QVERIFY(!window->Model().Filter().HideXsRecID);
        script(march());
        QVERIFY(window->ExecRpt());
        QVERIFY(window->Model().Filter().ShowUnknown);
        QVERIFY(window->Model().Filter().HideXsRecID);
        // The window reads the switches but never writes them.
        QVERIFY(window->parentWidget()->close());
        // The default is false as well, so the check passes both when the key is missing and when
        // it is stored as false.
        QVERIFY(!TvxIniFile(SettingsPath()).ReadBool("AuditReport", "ShowUnknownTxns", false));
    }

    void commandsFollowTheReportState()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        const auto enabled = [window](const char* menu, const char* item) {
            // A name that starts with 'p' stands for the context menu puAdtMultiDay, so callers
            // can write "pu". Other names are looked up as given.
            QMenu* m = menu[0] == 'p' ? window->findChild<QMenu*>(QStringLiteral("puAdtMultiDay"))
                                      : window->findChild<QMenu*>(QString::fromLatin1(menu));
            emit m->aboutToShow();
            return window->findChild<QAction*>(QString::fromLatin1(item))->isEnabled();
        };
        QVERIFY(enabled("mnuFile", "mnuPrintReport"));
        QVERIFY(enabled("mnuFile", "mnuSaveReport"));
        QVERIFY(!enabled("mnuEdit", "mnuCopyRecords"));
        // The default view has no groups to collapse; the same command is enabled further down,
        // once the day view is active.
        QVERIFY(!enabled("pu", "puCollapseAll"));
        QVERIFY(!enabled("pu", "puPrintSelected"));
        // Selecting rows is what enables the copy and print-selection commands that were off just
        // above.
        window->ReportView()->selectPositions({0, 2});
        QVERIFY(enabled("mnuEdit", "mnuCopyRecords"));
        QVERIFY(enabled("pu", "puPrintSelected"));
        QVERIFY(enabled("mnuDataViews", "mnuCreateLayout"));
        QVERIFY(!enabled("mnuDataViews", "mnuEditLayout"));   // a built-in view is active
        QVERIFY(!enabled("mnuDataViews", "mnuDeleteLayout"));
        pSetExtendedEventLogging(false);
        QVERIFY(!enabled("mnuHelp", "mnuViewEventLog"));
        window->ChooseDataView(QStringLiteral("Group By Day"));
        QVERIFY(enabled("pu", "puCollapseAll"));

        // Copy: RealTime padded to 18, as shown.
        window->ChooseDataView(QStringLiteral("Default"));
        window->ReportView()->selectPositions({1, 4});
        // Old clipboard text must not be able to satisfy the checks below.
        QApplication::clipboard()->clear();
        window->findChild<QAction*>(QStringLiteral("mnuCopyRecords"))->trigger();
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One header line and the two selected rows.
        QCOMPARE(lines.size(), 3);
        // "RealTime" has 8 characters and is followed by 10 blanks, which makes the width of 18.
        QVERIFY2(lines[0].startsWith(QStringLiteral("RealTime          Log Time")), qPrintable(lines[0]));
        // The date and time take 17 characters, so one blank fills the column.
        QCOMPARE(lines[1].left(18), QString::fromStdString(window->Model().DisplayText(1, rfRealTime)) + QLatin1Char(' '));

        // Reset Display Defaults erases the sections of every view of this window.
        {
            TvxIniFile ini(SettingsPath());
            ini.WriteString("AuditColumnsMD.rvDayGroup", "Width0", "80");
            ini.WriteString("AuditColumns.rvDefault", "Width0", "80");
        }
        TMessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>(QStringLiteral("mnuResetDisplayDefaults"))->trigger();
        // Opened after the reset, so that it reads the file as the command left it.
        const TvxIniFile ini(SettingsPath());
        QCOMPARE(ini.ReadString("AuditColumnsMD.rvDayGroup", "Width0", ""), std::string());

        // A renamed station: logged, the caption keeps the old name.
        const QString caption = window->windowTitle();
        TGeneralDataRecord row = m_main->Stations().Row(0);
        row.SetValue(scName, std::string("KTVX Renamed"));
        QVERIFY(m_main->Stations().SetRow(0, row));
        window->pUpdateConfiguration();
        // The name follows the station list at once, while the caption still describes the report
        // already generated.
        QCOMPARE(window->StationName(), QStringLiteral("KTVX Renamed"));
        QCOMPARE(window->windowTitle(), caption);
    }

    void printsWithTheMultiDayHeaders()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        const QString pdf = path(QStringLiteral("report.pdf"));
        QString caption;
        // PrintReport() blocks in a modal dialog. The timer fires inside that dialog's event loop,
        // finds it as the active modal widget and fills it in. It must be started before the call.
        QTimer::singleShot(0, [pdf, &caption] {
            auto* dialog = qobject_cast<TReportPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            caption = dialog->windowTitle();
            auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("cbPrinter"));
            // The last entry of the list is the one that goes with a file name, and here the
            // output is a PDF.
            printer->setCurrentIndex(printer->count() - 1);
            dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(pdf);
            dialog->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        });
        QVERIFY(window->PrintReport());
        QCOMPARE(caption, QStringLiteral("Print Multi-Day Audit Report"));
        QCOMPARE(bar().panelText(TMainStatusBar::pnlMessage), QStringLiteral("Print audit report complete."));
        QProcess process;
        // Needs pdftotext on the search path. -layout keeps text that stands on one line together,
        // so the header can be found as a single string, and "-" sends the result to standard
        // output.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains(QString::fromLatin1(kStation) +
                               QStringLiteral(" Multi-Day Audit Report for March 01,2024 - March 31,2024")),
                 qPrintable(text.left(400)));
        const QStringList log = stopAndReadLog();
        // The log uses the short form of the dates, unlike the printed header checked above.
        QCOMPARE(countContaining(log, QStringLiteral("[PrintSel] frmAdtMultiDay Audit report printed. [ ") +
                                          QString::fromLatin1(kStation) +
                                          QStringLiteral(": Mar 1, 2024 thru Mar 31, 2024 ]")),
                 1);
    }

    // The whole range (padded with header, tab-separated) and daily files with
    // suppressed dates, written by the window and by the command-line tool.
    void savedFilesMatchTheCommandLineTool()
    {
        TfrmAdtMultiDay* window = newReport(march(QStringLiteral("Spots by Day")));
        QVERIFY(window != nullptr);
        // Format is the tool's name for a format and Index its position in the window's list; the
        // two must denote the same format or the byte comparison fails.
        struct Case {
            const char* Format;
            int Index;
            bool Header;
        };
        const Case cases[] = {{"padded", 0, true}, {"tabbed", 1, false}, {"csv", 2, true}};
        for (const Case& c : cases) {
            const QString mine = path(QStringLiteral("window-%1.out").arg(QLatin1String(c.Format)));
            const QString cli = path(QStringLiteral("cli-%1.out").arg(QLatin1String(c.Format)));
            // Fills in the request directly and skips the save dialog, which the daily part below
            // goes through.
            TReportSaveCall call;
            call.FileName = mine;
            call.Code = fReportFormat(c.Index, true).Code;
            call.IncludeHeader = c.Header;
            window->WriteReportFile(call);
            QStringList extra{QStringLiteral("--template"), QStringLiteral("Spots by Day"), QStringLiteral("--format"),
                              QLatin1String(c.Format), QStringLiteral("-o"), cli};
            if (c.Header)
                extra << QStringLiteral("--header");
            runCli(extra);
            // Checked for content before the comparison, as two empty results would also be equal.
            const QByteArray bytes = ReadAll(mine);
            QVERIFY2(!bytes.isEmpty(), c.Format);
            QVERIFY2(bytes == ReadAll(cli), c.Format);
        }
        // The day view on screen shows only the time, but a file for the whole range keeps the
        // date in each row, since it has no captions to carry it.
        QVERIFY(ReadAll(path(QStringLiteral("window-tabbed.out"))).contains("03-01-24 "));

        // Daily files with suppressed dates, through the main window's save command.
        pRegisterSaveCommand(*m_main);
        QDir().mkpath(path(QStringLiteral("mine")));
        // Prepares the answer for the file dialog: the folder for the daily files.
        TFileDialogs::setNextFileName(path(QStringLiteral("mine")));
        bool offered = false;
        QTimer::singleShot(0, [&offered] {
            auto* dialog = qobject_cast<TfrmAdtFileType*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // Three formats and a visible daily option are what the dialog must offer for a
            // multi-day report. The result is checked after the command returns, and stays false
            // if the dialog did not appear.
            offered = dialog->FormatCount() == 3 && !dialog->findChild<QCheckBox*>(QStringLiteral("chkDailyFiles"))->isHidden();
            dialog->findChild<QRadioButton*>(QStringLiteral("rbFormat0"))->click();
            // A click toggles a box, so it is made only when the box is not yet in the wanted
            // state. This way the initial setting does not matter.
            if (!dialog->IncludeHeader())
                dialog->findChild<QCheckBox*>(QStringLiteral("chkIncludeHeader"))->click();
            if (!dialog->DailyFiles())
                dialog->findChild<QCheckBox*>(QStringLiteral("chkDailyFiles"))->click();
            if (!dialog->SuppressDate())
                dialog->findChild<QCheckBox*>(QStringLiteral("chkSuppressDate"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        window->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
        QVERIFY(offered);
        runCli({QStringLiteral("--template"), QStringLiteral("Spots by Day"), QStringLiteral("--format"),
                QStringLiteral("padded"), QStringLiteral("--header"), QStringLiteral("--daily-dir"),
                path(QStringLiteral("cli")), QStringLiteral("--suppress-date")});
        const QStringList mine = QDir(path(QStringLiteral("mine"))).entryList(QDir::Files, QDir::Name);
        // The same file names on both sides, before the contents are compared one by one.
        QCOMPARE(mine, QDir(path(QStringLiteral("cli"))).entryList(QDir::Files, QDir::Name));
        QCOMPARE(mine.size(), 10);  // days without rows give no file
        for (const QString& name : mine) {
            const QByteArray bytes = ReadAll(path(QStringLiteral("mine/") + name));
            QCOMPARE(bytes, ReadAll(path(QStringLiteral("cli/") + name)));
            const QList<QByteArray> lines = bytes.split('\n');
            // At least the header, one row and what follows its line end, so that index 1 below is
            // a data row.
            QVERIFY(lines.size() > 2);
            // "hh:nn:ss" padded to 9: the tenth character of a row is the next column's.
            QCOMPARE(lines[1].mid(2, 1), QByteArray(":"));
            // A dated row has a blank here too ("03-01-24 "), so it is the colon check above that
            // proves the date is gone; this one proves the padding.
            QCOMPARE(lines[1].mid(8, 1), QByteArray(" "));
        }
        const QStringList log = stopAndReadLog();
        // The 21 days without a file are each logged and skipped.
        QCOMPARE(countContaining(log, QStringLiteral("[pSaveAdt] frmAdtMultiDay No daily audit data for ")), 21);
    }

    // Pictures of the setup dialog, the progress window and the report grouped
    // by day, for a look under a real display: runs when TALLYVOX_SHOTS names
    // a folder (e.g. xvfb-run with QT_QPA_PLATFORM=xcb).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TALLYVOX_SHOTS");
        if (folder.isEmpty())
            QSKIP("TALLYVOX_SHOTS not set");
        QDir().mkpath(folder);
        m_main->resize(1300, 820);
        TSetup setup = march(QStringLiteral("Spots by Day"));
        bool dialogSaved = false, progressSaved = false;
        TfrmAdtMultiDay::SetSetupHook([&](TfrmMDSelectDlg& dialog) {
            // The delay gives the dialog time to appear on the display before its picture is
            // taken.
            QTimer::singleShot(300, &dialog, [&] {
                dialog.SetStationIndex(setup.Station);
                dialog.SetDates(fDateTimeOf(setup.First), fDateTimeOf(setup.Last));
                dialog.SelectTemplate(setup.Template);
                // Lets the chosen values be drawn before the grab.
                QApplication::processEvents();
                dialogSaved = dialog.grab().save(folder + QStringLiteral("/setup-dialog.png"));
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
        // Replaces the hook of init(), so m_progress and m_units stay empty in this test.
        TfrmAdtMultiDay::SetProgressHook([&](TfrmRestructureStatus& status) {
            // With 31 days the first value of at least 45 comes on day 14 (1400 / 31 = 45.16). If
            // saving fails the flag stays false and the next step tries again.
            if (!progressSaved && status.Progress() >= 45) {
                // Waits with the event loop running, so that the progress window is painted while
                // the walk stands still inside the hook.
                QTest::qWait(200);
                progressSaved = status.grab().save(folder + QStringLiteral("/progress.png"));
                m_main->grab().save(folder + QStringLiteral("/progress-over-window.png"));
            }
        });
        m_main->findChild<QAction*>(QStringLiteral("ActionNewMDAdtRpt"))->trigger();
        auto* window = m_main->findChild<TfrmAdtMultiDay*>();
        QVERIFY(window != nullptr);
        QVERIFY(dialogSaved);
        QVERIFY(progressSaved);
        // The parent widget is the frame around the report within the main window, so this is what
        // has to be maximized.
        window->parentWidget()->showMaximized();
        QTest::qWait(300);
        QVERIFY(m_main->grab().save(folder + QStringLiteral("/report-by-day.png")));
        window->InitTmplt(QStringLiteral("--- (All Data) ---"));
        window->ChooseDataView(QStringLiteral("Default"));
        QTest::qWait(200);
        QVERIFY(m_main->grab().save(folder + QStringLiteral("/report-default.png")));
    }

    void progressWindowShortensTheFileName()
    {
        TfrmRestructureStatus status;
        const QFontMetrics metrics(status.font());
        const QString path = QStringLiteral("/srv/automation/station-seven/audit/031524S7.ADT");
        // A path that fits the width comes back unchanged.
        QCOMPARE(fShortenPath(path, metrics, 10000), path);
        // The width is exactly that of the expected text, so the leading folders give way to an
        // ellipsis and the last folder stays with the file name.
        const QString shortened = fShortenPath(path, metrics, metrics.horizontalAdvance(QStringLiteral("…/audit/031524S7.ADT")));
        QCOMPARE(shortened, QStringLiteral("…/audit/031524S7.ADT"));
        // Too narrow even for the file name, which is then cut from the front. The check leaves
        // the exact cut open and requires just the ellipsis (U+2026) and the end of the name.
        const QString tight = fShortenPath(path, metrics, metrics.horizontalAdvance(QStringLiteral("…4S7.ADT")));
        QVERIFY(tight.startsWith(QChar(0x2026)) && tight.endsWith(QStringLiteral("S7.ADT")));
        status.SetUnit(path);
        // Shortening concerns the display alone: Unit() and the tooltip keep the full path.
        QCOMPARE(status.Unit(), path);
        QCOMPARE(status.findChild<QLabel*>(QStringLiteral("lblUnit"))->toolTip(), path);
        // Values above 100 are limited to 100.
        status.SetProgress(140);
        QCOMPARE(status.Progress(), 100);
    }

    void controlsCarryTheirHelpTopics()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        const std::pair<const char*, int> controls[] = {
            {"OvcViewCB", 16019}, {"OvcCBMasks", 16020}, {"OvcCBTemplates", 16021}, {"OvcDataRVAuditMD", 16023}};
        for (const auto& [name, topic] : controls) {
            auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control != nullptr, name);
            // The topic number is stored on the widget as a dynamic property. The check below
            // makes sure that the help also contains that topic.
            QCOMPARE(control->property("helpTopic").toInt(), topic);
            QVERIFY(fHelpTopicExists(topic));
        }
    }

    void templateMaintenanceFromTheWindow()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        bool shown = false;
        // Set before the trigger, because the maintenance dialog is modal and the command returns
        // only once it is closed.
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<TfrmTmpltMaint*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            shown = true;
            dialog->reject();  // nothing changed: closes without asking
        });
        window->findChild<QAction*>(QStringLiteral("mnuTemplateMaint"))->trigger();
        QVERIFY(shown);
        // Still the two templates from makeProgramFolder(): opening and leaving the dialog changes
        // nothing.
        QCOMPARE(m_main->Templates().Array()->size(), std::size_t(2));
        QVERIFY(m_boxes.isEmpty());
    }

    // A layout made in a multi-day window filters by its expression, stays
    // through the next generation, and is kept in the multi-day store.
    void userViewInTheMultiDayStore()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        // The name prompt and the designer both open within the command below, so both answers are
        // prepared first. The expression keeps rows whose status is not ok.
        dataviews_script::AnswerInput(QStringLiteral("MD problems"));
        dataviews_script::AnswerDesigner({}, QStringLiteral("Status <> 'ok'"), true);
        window->findChild<QAction*>(QStringLiteral("mnuCreateLayout"))->trigger();
        // The internal name is kept for comparison after the next generation and for the log line;
        // the typed text is the title.
        const std::string name = window->Model().ActiveView().Name;
        QCOMPARE(QString::fromStdString(window->Model().ActiveView().Title), QStringLiteral("MD problems"));
        const auto checkProblemsOnly = [window] {
            const std::size_t shown = window->Model().pCountDisplayed();
            QVERIFY(shown > 0);
            // Fewer rows than the model holds, which proves that the expression really removed
            // some.
            QVERIFY(shown < window->Model().RecordCount());
            for (std::size_t i = 0; i < shown; ++i)
                QVERIFY(window->Model().DisplayText(i, rfStatus) != "ok");
        };
        checkProblemsOnly();

        script(march());
        window->findChild<QAction*>(QStringLiteral("mnuGenerateAnother"))->trigger();
        QCOMPARE(window->Model().ActiveView().Name, name);
        checkProblemsOnly();

        // New layouts are written when the window closes, so the store is opened only after this.
        QVERIFY(window->parentWidget()->close());
        const QString home = QString::fromStdString(ProgramFolder());
        QFile store(home + QLatin1Char('/') + QString::fromLatin1(kViewStoreFileMD));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QVERIFY(store.readAll().contains("MD problems"));
        // The store of the single-day window must not come into being through a layout made here.
        QVERIFY(!QFile::exists(home + QLatin1Char('/') + QString::fromLatin1(kViewStoreFile)));
        const QStringList log = stopAndReadLog();
        QCOMPARE(countContaining(log, QStringLiteral(": New View %1 created. Changes will be saved on close.")
                                          .arg(QString::fromStdString(name))),
                 1);
    }

    void unsupportedFormatWritesNothing()
    {
        TfrmAdtMultiDay* window = newReport(march());
        QVERIFY(window != nullptr);
        TMessageService::setNextAnswer(mbOK);
        // The save is refused with a message and a false result, before a file is created under
        // the given name.
        QVERIFY(!window->pSaveAdt(path(QStringLiteral("x.cbsi")), 6, 0, false, false, true));
        QCOMPARE(m_boxes.last(), QStringLiteral("Report type not supported in multi-day reports."));
        QVERIFY(!QFile::exists(path(QStringLiteral("x.cbsi"))));
    }
};

QTEST_MAIN(AdtMultiDayTest)
#include "AdtMultiDayTest.moc"
