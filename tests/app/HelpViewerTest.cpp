// The help pages and topics: every topic number the program's windows use has
// its anchor on a page, links between pages resolve, and the help window shows
// the topic's page.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <set>

#include "app/shell/HelpViewer.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

namespace {

// The help topics of the program's windows and commands.
const int kProgramTopics[] = {
    15002, 15025,                                           // Help menu
    15038, 15058, 15059, 16027, 16028, 16029, 16031,        // main window
    15006, 15007, 15008, 15064, 15010, 15011,               // preferences pages
    16000,                                                  // station and date selection
    16019, 16020, 16021, 16023,                             // report windows
    16032, 16033, 16034, 16035, 16036, 16037, 16038, 16039, // filter dialog
    16042, 16043, 16044, 16045, 16046, 16047,               // template maintenance
    16048, 16049, 16050, 16051, 16052,
    16040, 16041, 16067, 16068,                             // saved report format
    15036, 15037,                                           // Cancel and OK
};

// Gives an empty string both for a page that can't be opened and for an empty one, so a missing
// page shows up as a failed contains() check in the caller. The resource pages are registered on
// first use of the help functions, so one of those has to run before this.
QString readPage(const QString& page)
{
    QFile file(QStringLiteral(":/help/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Topic numbers are checked in both directions, program to pages and pages to program. After that
// come the links inside the pages, then the window that shows them. The text tests need no window;
// the later ones build their owner widgets on the stack, and each viewer goes away with its owner.
class HelpViewerTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and again for each data row, and skips the test
    // if the check here fails. All of them share the one folder in m_home.
    void init()
    {
        QVERIFY(m_home.isValid());
        tvx::setProgramFolder(m_home.path().toStdString());
    }

    // Runs after failed tests too, so the path of m_home doesn't stay set as the program folder.
    void cleanup() { tvx::setProgramFolder({}); }

    void everyProgramTopicHasAPage_data()
    {
        QTest::addColumn<int>("topic");
        // Each row is named after its topic number, so a failure names the topic at once.
        for (int topic : kProgramTopics)
            QTest::newRow(qPrintable(QString::number(topic))) << topic;
    }

    void everyProgramTopicHasAPage()
    {
        QFETCH(int, topic);
        QVERIFY(helpTopicExists(topic));
        const QUrl url = helpTopicUrl(topic);
        QCOMPARE(url.scheme(), QStringLiteral("qrc"));
        QCOMPARE(url.fragment(), QString::number(topic));
        // QFile takes ":/help/..." paths, not "qrc:" URLs. For qrc:/help/saving.html#16040 the
        // path is /help/saving.html, the file name is saving.html, and readPage() puts the
        // resource prefix back.
        const QString page = readPage(QFileInfo(url.path()).fileName());
        // The anchor has to be written exactly like this, empty and with no other attribute. An
        // anchor wrapped around text would not match.
        QVERIFY(page.contains(QStringLiteral("<a name=\"%1\"></a>").arg(topic)));
        QVERIFY(!whatsThisText(topic).trimmed().isEmpty());
    }

    // The reverse of everyProgramTopicHasAPage: a topic added to a page must be added to
    // kProgramTopics as well, or this fails and prints the number.
    void pagesHoldNoStrayTopics()
    {
        const std::set<int> used(std::begin(kProgramTopics), std::end(kProgramTopics));
        for (int topic : helpTopics())
            QVERIFY2(used.count(topic), qPrintable(QString::number(topic)));
    }

    void unknownTopicsGoToTheContents_data()
    {
        QTest::addColumn<int>("topic");
        QTest::newRow("contents") << kHelpContents;
        QTest::newRow("unknown") << 99999;
        QTest::newRow("negative") << -1;
    }

    void unknownTopicsGoToTheContents()
    {
        QFETCH(int, topic);
        // The comparison covers the whole URL, so the contents page has to come without a
        // fragment; index.html#99999 would fail.
        QCOMPARE(helpTopicUrl(topic), QUrl(QStringLiteral("qrc:/help/index.html")));
        QVERIFY(whatsThisText(topic).isEmpty());
    }

    void whatsThisTextIsTheAnchoredParagraph_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("start");
        QTest::newRow("paragraph") << 16019 << QStringLiteral("Data View. Chooses the layout");
        // An anchor on a heading gives two parts joined by a line break: the heading itself, then
        // the paragraph after it.
        QTest::newRow("heading takes the next paragraph") << 15002 << QStringLiteral("What's New\nThis version");
        QTest::newRow("button") << 15037 << QStringLiteral("OK. Accepts");
    }

    void whatsThisTextIsTheAnchoredParagraph()
    {
        QFETCH(int, topic);
        QFETCH(QString, start);
        // Only the beginning is compared, so the rest of a help paragraph can be reworded freely.
        // On failure the full text is printed.
        QVERIFY2(whatsThisText(topic).startsWith(start), qPrintable(whatsThisText(topic)));
    }

    void linksBetweenPagesResolve()
    {
        helpTopics(); // the compiled pages are registered on first use
        const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        const QString index = readPage(QStringLiteral("index.html"));
        // Group 1 is the page and group 2 the anchor: href="saving.html#16040" gives saving.html
        // and 16040. Without a "#" group 2 is empty.
        static const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
        for (const QString& page : pages) {
            // The closing quote directly after the name means the contents page must link to the
            // page as a whole; a link to one of its anchors doesn't count.
            if (page != QLatin1String("index.html"))
                QVERIFY2(index.contains(QStringLiteral("href=\"%1\"").arg(page)), qPrintable(page));
            const QString text = readPage(page);
            for (auto it = href.globalMatch(text); it.hasNext();) {
                const auto match = it.next();
                const QString target = match.captured(1);
                // Each href must name a page of this folder. A link within the same page has to
                // repeat the file name, because "#16040" alone leaves the target empty and fails
                // here, as would a link to an outside address.
                QVERIFY2(pages.contains(target), qPrintable(page + " -> " + target));
                // Looser than the topic check above: only the name attribute is looked for, so
                // anchors around text are accepted as link targets.
                if (!match.captured(2).isEmpty())
                    QVERIFY2(readPage(target).contains(QStringLiteral("name=\"%1\"").arg(match.captured(2))),
                             qPrintable(page + " -> " + match.captured(0)));
            }
        }
    }

    void helpWindowShowsTheTopicAndIsReused()
    {
        QWidget owner;
        owner.show();
        showHelpTopic(&owner, 16040);
        const auto viewers = owner.findChildren<HelpViewer*>();
        QCOMPARE(viewers.size(), 1);
        // This pointer is used again after the second showHelpTopic() call. Finding the new page
        // through it, with the count still at one, proves that the window was reused.
        HelpViewer* viewer = viewers.constFirst();
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Tallyvox Help"));
        QCOMPARE(viewer->browser()->source(), QUrl(QStringLiteral("qrc:/help/saving.html#16040")));
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("CBSI Traffic Log Reconcile Text File")));

        showHelpTopic(&owner, kHelpContents);
        QCOMPARE(owner.findChildren<HelpViewer*>().size(), 1);
        QCOMPARE(viewer->browser()->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
        // Reuse also keeps the browser's history, so the reader can go back from the contents to
        // the topic shown before.
        QVERIFY(viewer->browser()->isBackwardAvailable());
        viewer->browser()->backward();
        QCOMPARE(viewer->browser()->source().fileName(), QStringLiteral("saving.html"));
    }

    // Help from a modal dialog opens over it, owned by it, so the dialog's
    // modality does not block the help window.
    void helpFromAModalDialogBelongsToIt()
    {
        QWidget owner;
        owner.show();
        // The owner gets its own help window first, so the test also shows that the dialog does
        // not simply pick up that one.
        showHelpTopic(&owner, kHelpContents);
        QCOMPARE(owner.findChildren<HelpViewer*>().size(), 1);
        // Declared after owner so that it is destroyed first and leaves the owner's child list. In
        // the other order the owner would try to delete an object on the stack.
        QDialog dialog(&owner);
        QWidget* viewerParent = nullptr;
        // exec() blocks, so the work is queued beforehand and runs once the dialog's event loop is
        // going. Results are only noted here and checked after exec(): a failing QVERIFY would
        // return from the lambda before reject(), and the loop would never end.
        QTimer::singleShot(0, [&] {
            showHelpTopic(&dialog, 15006);
            const auto viewers = dialog.findChildren<HelpViewer*>();
            if (viewers.size() == 1 && viewers.constFirst()->isVisible())
                viewerParent = viewers.constFirst()->parentWidget();
            dialog.reject();
        });
        dialog.exec();
        // viewerParent stays null unless exactly one visible viewer was found, so that case fails
        // here too.
        QCOMPARE(viewerParent, static_cast<QWidget*>(&dialog));
    }

    void setHelpTopicAppliesWhatsThis()
    {
        QLabel label;
        setHelpTopic(&label, 15038);
        QCOMPARE(label.whatsThis(), whatsThisText(15038));
        QVERIFY(label.whatsThis().startsWith(QStringLiteral("Status bar.")));
        // A property that was never set converts to 0, so this can't pass by accident.
        QCOMPARE(label.property("helpTopic").toInt(), 15038);
        QAction action(nullptr);
        setHelpTopic(&action, 16028);
        QCOMPARE(action.whatsThis(), whatsThisText(16028));
    }

private:
    // Created once with the test object and deleted from disk when that is destroyed.
    QTemporaryDir m_home;
};

// Supplies main() with the application object that the widgets need. The moc include must follow
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
