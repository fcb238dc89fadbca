// The "Data Views" commands of the report windows: a layout made, edited,
// copied and deleted through the view editor, the cart filter list while a
// view filters by an expression, and the views coming back after a restart
// from the view store, also through a template that names one.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/report/AdtRV.h"
#include "app/shell/MDIMain.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportPrint.h"
#include "app/widgets/ViewDesigner.h"
#include "DataViewsScript.h"
#include "ReportFixture.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/CCCAudit.h"
#include "core/engine/Templates.h"
#include "core/report/ReportColumns.h"
#include "core/report/ViewStore.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

using namespace tvx;
using namespace tvx::app;
using namespace dataviews_script;

namespace {

const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000B1}";
const char* const kStationName = "KDVW Views";

} // namespace

class DataViewsTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TfrmMDIMain> m_main;
    TDateTime m_day = 0;

    void makeProgramFolder()
    {
        const std::string home = m_home->path().toStdString();
        SetProgramFolder(home);
        TGeneralDataSet stations;
        stations.Add(report_fixture::StationRow(kGUID, kStationName, "KDVW-FM", "3", home + "/audit",
                                                "Central Standard Time"));
        QVERIFY(pSaveStationsInfo(stations, SettingsPath(), kStationsSection));

        std::filesystem::create_directories(home + "/audit");
        m_day = EncodeDate(2024, 5, 2);
        std::string message;
        QVERIFY2(report_fixture::WriteGeneratedDay(home + "/audit/050224S3.ADT", 2024, 5, 2, 300, 7, 300, message),
                 message.c_str());
    }

    void startProgram()
    {
        m_main = report_fixture::StartProgram([](TfrmMDIMain& main) { pRegisterAuditReportWindow(main); });
        QVERIFY(m_main != nullptr);
    }

    TfrmAuditRV* openDay()
    {
        TfrmAuditRV::SetNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        m_main->NewAuditReport();
        const auto windows = m_main->findChildren<TfrmAuditRV*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    static QAction* item(TfrmAuditRV& window, const char* name)
    {
        QAction* action = Child<QAction>(&window, name);
        Child<QMenu>(&window, "mnuDataViews")->aboutToShow();
        return action;
    }

    static QStringList viewTitles(TfrmAuditRV& window)
    {
        QStringList titles;
        auto* combo = Child<QComboBox>(&window, "OvcViewCB");
        for (int i = 0; i < combo->count(); ++i)
            titles << combo->itemText(i);
        return titles;
    }

    // Every shown row fails the "ok" status, and some rows are hidden.
    static void checkOnlyProblems(TfrmAuditRV& window)
    {
        const std::size_t shown = window.Model().pCountDisplayed();
        QVERIFY(shown > 0);
        QVERIFY(shown < window.Model().RecordCount());
        for (std::size_t i = 0; i < shown; ++i)
            QVERIFY(window.Model().DisplayText(i, rfStatus) != "ok");
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        makeProgramFolder();
        TMessageService::clearAnswers();
        startProgram();
    }

    void cleanup()
    {
        m_main.reset();
        TMessageService::clearAnswers();
        m_home.reset();
    }

    void layoutsMadeEditedCopiedDeletedAndKept()
    {
        TfrmAuditRV* window = openDay();
        QVERIFY(window != nullptr);
        auto* masks = Child<QComboBox>(window, "OvcCBMasks");
        QVERIFY(masks->isEnabled());
        QVERIFY(!item(*window, "mnuEditLayout")->isEnabled());

        // Create: the name asked for, then the editor; the view becomes active.
        AnswerInput(QStringLiteral("Problems"));
        QString seen;
        AnswerDesigner({}, QStringLiteral("Status <> 'ok'"), true, &seen);
        item(*window, "mnuCreateLayout")->trigger();
        QCOMPARE(seen, QStringLiteral("Problems"));
        QCOMPARE(QString::fromStdString(window->Model().ActiveView().Title), QStringLiteral("Problems"));
        QVERIFY(viewTitles(*window).contains(QStringLiteral("Problems")));
        QCOMPARE(Child<QComboBox>(window, "OvcViewCB")->currentText(), QStringLiteral("Problems"));
        checkOnlyProblems(*window);
        QVERIFY(!masks->isEnabled());  // the view filters by its own expression
        const std::string name = window->Model().ActiveView().Name;

        // Edit: enabled now, with the title in brackets.
        QAction* edit = item(*window, "mnuEditLayout");
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("Edit Current Layout (Problems)"));
        AnswerDesigner(QStringLiteral("Problem rows"), {}, true);
        edit->trigger();
        QCOMPARE(QString::fromStdString(window->Model().ActiveView().Title), QStringLiteral("Problem rows"));
        QCOMPARE(window->Model().ActiveView().Name, name);
        QVERIFY(!viewTitles(*window).contains(QStringLiteral("Problems")));

        // Duplicate: "Copy of " + title, a view of its own.
        AnswerDesigner({}, {}, true, &seen);
        item(*window, "mnuDuplicateLayout")->trigger();
        QCOMPARE(seen, QStringLiteral("Copy of Problem rows"));
        QVERIFY(window->Model().ActiveView().Name != name);
        QVERIFY(viewTitles(*window).contains(QStringLiteral("Copy of Problem rows")));

        // Delete the copy: the question, then the default view.
        TMessageService::setNextAnswer(mbYes);
        item(*window, "mnuDeleteLayout")->trigger();
        QCOMPARE(window->Model().ActiveView().Name, std::string("rvDefault"));
        QVERIFY(!viewTitles(*window).contains(QStringLiteral("Copy of Problem rows")));
        QVERIFY(masks->isEnabled());

        // Cancelling the editor of a new layout leaves no view behind.
        const int count = viewTitles(*window).size();
        AnswerInput(QStringLiteral("Never"));
        AnswerDesigner({}, {}, false);
        item(*window, "mnuCreateLayout")->trigger();
        QCOMPARE(viewTitles(*window).size(), count);

        // A template naming the view; then a restart: both come back.
        TvxCCCAudit audit;
        std::optional<TTemplateArray> templates = TTemplateArray{MakeTemplateRecord(
            "Problem template", AllTxnTypes(), AllStatusTypes(), AllChannels(), name, "")};
        std::string message;
        QVERIFY2(audit.SaveTmpltFile(templates, TemplateFilePath(m_home->path().toStdString()), message),
                 message.c_str());
        QVERIFY(window->parentWidget()->close());
        QVERIFY(QFile::exists(m_home->filePath(QString::fromLatin1(kViewStoreFile))));

        m_main.reset();
        startProgram();
        window = openDay();
        QVERIFY(window != nullptr);
        QVERIFY(viewTitles(*window).contains(QStringLiteral("Problem rows")));
        QVERIFY(!viewTitles(*window).contains(QStringLiteral("Copy of Problem rows")));
        QCOMPARE(window->Model().ActiveView().Name, std::string("rvDefault"));
        window->ChooseTemplate(QStringLiteral("Problem template"));
        QCOMPARE(window->Model().ActiveView().Name, name);
        QCOMPARE(Child<QComboBox>(window, "OvcViewCB")->currentText(), QStringLiteral("Problem rows"));
        checkOnlyProblems(*window);
    }

    // Printing a user-defined view asks for the report's title, which then
    // heads the pages.
    void printingAUserViewAsksForItsTitle()
    {
        TfrmAuditRV* window = openDay();
        QVERIFY(window != nullptr);
        AnswerInput(QStringLiteral("Printed layout"));
        AnswerDesigner({}, {}, true);
        item(*window, "mnuCreateLayout")->trigger();

        const QString pdf = m_home->filePath(QStringLiteral("layout.pdf"));
        QString caption;
        WhenModal<QInputDialog>([&caption, pdf](QInputDialog* box) {
            caption = box->windowTitle();
            box->setTextValue(QStringLiteral("Overnight problems"));
            box->accept();
            WhenModal<TReportPrintDialog>([pdf](TReportPrintDialog* dialog) {
                auto* printer = Child<QComboBox>(dialog, "cbPrinter");
                printer->setCurrentIndex(printer->count() - 1);
                Child<QLineEdit>(dialog, "edFileName")->setText(pdf);
                Child<QPushButton>(dialog, "btnPrint")->click();
            });
        });
        QVERIFY(window->PrintReport());
        QCOMPARE(caption, QStringLiteral("Report Title"));
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Overnight problems")), qPrintable(text.left(400)));
    }

    void deleteAsksAndNoKeepsTheView()
    {
        TfrmAuditRV* window = openDay();
        QVERIFY(window != nullptr);
        AnswerInput(QStringLiteral("Keep me"));
        AnswerDesigner({}, {}, true);
        item(*window, "mnuCreateLayout")->trigger();
        QStringList boxes;
        TMessageService::setObserver([&boxes](const QString& text, TMsgDlgType, TMsgDlgButtons) { boxes << text; });
        TMessageService::setNextAnswer(mbNo);
        item(*window, "mnuDeleteLayout")->trigger();
        TMessageService::setObserver({});
        QCOMPARE(boxes, QStringList{QStringLiteral("Delete current view. Are you sure?")});
        QCOMPARE(QString::fromStdString(window->Model().ActiveView().Title), QStringLiteral("Keep me"));
    }
    // The titles of the user-defined views in the store on disk, which a
    // standard XML parser must read too. Nothing here closes the window: what
    // is on disk is what a crash at this moment would leave.
    QStringList storedTitles()
    {
        const QString file = m_home->filePath(QString::fromLatin1(kViewStoreFile));
        QXmlStreamReader xml(report_fixture::ReadAll(file));
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return {QStringLiteral("XML error: ") + xml.errorString()};
        TViewStore store;
        std::string message;
        if (!LoadViewStore(file.toStdString(), tvx::TReportKind::SingleDay, store, message))
            return {QString::fromStdString(message)};
        QStringList titles;
        for (const TReportViewDef& view : store.Views)
            titles << QString::fromStdString(view.Title);
        return titles;
    }

    void everyChangeIsInTheStoreAtOnce()
    {
        TfrmAuditRV* window = openDay();
        QVERIFY(window != nullptr);
        AnswerInput(QStringLiteral("Survivor"));
        AnswerDesigner({}, {}, true);
        item(*window, "mnuCreateLayout")->trigger();
        QCOMPARE(storedTitles(), QStringList{QStringLiteral("Survivor")});

        AnswerDesigner(QStringLiteral("Survivor, renamed"), {}, true);
        item(*window, "mnuEditLayout")->trigger();
        QCOMPARE(storedTitles(), QStringList{QStringLiteral("Survivor, renamed")});

        AnswerDesigner({}, {}, true);
        item(*window, "mnuDuplicateLayout")->trigger();
        QCOMPARE(storedTitles().size(), 2);

        TMessageService::setNextAnswer(mbYes);
        item(*window, "mnuDeleteLayout")->trigger();
        QCOMPARE(storedTitles(), QStringList{QStringLiteral("Survivor, renamed")});
    }
};

QTEST_MAIN(DataViewsTest)
#include "DataViewsTest.moc"
