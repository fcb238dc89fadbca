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

#include "app/report/AuditReportWindow.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportPrint.h"
#include "app/widgets/ViewDesigner.h"
#include "DataViewsScript.h"
#include "ReportFixture.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/Templates.h"
#include "core/report/ReportColumns.h"
#include "core/report/ViewStore.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

using namespace tvx;
using namespace tvx::app;
using namespace dataviews_script;

namespace {

// Runs the main program against a temporary folder with one station and one generated audit day,
// then works the layout commands of the report window as a user would. The commands open modal
// dialogs and block, so each test first arms the scripted answers, then triggers the action and
// looks at the active view, the view list and the store file. The folder must be filled before the
// program starts, and it must outlive the main window. A restart is played by destroying the main
// window and building a new one over the same folder.
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-0000000000B1}";
const char* const kStationName = "KDVW Views";

} // namespace

class DataViewsTest final : public QObject {
    Q_OBJECT

private:
    // Declared before m_main, so it is destroyed after it and the folder is still there while the
    // program shuts down.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<MainWindow> m_main;
    // The day of the generated audit file, set by makeProgramFolder and used by openDay to pick
    // it.
    DateTime m_day = 0;

    // Sets up the files the program starts from. The program folder has to be set before
    // settingsPath() is asked for, since the stations are saved under that path.
    void makeProgramFolder()
    {
        const std::string home = m_home->path().toStdString();
        setProgramFolder(home);
        GeneralDataSet stations;
        stations.add(report_fixture::stationRow(kGUID, kStationName, "KDVW-FM", "3", home + "/audit",
                                                "Central Standard Time"));
        QVERIFY(saveStationsInfo(stations, settingsPath(), kStationsSection));

        std::filesystem::create_directories(home + "/audit");
        // The same day as in the file name 050224S3.ADT and in the arguments below: May 2, 2024.
        // Change them together, or openDay asks for a day that has no file.
        m_day = encodeDate(2024, 5, 2);
        std::string message;
        QVERIFY2(report_fixture::writeGeneratedDay(home + "/audit/050224S3.ADT", 2024, 5, 2, 300, 7, 300, message),
                 message.c_str());
    }

    void startProgram()
    {
        m_main = report_fixture::startProgram([](MainWindow& main) { registerAuditReportWindow(main); });
        QVERIFY(m_main != nullptr);
    }

    // Stores the station and day that would otherwise be chosen by hand, opens a report and
    // returns the last report window found under the main window. Returns null when there is none,
    // so callers check the result before using it.
    AuditReportWindow* openDay()
    {
        AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        m_main->newAuditReport();
        const auto windows = m_main->findChildren<AuditReportWindow*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // Finds a menu action and raises the menu's aboutToShow signal, as opening the menu would, so
    // that whatever the window updates at that point is current when the test reads the action's
    // text or enabled state.
    static QAction* item(AuditReportWindow& window, const char* name)
    {
        QAction* action = child<QAction>(&window, name);
        child<QMenu>(&window, "mnuDataViews")->aboutToShow();
        return action;
    }

    // Reads the titles from the view combo box, that is, what the user is offered and not what the
    // store holds; storedTitles covers the store.
    static QStringList viewTitles(AuditReportWindow& window)
    {
        QStringList titles;
        auto* combo = child<QComboBox>(&window, "OvcViewCB");
        for (int i = 0; i < combo->count(); ++i)
            titles << combo->itemText(i);
        return titles;
    }

    // Every shown row fails the "ok" status, and some rows are hidden.
    static void checkOnlyProblems(AuditReportWindow& window)
    {
        // With no rows shown the loop below would pass without checking anything, and with every
        // record shown nothing would have been filtered. Both ends are therefore ruled out first.
        const std::size_t shown = window.model().countDisplayed();
        QVERIFY(shown > 0);
        QVERIFY(shown < window.model().recordCount());
        for (std::size_t i = 0; i < shown; ++i)
            QVERIFY(window.model().displayText(i, rfStatus) != "ok");
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // The folder and the stations file come before startProgram, so the program finds them
        // when it starts.
        makeProgramFolder();
        MessageService::clearAnswers();
        startProgram();
    }

    void cleanup()
    {
        // The main window goes first, while the folder its files lie in still exists.
        m_main.reset();
        MessageService::clearAnswers();
        m_home.reset();
    }

    void layoutsMadeEditedCopiedDeletedAndKept()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        auto* masks = child<QComboBox>(window, "OvcCBMasks");
        QVERIFY(masks->isEnabled());
        // The default view is active in a fresh window, and it cannot be edited.
        QVERIFY(!item(*window, "mnuEditLayout")->isEnabled());

        // Create: the name asked for, then the editor; the view becomes active.
        answerInput(QStringLiteral("Problems"));
        QString seen;
        // Both answers are armed before the trigger, which blocks until the dialogs are closed.
        // Each one waits for a modal dialog of its own type, so the name box and the editor cannot
        // take each other's answer.
        answerDesigner({}, QStringLiteral("Status <> 'ok'"), true, &seen);
        item(*window, "mnuCreateLayout")->trigger();
        // The title is read before the script changes anything, so this shows that the name typed
        // in the first box was passed on to the editor.
        QCOMPARE(seen, QStringLiteral("Problems"));
        QCOMPARE(QString::fromStdString(window->model().activeView().Title), QStringLiteral("Problems"));
        QVERIFY(viewTitles(*window).contains(QStringLiteral("Problems")));
        QCOMPARE(child<QComboBox>(window, "OvcViewCB")->currentText(), QStringLiteral("Problems"));
        checkOnlyProblems(*window);
        QVERIFY(!masks->isEnabled());  // the view filters by its own expression
        // The Name identifies the view and is apart from the Title the user sees. It is kept here
        // to follow the view through the rename, the copy and the restart.
        const std::string name = window->model().activeView().Name;

        // Edit: enabled now, with the title in brackets.
        QAction* edit = item(*window, "mnuEditLayout");
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("Edit Current Layout (Problems)"));
        // The empty expression leaves the filter as it is; only the title is replaced.
        answerDesigner(QStringLiteral("Problem rows"), {}, true);
        edit->trigger();
        QCOMPARE(QString::fromStdString(window->model().activeView().Title), QStringLiteral("Problem rows"));
        // A rename changes the title alone. The template saved further down refers to the view by
        // this name.
        QCOMPARE(window->model().activeView().Name, name);
        QVERIFY(!viewTitles(*window).contains(QStringLiteral("Problems")));

