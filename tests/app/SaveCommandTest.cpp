// The save command: the format dialog, the proposed names and folders, the
// remembered choices, daily files of a multi-day report and cancelling.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/shell/ReportFormatDialog.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SaveCommand.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditEngine.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// What the format dialog showed when it came up.
struct DialogSeen {
    // The defaults are values the dialog would not show, -1 for the format and 0 for the count, so
    // a test notices if the answer never ran.
    int format = -1;
    int count = 0;
    bool dailyVisible = false;
    bool daily = false;
    bool suppress = false;
    bool header = false;
};

// How the test answers the format dialog.
struct DialogAnswer {
    bool ok = true;
    // An empty optional leaves that control as the dialog came up, which lets a test check what
    // was remembered by simply accepting it.
    std::optional<int> format;
    std::optional<bool> daily;
    std::optional<bool> suppress;
};

// Answers the next format dialog once it is shown modally.
void answerFormatDialog(const DialogAnswer& answer, DialogSeen* seen)
{
    // The save command blocks inside the modal dialog, so the answer is queued beforehand and runs
    // from the dialog's own event loop. The answer is copied because callers pass temporaries;
    // seen is kept as a pointer and must live until the save returns.
    QTimer::singleShot(0, [answer, seen] {
        auto* dialog = qobject_cast<ReportFormatDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Taken before any click, so it records what the dialog proposed and not what the test
        // chose.
        if (seen)
            *seen = {dialog->formatIndex(), dialog->formatCount(), !dialog->findChild<QCheckBox*>("chkDailyFiles")->isHidden(),
                     dialog->dailyFiles(), dialog->suppressDate(), dialog->includeHeader()};
        // The button name carries the format number, not its place in the list, so 5 still means
        // the workbook when a report of several days offers fewer formats.
        if (answer.format)
            dialog->findChild<QRadioButton*>(QString("rbFormat%1").arg(*answer.format))->click();
        // A click toggles the box, so it is sent only when the shown state differs from the wanted
        // one. Daily files come before the date choice because that box is enabled only while
        // daily files are on.
        if (answer.daily && *answer.daily != dialog->dailyFiles())
            dialog->findChild<QCheckBox*>("chkDailyFiles")->click();
        if (answer.suppress && *answer.suppress != dialog->suppressDate())
            dialog->findChild<QCheckBox*>("chkSuppressDate")->click();
        // Ends the modal dialog and lets the waiting save command go on.
        dialog->findChild<QPushButton*>(answer.ok ? "btnOK" : "btnCancel")->click();
    });
}

QString flag(bool on)
{
    return on ? "true" : "false";
}

// Puts every compared part of a call into one string, so a test can check whole calls, their
// number and their order with a single list comparison.
QString describe(const ReportSaveCall& call)
{
    return QString("%1 code=%2 hdr=%3 daily=%4 sup=%5 day=%6")
        .arg(call.FileName)
        .arg(call.Code)
        .arg(flag(call.IncludeHeader))
        .arg(flag(call.Daily))
        .arg(flag(call.SuppressDate))
        .arg(call.Day);
}

// Gives the day number in the form that describe prints for the Day of a call, for use in expected
// strings.
QString day(int year, int month, int day)
{
    return QString::number(encodeDate(year, month, day));
}

// A report window that can be saved: it keeps the calls it gets.
class SaveableProbe final : public QWidget, public ReportWindowInterface, public SaveableReport {
public:
    // The list is held by reference, so it must outlive the window; the tests pass their own
    // member.
    SaveableProbe(ReportFileInfo info, QStringList& calls) : m_info(std::move(info)), m_calls(calls) {}
    ReportKind reportKind() const override { return ReportKind::SingleDay; }
    void setCaptionPrefix(const QString&) override {}
    void startReport() override {}
    void openOrGenerate() override {}
    bool printReport() override { return true; }
    bool hasRowsToShow() const override { return true; }
    ReportFileInfo reportFileInfo() const override { return m_info; }
    // Records the call in place of writing a file, in the same form as the recorder, so both
    // routes are checked alike.
    void writeReportFile(const ReportSaveCall& call) override { m_calls << describe(call); }

private:
    ReportFileInfo m_info;
    QStringList& m_calls;
};

} // namespace

