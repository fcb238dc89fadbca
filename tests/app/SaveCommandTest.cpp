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

#include "app/shell/AdtFileType.h"
#include "app/shell/MDIMain.h"
#include "app/shell/SaveCommand.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/CCCAudit.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// What the format dialog showed when it came up.
struct TDialogSeen {
    int format = -1;
    int count = 0;
    bool dailyVisible = false;
    bool daily = false;
    bool suppress = false;
    bool header = false;
};

// How the test answers the format dialog.
struct TDialogAnswer {
    bool ok = true;
    std::optional<int> format;
    std::optional<bool> daily;
    std::optional<bool> suppress;
};

// Answers the next format dialog once it is shown modally.
void AnswerFormatDialog(const TDialogAnswer& answer, TDialogSeen* seen)
{
    QTimer::singleShot(0, [answer, seen] {
        auto* dialog = qobject_cast<TfrmAdtFileType*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (seen)
            *seen = {dialog->FormatIndex(), dialog->FormatCount(), !dialog->findChild<QCheckBox*>("chkDailyFiles")->isHidden(),
                     dialog->DailyFiles(), dialog->SuppressDate(), dialog->IncludeHeader()};
        if (answer.format)
            dialog->findChild<QRadioButton*>(QString("rbFormat%1").arg(*answer.format))->click();
        if (answer.daily && *answer.daily != dialog->DailyFiles())
            dialog->findChild<QCheckBox*>("chkDailyFiles")->click();
        if (answer.suppress && *answer.suppress != dialog->SuppressDate())
            dialog->findChild<QCheckBox*>("chkSuppressDate")->click();
        dialog->findChild<QPushButton*>(answer.ok ? "btnOK" : "btnCancel")->click();
    });
}

QString Flag(bool on)
{
    return on ? "true" : "false";
}

QString Describe(const TReportSaveCall& call)
{
    return QString("%1 code=%2 hdr=%3 daily=%4 sup=%5 day=%6")
        .arg(call.FileName)
        .arg(call.Code)
        .arg(Flag(call.IncludeHeader))
        .arg(Flag(call.Daily))
        .arg(Flag(call.SuppressDate))
        .arg(call.Day);
}

QString Day(int year, int month, int day)
{
    return QString::number(EncodeDate(year, month, day));
}

// A report window that can be saved: it keeps the calls it gets.
class TSaveableProbe final : public QWidget, public TMDIReportWindow, public TSaveableReport {
public:
    TSaveableProbe(TReportFileInfo info, QStringList& calls) : m_info(std::move(info)), m_calls(calls) {}
    TReportKind ReportKind() const override { return TReportKind::SingleDay; }
    void SetCaptionPrefix(const QString&) override {}
    void StartReport() override {}
    void OpenOrGenerate() override {}
    bool PrintReport() override { return true; }
    bool HasRowsToShow() const override { return true; }
    TReportFileInfo ReportFileInfo() const override { return m_info; }
    void WriteReportFile(const TReportSaveCall& call) override { m_calls << Describe(call); }

private:
    TReportFileInfo m_info;
    QStringList& m_calls;
};

} // namespace

class SaveCommandTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QStringList m_calls;

    TReportWriter recorder()
    {
        return [this](const TReportSaveCall& call) { m_calls << Describe(call); };
    }

    static TReportFileInfo singleDay() { return {EncodeDate(2024, 3, 15), 0, fStationFileCode("7")}; }
    static TReportFileInfo multiDay() { return {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3), fStationFileCode("12")}; }

    static void writeSettings(const QByteArray& text)
    {
        QFile file(QString::fromStdString(SettingsPath()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QByteArray settingsText()
    {
        QFile file(QString::fromStdString(SettingsPath()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString read(const char* section, const char* key)
    {
        return QString::fromStdString(TvxIniFile(SettingsPath()).ReadString(section, key, "<none>"));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        SetProgramFolder(m_home->path().toStdString());
        m_calls.clear();
        TFileDialogs::clearFileNames();
        TMessageService::clearAnswers();
    }

    void cleanup()
    {
        TFileDialogs::clearFileNames();
        SetProgramFolder({});
    }

    void saveDialogIsPreparedForTheFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("padded") << 0 << "Save Audit Report" << 1 << "RPT" << "/rep" << "031524S7.RPT";
        QTest::newRow("tabbed") << 1 << "Save Audit Report" << 1 << "RPT" << "/rep" << "031524S7.RPT";
        QTest::newRow("csv") << 2 << "Save Audit Report" << 3 << "CSV" << "/rep" << "031524S7.CSV";
        QTest::newRow("cbsi") << 3 << "Save CBSI Reconcile Audit Report" << 1 << "RPT" << "/cbsi" << "031524S7.RPT";
        QTest::newRow("selector") << 4 << "Save Selector Reconcile Audit Report" << 2 << "INP" << "/sel" << "240315.INP";
    }

    void saveDialogIsPreparedForTheFormat()
    {
        QFETCH(int, format);
        writeSettings("[ExportDirs]\nDefault=/rep\nCBSIRecon=/cbsi\nSelectorRecon=/sel\n");
        const TSaveDialogSetup setup = fSaveDialogSetup(format, singleDay(), SettingsPath());
        QTEST(setup.Title, "title");
        QTEST(setup.FilterIndex, "filterIndex");
        QTEST(setup.DefaultExt, "ext");
        QTEST(setup.Folder, "folder");
        QTEST(setup.FileName, "name");
        QCOMPARE(setup.Filter, QString("Audit Reports (*.RPT)|*.RPT|Selector Reconcile (*.INP)|*.INP|"
                                       "CSV Format (*.CSV)|*.CSV|All Files (*.*)|*.*"));
    }

    void formatDialogControlsAndDailyRule()
    {
        TfrmAdtFileType dialog;
        QCOMPARE(dialog.windowTitle(), QString("Saved Report Format"));
        QCOMPARE(dialog.findChild<QGroupBox*>("rgFileFormat")->title(), QString(" Report File Format "));
        QCOMPARE(dialog.FormatIndex(), 0);
        QCOMPARE(dialog.FormatCount(), 5);
        const std::pair<const char*, int> topics[] = {{"rgFileFormat", 16040}, {"chkIncludeHeader", 16041},
                                                      {"chkDailyFiles", 16067}, {"chkSuppressDate", 16068},
                                                      {"btnOK", 15037},         {"btnCancel", 15036}};
        for (const auto& [name, topic] : topics)
            QCOMPARE(dialog.findChild<QWidget*>(name)->property("helpTopic").toInt(), topic);

        dialog.SetMultiDay(true);
        QCOMPARE(dialog.FormatCount(), 3);
        auto* suppress = dialog.findChild<QCheckBox*>("chkSuppressDate");
        QVERIFY(!suppress->isEnabled());
        dialog.SetDailyFiles(true);
        dialog.SetSuppressDate(true);
        QVERIFY(suppress->isEnabled());
        dialog.findChild<QCheckBox*>("chkDailyFiles")->click();
        QVERIFY(!dialog.SuppressDate());
        QVERIFY(!suppress->isEnabled());
    }

    void singleDaySaveRemembersFormatAndFolder()
    {
        writeSettings("[MDIMainUI]\nRptType=4\nRptIncHdr=False\n");
        TDialogSeen seen;
        AnswerFormatDialog({}, &seen);
        TFileDialogs::setNextFileName("D:\\Sel\\240315.INP");
        QVERIFY(ActionSaveLogOrAdt(nullptr, TReportKind::SingleDay, singleDay(), recorder(), SettingsPath()));

        QCOMPARE(seen.format, 4);
        QCOMPARE(seen.count, 5);
        QVERIFY(!seen.dailyVisible);
        QVERIFY(!seen.header);
        QCOMPARE(m_calls, QStringList{"D:\\Sel\\240315.INP code=7 hdr=false daily=false sup=false day=0"});
        QCOMPARE(read("ExportDirs", "SelectorRecon"), QString("D:\\Sel"));
        QCOMPARE(read("ExportDirs", "Default"), QString("<none>"));
        QCOMPARE(read("MDIMainUI", "RptType"), QString("4"));
        QCOMPARE(read("MDIMainUI", "RptDailyFiles"), QString("<none>"));
    }

    void dailyFilesAreWrittenOnePerDay()
    {
        writeSettings("[MDIMainUI]\nRptType=2\n");
        const QString out = m_home->path() + "/Out";
        TDialogSeen seen;
        AnswerFormatDialog({true, {}, true, true}, &seen);
        TFileDialogs::setNextFileName(out);
        QVERIFY(ActionSaveLogOrAdt(nullptr, TReportKind::MultiDay, multiDay(), recorder(), SettingsPath()));

        QCOMPARE(seen.format, 2);
        QCOMPARE(seen.count, 3);
        QVERIFY(seen.dailyVisible);
        QVERIFY(seen.header);
        QCOMPARE(m_calls, (QStringList{
                              out + "/03012412.CSV code=4 hdr=true daily=true sup=true day=" + Day(2024, 3, 1),
                              out + "/03022412.CSV code=4 hdr=true daily=true sup=true day=" + Day(2024, 3, 2),
                              out + "/03032412.CSV code=4 hdr=true daily=true sup=true day=" + Day(2024, 3, 3),
                          }));
        QCOMPARE(read("ExportDirs", "Default"), out);
        QCOMPARE(read("MDIMainUI", "RptType"), QString("2"));
        QCOMPARE(read("MDIMainUI", "RptIncHdr"), QString("True"));
        QCOMPARE(read("MDIMainUI", "RptDailyFiles"), QString("True"));
        QCOMPARE(read("MDIMainUI", "RptSuppressDate"), QString("True"));
    }

    void multiDayWithoutDailyFilesKeepsTheDailyChoices()
    {
        writeSettings("[MDIMainUI]\nRptType=1\nRptDailyFiles=yes\nRptSuppressDate=1\n");
        TDialogSeen seen;
        AnswerFormatDialog({true, 0, false, {}}, &seen);
        TFileDialogs::setNextFileName("/reports/march.RPT");
        QVERIFY(ActionSaveLogOrAdt(nullptr, TReportKind::MultiDay, multiDay(), recorder(), SettingsPath()));

        QCOMPARE(seen.format, 1);
        QVERIFY(seen.daily);
        QVERIFY(seen.suppress);
        QCOMPARE(m_calls, QStringList{"/reports/march.RPT code=3 hdr=true daily=false sup=false day=0"});
        QCOMPARE(read("MDIMainUI", "RptDailyFiles"), QString("yes"));
        QCOMPARE(read("MDIMainUI", "RptSuppressDate"), QString("1"));
        QCOMPARE(read("MDIMainUI", "RptType"), QString("0"));
        QCOMPARE(read("ExportDirs", "Default"), QString("/reports"));
    }

    void rememberedReconcileFormatOnMultiDayPreselectsTheFirst_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::newRow("cbsi") << 3;
        QTest::newRow("selector") << 4;
    }

    void rememberedReconcileFormatOnMultiDayPreselectsTheFirst()
    {
        QFETCH(int, remembered);
        writeSettings(QByteArray("[MDIMainUI]\nRptType=") + QByteArray::number(remembered) + "\n");
        TDialogSeen seen;
        AnswerFormatDialog({}, &seen);
        TFileDialogs::setNextFileName("/r/x.RPT");
        QVERIFY(ActionSaveLogOrAdt(nullptr, TReportKind::MultiDay, multiDay(), recorder(), SettingsPath()));
        QCOMPARE(seen.format, 0);
        QCOMPARE(m_calls, QStringList{"/r/x.RPT code=3 hdr=true daily=false sup=false day=0"});
    }

    void cancellingAnyDialogWritesNothing_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("formatOk");
        QTest::addColumn<bool>("daily");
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
        const QByteArray before = "[MDIMainUI]\nRptType=1\nRptIncHdr=True\n[ExportDirs]\nDefault=/old\n";
        writeSettings(before);
        TDialogAnswer answer;
        answer.ok = formatOk;
        answer.format = 2;
        if (multi)
            answer.daily = daily;
        AnswerFormatDialog(answer, nullptr);
        TFileDialogs::setNextFileName({});
        QVERIFY(!ActionSaveLogOrAdt(nullptr, multi ? TReportKind::MultiDay : TReportKind::SingleDay,
                                    multi ? multiDay() : singleDay(), recorder(), SettingsPath()));
        QVERIFY(m_calls.isEmpty());
        QCOMPARE(settingsText(), before);
    }

    void mainWindowSaveRunsOnTheActiveSaveableReport()
    {
        auto main = std::make_unique<TfrmMDIMain>(std::make_unique<TvxCCCAudit>(), QStringList{"tallyvox"});
        pRegisterSaveCommand(*main);
        main->show();
        QVERIFY(QTest::qWaitFor([&] { return main->StartupComplete(); }));
        auto* report = new TSaveableProbe(singleDay(), m_calls);
        report->setObjectName("frmAuditRV1");
        main->AddReportWindow(report);
        QVERIFY(main->ActiveReportWindow() == report);

        AnswerFormatDialog({}, nullptr);
        TFileDialogs::setNextFileName("/rep/031524S7.RPT");
        main->DoSaveCommand();
        QCOMPARE(m_calls, QStringList{"/rep/031524S7.RPT code=3 hdr=true daily=false sup=false day=0"});
        QCOMPARE(read("ExportDirs", "Default"), QString("/rep"));
    }
};

QTEST_MAIN(SaveCommandTest)
#include "SaveCommandTest.moc"