        // Duplicate: "Copy of " + title, a view of its own.
        answerDesigner({}, {}, true, &seen);
        item(*window, "mnuDuplicateLayout")->trigger();
        QCOMPARE(seen, QStringLiteral("Copy of Problem rows"));
        // The copy needs a name of its own, or it could not be told from the view it was made
        // from.
        QVERIFY(window->model().activeView().Name != name);
        QVERIFY(viewTitles(*window).contains(QStringLiteral("Copy of Problem rows")));

        // Delete the copy: the question, then the default view.
        MessageService::setNextAnswer(mbYes);
        item(*window, "mnuDeleteLayout")->trigger();
        QCOMPARE(window->model().activeView().Name, std::string("rvDefault"));
        QVERIFY(!viewTitles(*window).contains(QStringLiteral("Copy of Problem rows")));
        // The default view has no expression of its own, so the cart filter list can be used
        // again.
        QVERIFY(masks->isEnabled());

        // Cancelling the editor of a new layout leaves no view behind.
        const int count = viewTitles(*window).size();
        answerInput(QStringLiteral("Never"));
        answerDesigner({}, {}, false);
        item(*window, "mnuCreateLayout")->trigger();
        QCOMPARE(viewTitles(*window).size(), count);

        // A template naming the view; then a restart: both come back.
        AuditEngine audit;
        // The template stores the view's Name, not its title, so it still finds the view that was
        // renamed above.
        std::optional<TemplateArray> templates = TemplateArray{makeTemplateRecord(
            "Problem template", allTransactionTypes(), allStatusTypes(), allChannels(), name, "")};
        std::string message;
        QVERIFY2(audit.saveTemplateFile(templates, templateFilePath(m_home->path().toStdString()), message),
                 message.c_str());
        QVERIFY(window->parentWidget()->close());
        QVERIFY(QFile::exists(m_home->filePath(QString::fromLatin1(kViewStoreFile))));