class SaveCommandTest final : public QObject {
    Q_OBJECT

private:
    // Renewed by init for each test, so settings written by one test are not seen by the next.
    std::unique_ptr<QTemporaryDir> m_home;
    QStringList m_calls;

    // The writer handed to the save command: it notes each call and touches no file. It captures
    // this, so it is valid only as long as the test object.
    ReportWriter recorder()
    {
        return [this](const ReportSaveCall& call) { m_calls << describe(call); };
    }

    // An end date of 0 marks a report of one day. Station 7 appears as "S7" in file names, as in
    // 031524S7.RPT.
    static ReportFileInfo singleDay() { return {encodeDate(2024, 3, 15), 0, stationFileCode("7")}; }
    // Three days, both ends included, and a two-digit station that appears in names as plain "12".
    static ReportFileInfo multiDay() { return {encodeDate(2024, 3, 1), encodeDate(2024, 3, 3), stationFileCode("12")}; }

    // Replaces the whole settings file, so a test starts from exactly the text it gives. The file
    // is flushed and closed when the function returns, before the command reads it.
    static void writeSettings(const QByteArray& text)
    {
        QFile file(QString::fromStdString(settingsPath()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QByteArray settingsText()
    {
        QFile file(QString::fromStdString(settingsPath()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The fallback text tells a key that was never written from one written with an empty value.
    // The file is opened anew on each call, so the result reflects what the command has just
    // saved.
    static QString read(const char* section, const char* key)
    {
        return QString::fromStdString(IniFile(settingsPath()).readString(section, key, "<none>"));
    }

private slots:
    // Runs before each test and each data row. The program folder is set first because the
    // settings path used by the helpers depends on it; queued file names and message answers are
    // cleared so that none is left from an earlier test.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        setProgramFolder(m_home->path().toStdString());
        m_calls.clear();
        FileDialogs::clearFileNames();
        MessageService::clearAnswers();
    }

    // The program folder is unset because the temporary one is deleted when the next test replaces
    // it.
    void cleanup()
    {
        FileDialogs::clearFileNames();
        setProgramFolder({});
    }

    void saveDialogIsPreparedForTheFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        // One filter list serves the first five formats. The index counts from 1, so RPT files are
        // 1, INP files 2 and CSV files 3.
        const QString reports = "Audit Reports (*.RPT)|*.RPT|Selector Reconcile (*.INP)|*.INP|"
                                "CSV Format (*.CSV)|*.CSV|All Files (*.*)|*.*";
        QTest::newRow("padded") << 0 << "Save Audit Report" << 1 << "RPT" << "/rep" << "031524S7.RPT" << reports;
        QTest::newRow("tabbed") << 1 << "Save Audit Report" << 1 << "RPT" << "/rep" << "031524S7.RPT" << reports;
        QTest::newRow("csv") << 2 << "Save Audit Report" << 3 << "CSV" << "/rep" << "031524S7.CSV" << reports;
        QTest::newRow("cbsi") << 3 << "Save CBSI Reconcile Audit Report" << 1 << "RPT" << "/cbsi" << "031524S7.RPT"
                              << reports;
        // The one format whose name is the date as year, month and day without a station: 240315,
        // where the others give 031524S7.
        QTest::newRow("selector") << 4 << "Save Selector Reconcile Audit Report" << 2 << "INP" << "/sel"
                                  << "240315.INP" << reports;
        // The workbook has its own filter list, so its index is 1 again, but it shares the default
        // folder with the text formats.
        QTest::newRow("xlsx") << 5 << "Save Excel Workbook" << 1 << "xlsx" << "/rep" << "031524S7.xlsx"
                              << "Excel Workbook (*.xlsx)|*.xlsx|All Files (*.*)|*.*";
    }

    void saveDialogIsPreparedForTheFormat()
    {
        QFETCH(int, format);
        // Three different folders, so that a format reading the wrong key is caught.
        writeSettings("[ExportDirs]\nDefault=/rep\nCBSIRecon=/cbsi\nSelectorRecon=/sel\n");
        // Works out the setup without opening a dialog, so each field can be checked directly
        // against the row's columns.
        const SaveDialogSetup setup = saveDialogSetup(format, singleDay(), settingsPath());
        QTEST(setup.Title, "title");
        QTEST(setup.FilterIndex, "filterIndex");
        QTEST(setup.DefaultExt, "ext");
        QTEST(setup.Folder, "folder");
        QTEST(setup.FileName, "name");
        QTEST(setup.Filter, "filter");
    }

    // "Include Header in File" is offered only where it decides something;
    // the choice itself is kept across formats.
    void formatDialogHeaderChoiceFollowsTheFormat()
    {
        ReportFormatDialog dialog;
        dialog.setIncludeHeader(true);
        auto* header = dialog.findChild<QCheckBox*>("chkIncludeHeader");
        // padded, tabbed, CSV, CBSI, Selector, workbook (always with its header row)
        const bool offered[] = {true, true, true, false, false, false};
        for (int i = 0; i < 6; ++i) {
            dialog.setFormatIndex(i);
            QCOMPARE(header->isEnabled(), offered[i]);
        }
        // The loop ended on a format where the box is disabled. Back on CSV it must be enabled and
        // still ticked, so disabling must not clear the choice.
        dialog.setFormatIndex(2);
        QVERIFY(header->isEnabled() && dialog.includeHeader());
    }

    void formatDialogControlsAndDailyRule()
    {
        ReportFormatDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Saved Report Format"));
        QCOMPARE(dialog.findChild<QGroupBox*>("rgFileFormat")->title(), QString(" Report File Format "));
        QCOMPARE(dialog.formatIndex(), 0);
        QCOMPARE(dialog.formatCount(), 6);
        // Each control carries its help topic in a dynamic property, looked up here by object
        // name; renaming a control breaks this check as well as the answers given by
        // answerFormatDialog.
        const std::pair<const char*, int> topics[] = {{"rgFileFormat", 16040}, {"chkIncludeHeader", 16041},
                                                      {"chkDailyFiles", 16067}, {"chkSuppressDate", 16068},
                                                      {"btnOK", 15037},         {"btnCancel", 15036}};
        for (const auto& [name, topic] : topics)
            QCOMPARE(dialog.findChild<QWidget*>(name)->property("helpTopic").toInt(), topic);

        // Chosen before the switch to several days, to show that a format which stays on offer
        // also stays selected. The index is still 5 although just four buttons remain: 0, 1, 2 and
        // 5.
        dialog.setFormatIndex(5);
        dialog.setMultiDay(true);
        // The text formats of a range and the workbook, which stays selected.
        QCOMPARE(dialog.formatCount(), 4);
        QCOMPARE(dialog.formatIndex(), 5);
        // The button must be gone, not merely hidden, since findChild would still find a hidden
        // one.
        QVERIFY(!dialog.findChild<QRadioButton*>("rbFormat3"));
        QCOMPARE(dialog.findChild<QRadioButton*>("rbFormat5")->text(), QString("Excel Workbook (*.xlsx)"));
        auto* suppress = dialog.findChild<QCheckBox*>("chkSuppressDate");
        QVERIFY(!suppress->isEnabled());
        dialog.setDailyFiles(true);
        dialog.setSuppressDate(true);
        QVERIFY(suppress->isEnabled());
        // Turning daily files off clears the date choice as well as disabling it, so a stale tick
        // cannot reach the writer.
        dialog.findChild<QCheckBox*>("chkDailyFiles")->click();
        QVERIFY(!dialog.suppressDate());
        QVERIFY(!suppress->isEnabled());
    }

    void singleDaySaveRemembersFormatAndFolder()
    {
        writeSettings("[MDIMainUI]\nRptType=4\nRptIncHdr=False\n");
        DialogSeen seen;
        // Accepts the dialog unchanged, so the format and header seen below come from the
        // settings. Both answers must be queued before the command starts, as it returns only
        // after the last dialog.
        answerFormatDialog({}, &seen);
        FileDialogs::setNextFileName("D:\\Sel\\240315.INP");
        QVERIFY(actionSaveLogOrAudit(nullptr, ReportKind::SingleDay, singleDay(), recorder(), settingsPath()));

        QCOMPARE(seen.format, 4);
        QCOMPARE(seen.count, 6);
        QVERIFY(!seen.dailyVisible);
        QVERIFY(!seen.header);
        QCOMPARE(m_calls, QStringList{"D:\\Sel\\240315.INP code=7 hdr=false daily=false sup=false day=0"});
        // The folder is remembered under the key of the format used, here the Selector one, and
        // the default folder must stay unwritten.
        QCOMPARE(read("ExportDirs", "SelectorRecon"), QString("D:\\Sel"));
        QCOMPARE(read("ExportDirs", "Default"), QString("<none>"));
        QCOMPARE(read("MDIMainUI", "RptType"), QString("4"));
        // The daily box is not shown for a single day, so its setting is not written either.
        QCOMPARE(read("MDIMainUI", "RptDailyFiles"), QString("<none>"));
    }

    void dailyFilesAreWrittenOnePerDay()
    {
        writeSettings("[MDIMainUI]\nRptType=2\n");
        const QString out = m_home->path() + "/Out";
        DialogSeen seen;
        // Keeps the remembered format and turns on daily files and the suppressed date.
        answerFormatDialog({true, {}, true, true}, &seen);
        // With daily files the user picks a folder, not a file, so the queued answer is a folder
        // and the command makes the names itself.
        FileDialogs::setNextFileName(out);
        QVERIFY(actionSaveLogOrAudit(nullptr, ReportKind::MultiDay, multiDay(), recorder(), settingsPath()));

        QCOMPARE(seen.format, 2);
        QCOMPARE(seen.count, 4);
        QVERIFY(seen.dailyVisible);
        // The settings hold no header choice here, so this checks that it is on by default.
        QVERIFY(seen.header);
        // One call for each day in date order. The name is month, day, year and station: 030124
        // and 12 give 03012412.CSV. Each call also carries its own day, where a save into one file
        // has 0.
        QCOMPARE(m_calls, (QStringList{
                              out + "/03012412.CSV code=4 hdr=true daily=true sup=true day=" + day(2024, 3, 1),
                              out + "/03022412.CSV code=4 hdr=true daily=true sup=true day=" + day(2024, 3, 2),
                              out + "/03032412.CSV code=4 hdr=true daily=true sup=true day=" + day(2024, 3, 3),
                          }));
        QCOMPARE(read("ExportDirs", "Default"), out);
        QCOMPARE(read("MDIMainUI", "RptType"), QString("2"));
        QCOMPARE(read("MDIMainUI", "RptIncHdr"), QString("True"));
        QCOMPARE(read("MDIMainUI", "RptDailyFiles"), QString("True"));
        QCOMPARE(read("MDIMainUI", "RptSuppressDate"), QString("True"));
    }

    void multiDayWithoutDailyFilesKeepsTheDailyChoices()
    {
        // Written as "yes" and "1" on purpose: both must read as true, yet neither is the "True"
        // the command writes, so any rewrite of these keys would show in the checks below.
        writeSettings("[MDIMainUI]\nRptType=1\nRptDailyFiles=yes\nRptSuppressDate=1\n");
        DialogSeen seen;
        // Picks format 0 and turns daily files off, which in the dialog also clears the date
        // choice; hence sup=false in the call although the setting was on.
        answerFormatDialog({true, 0, false, {}}, &seen);
        FileDialogs::setNextFileName("/reports/march.RPT");
        QVERIFY(actionSaveLogOrAudit(nullptr, ReportKind::MultiDay, multiDay(), recorder(), settingsPath()));

        QCOMPARE(seen.format, 1);
        QVERIFY(seen.daily);
        QVERIFY(seen.suppress);
        QCOMPARE(m_calls, QStringList{"/reports/march.RPT code=3 hdr=true daily=false sup=false day=0"});
        // With daily files off the two daily settings keep their old text, while the format and
        // the folder are updated.
        QCOMPARE(read("MDIMainUI", "RptDailyFiles"), QString("yes"));
        QCOMPARE(read("MDIMainUI", "RptSuppressDate"), QString("1"));
        QCOMPARE(read("MDIMainUI", "RptType"), QString("0"));
        QCOMPARE(read("ExportDirs", "Default"), QString("/reports"));
    }

    void rememberedReconcileFormatOnMultiDayPreselectsTheFirst_data()
    {
        QTest::addColumn<int>("remembered");
        // Formats 3 and 4 are not offered for several days, so remembering either must fall back
        // to format 0 and not leave the dialog without a selection.
        QTest::newRow("cbsi") << 3;
        QTest::newRow("selector") << 4;
    }

    void rememberedReconcileFormatOnMultiDayPreselectsTheFirst()
    {
        QFETCH(int, remembered);
        writeSettings(QByteArray("[MDIMainUI]\nRptType=") + QByteArray::number(remembered) + "\n");
        DialogSeen seen;
        answerFormatDialog({}, &seen);
        FileDialogs::setNextFileName("/r/x.RPT");
        QVERIFY(actionSaveLogOrAudit(nullptr, ReportKind::MultiDay, multiDay(), recorder(), settingsPath()));
        QCOMPARE(seen.format, 0);
        QCOMPARE(m_calls, QStringList{"/r/x.RPT code=3 hdr=true daily=false sup=false day=0"});
    }

    void cancellingAnyDialogWritesNothing_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("formatOk");
        QTest::addColumn<bool>("daily");
        // Each row cancels at a different step. The first stops at the format dialog; the others
        // accept it and cancel the dialog that follows, which is the folder browser when daily
        // files are on.
        QTest::newRow("format dialog") << false << false << false;
        QTest::newRow("save dialog") << false << true << false;
        QTest::newRow("multi-day save dialog") << true << true << false;
        QTest::newRow("folder browser") << true << true << true;
    }

    void cancellingAnyDialogWritesNothing()
    {
        QFETCH(bool, multi);
        QFETCH(bool, formatOk);
        QFETCH(bool, daily);
        // These values differ from what the test chooses: format 2 is picked over a remembered 1.
        // A setting saved too early would therefore change the file.
        const QByteArray before = "[MDIMainUI]\nRptType=1\nRptIncHdr=True\n[ExportDirs]\nDefault=/old\n";
        writeSettings(before);
        DialogAnswer answer;
        answer.ok = formatOk;
        answer.format = 2;
        // The daily choice is answered just for several days, since a single-day dialog hides that
        // box.
        if (multi)
            answer.daily = daily;
        answerFormatDialog(answer, nullptr);
        // Makes the file or folder dialog come back as cancelled. In the first row the command
        // does not get that far.
        FileDialogs::setNextFileName({});
        QVERIFY(!actionSaveLogOrAudit(nullptr, multi ? ReportKind::MultiDay : ReportKind::SingleDay,
                                    multi ? multiDay() : singleDay(), recorder(), settingsPath()));
        QVERIFY(m_calls.isEmpty());
        // Compares the whole file byte for byte, so even a rewrite with equal values but another
        // layout would fail.
        QCOMPARE(settingsText(), before);
    }

    void mainWindowSaveRunsOnTheActiveSaveableReport()
    {
        auto main = std::make_unique<MainWindow>(std::make_unique<AuditEngine>(), QStringList{"tallyvox"});
        // Registered before the window is shown; doSaveCommand below relies on it to reach the
        // save code.
        registerSaveCommand(*main);
        main->show();
        // Startup finishes in the event loop, so the test waits for it before adding a report
        // window.
        QVERIFY(QTest::qWaitFor([&] { return main->startupComplete(); }));
        auto* report = new SaveableProbe(singleDay(), m_calls);
        report->setObjectName("frmAuditRV1");
        main->addReportWindow(report);
        // The save acts on the active report window, so the test first makes sure that it is the
        // probe.
        QVERIFY(main->activeReportWindow() == report);

        answerFormatDialog({}, nullptr);
        FileDialogs::setNextFileName("/rep/031524S7.RPT");
        // Returns after both dialogs are done, so the call can be checked at once. It reaches the
        // list through the probe's writeReportFile and not through the recorder.
        main->doSaveCommand();
        // No settings file was written in this test, so this also shows the defaults: format 0,
        // which is code 3, with the header on.
        QCOMPARE(m_calls, QStringList{"/rep/031524S7.RPT code=3 hdr=true daily=false sup=false day=0"});
        QCOMPARE(read("ExportDirs", "Default"), QString("/rep"));
    }
};

QTEST_MAIN(SaveCommandTest)
#include "SaveCommandTest.moc"