        // Destroyed explicitly before the restart. The assignment in startProgram alone would
        // build the new main window while the old one was still alive.
        m_main.reset();
        startProgram();
        window = openDay();
        QVERIFY(window != nullptr);
        QVERIFY(viewTitles(*window).contains(QStringLiteral("Problem rows")));
        QVERIFY(!viewTitles(*window).contains(QStringLiteral("Copy of Problem rows")));
        // After a restart the report opens in the default view, although the user's view is in the
        // list. Choosing the template is what makes that view active.
        QCOMPARE(window->model().activeView().Name, std::string("rvDefault"));
        window->chooseTemplate(QStringLiteral("Problem template"));
        QCOMPARE(window->model().activeView().Name, name);
        QCOMPARE(child<QComboBox>(window, "OvcViewCB")->currentText(), QStringLiteral("Problem rows"));
        checkOnlyProblems(*window);
    }

    // Printing a user-defined view asks for the report's title, which then
    // heads the pages.
    void printingAUserViewAsksForItsTitle()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        answerInput(QStringLiteral("Printed layout"));
        // Empty title and expression accept the editor as it stands, so the view keeps the title
        // "Printed layout".
        answerDesigner({}, {}, true);
        item(*window, "mnuCreateLayout")->trigger();

        const QString pdf = m_home->filePath(QStringLiteral("layout.pdf"));
        QString caption;
        whenModal<QInputDialog>([&caption, pdf](QInputDialog* box) {
            caption = box->windowTitle();
            box->setTextValue(QStringLiteral("Overnight problems"));
            box->accept();
            // Armed from within the first answer, because the print dialog comes up only once the
            // title box is closed. The wait also starts before printReport goes on, since accept()
            // merely ends the box.
            whenModal<ReportPrintDialog>([pdf](ReportPrintDialog* dialog) {
                auto* printer = child<QComboBox>(dialog, "cbPrinter");
                // The last printer entry is the one that prints to the file named in edFileName,
                // which the test reads back below.
                printer->setCurrentIndex(printer->count() - 1);
                child<QLineEdit>(dialog, "edFileName")->setText(pdf);
                child<QPushButton>(dialog, "btnPrint")->click();
            });
        });
        // Blocks until both dialogs are done, so the caption captured by reference is filled when
        // it is compared.
        QVERIFY(window->printReport());
        QCOMPARE(caption, QStringLiteral("Report Title"));
        QProcess process;
        // The final "-" sends the extracted text to standard output, where the test picks it up.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Also false when pdftotext cannot be started, so the tool has to be installed for this
        // test to pass.
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        // The typed title differs from the view's title, so a match cannot come from the layout's
        // own name. On failure the first 400 characters of the page text are shown.
        QVERIFY2(text.contains(QStringLiteral("Overnight problems")), qPrintable(text.left(400)));
    }

    void deleteAsksAndNoKeepsTheView()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        answerInput(QStringLiteral("Keep me"));
        answerDesigner({}, {}, true);
        item(*window, "mnuCreateLayout")->trigger();
        QStringList boxes;
        // Set only after the layout has been made, so that the list holds nothing but the boxes of
        // the delete command.
        MessageService::setObserver([&boxes](const QString& text, MessageType, MessageButtons) { boxes << text; });
        MessageService::setNextAnswer(mbNo);
        item(*window, "mnuDeleteLayout")->trigger();
        // The observer refers to the local list and must be gone before the test returns. It is
        // removed ahead of the comparisons because a failing one returns at once.
        MessageService::setObserver({});
        QCOMPARE(boxes, QStringList{QStringLiteral("Delete current view. Are you sure?")});
        QCOMPARE(QString::fromStdString(window->model().activeView().Title), QStringLiteral("Keep me"));
    }
    // The titles of the user-defined views in the store on disk, which a
    // standard XML parser must read too. Nothing here closes the window: what
    // is on disk is what a crash at this moment would leave.
    QStringList storedTitles()
    {
        const QString file = m_home->filePath(QString::fromLatin1(kViewStoreFile));
        QXmlStreamReader xml(report_fixture::readAll(file));
        // Reading stops at the end of the document or at the first error, so hasError() afterwards
        // tells the two apart.
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return {QStringLiteral("XML error: ") + xml.errorString()};
        ViewStore store;
        std::string message;
        if (!loadViewStore(file.toStdString(), tvx::ReportKind::SingleDay, store, message))
            return {QString::fromStdString(message)};
        QStringList titles;
        for (const ReportViewDef& view : store.Views)
            titles << QString::fromStdString(view.Title);
        return titles;
    }

    void everyChangeIsInTheStoreAtOnce()
    {
        AuditReportWindow* window = openDay();
        QVERIFY(window != nullptr);
        answerInput(QStringLiteral("Survivor"));
        answerDesigner({}, {}, true);
        item(*window, "mnuCreateLayout")->trigger();
        QCOMPARE(storedTitles(), QStringList{QStringLiteral("Survivor")});

        answerDesigner(QStringLiteral("Survivor, renamed"), {}, true);
        item(*window, "mnuEditLayout")->trigger();
        QCOMPARE(storedTitles(), QStringList{QStringLiteral("Survivor, renamed")});

        answerDesigner({}, {}, true);
        item(*window, "mnuDuplicateLayout")->trigger();
        // A read error would come back as one entry, so a size of 2 also shows that the file could
        // be read.
        QCOMPARE(storedTitles().size(), 2);

        MessageService::setNextAnswer(mbYes);
        item(*window, "mnuDeleteLayout")->trigger();
        // The copy became the active view when it was made, so the delete takes the copy and
        // leaves the renamed original.
        QCOMPARE(storedTitles(), QStringList{QStringLiteral("Survivor, renamed")});
    }
};

QTEST_MAIN(DataViewsTest)
#include "DataViewsTest.moc"
