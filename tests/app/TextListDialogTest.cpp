// The list dialog: its controls, the title prefix, printing, saving and copying.

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/TextListDialog.h"
#include "app/widgets/MessageBox.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

namespace {

// Keeps the wording and kind of one message, so a test can compare them after the call that raised
// it has returned.
struct ShownMessage {
    QString Text;
    MessageType Type;
};

// Returns the words of a PDF in page layout. The final "-" sends pdftotext's result to standard
// output instead of a file. If the program cannot start, the result is empty and the callers' text
// checks fail.
QString pdfText(const QString& fileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    // The output is read only after the process ends, or after 60000 ms, so the text is not cut
    // short by reading too early.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Message answers and file names are set before the call that uses them. The observer then records
// what was said in m_messages, and each test compares that record with the returned value and any
// file written.
class TextListDialogTest : public QObject {
    Q_OBJECT

private:
    // Serves as the program folder too, and holds the PDF and text files. It is removed together
    // with the test object.
    QTemporaryDir m_dir;
    QList<ShownMessage> m_messages;

    // Answers the next message box with OK and keeps what it said.
    void expectMessage() { MessageService::setNextAnswer(mbOK); }

    // Builds a printer that writes a Letter-size PDF into the test folder, so page counts do not
    // depend on an installed printer. Borders are in inches and default to zero. The caller owns
    // the printer.
    std::unique_ptr<QPrinter> pdfPrinter(const QString& name, const QMarginsF& borders = {})
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_dir.filePath(name));
        printer->setResolution(600);
        // The size is set before the margins because margins are measured against the page: a
        // right border of 8.0 inches leaves 0.5 of Letter's 8.5.
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageMargins(borders, QPageLayout::Inch);
        return printer;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the remaining tests, since they all share this folder.
        QVERIFY(m_dir.isValid());
        tvx::setProgramFolder(m_dir.path().toStdString());
        MessageService::setObserver(
            [this](const QString& text, MessageType type, MessageButtons) { m_messages.append({text, type}); });
    }

    // QtTest calls this before every test function and every data row, so an unused answer or file
    // name cannot reach the next one.
    void init()
    {
        m_messages.clear();
        MessageService::clearAnswers();
        FileDialogs::clearFileNames();
    }

    void controls()
    {
        TextListDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Information"));
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("btnOK"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        auto* list = dlg.findChild<QListWidget*>(QStringLiteral("lbxLines"));
        QVERIFY(list);
        QCOMPARE(list->font().pointSize(), 9);
        // QFontInfo describes the font the system really chose, not the one requested.
        QVERIFY(QFontInfo(list->font()).fixedPitch());

        QStringList texts;
        for (QAction* action : dlg.listMenu()->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Print List to Default Printer", "Save List to File", "Copy List to Clipboard"}));

        dlg.setLines({QStringLiteral("one"), QStringLiteral("two")});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Emitted by hand in place of opening the menu, before the enabled states are read.
        emit dlg.listMenu()->aboutToShow();
        auto* print = dlg.findChild<QAction*>(QStringLiteral("puPrintList"));
        QVERIFY(print);
        // The expected state follows the machine: without a default printer the action must be
        // disabled.
        QCOMPARE(print->isEnabled(), !QPrinterInfo::defaultPrinter().isNull());
        QVERIFY(dlg.findChild<QAction*>(QStringLiteral("puSaveList"))->isEnabled());

        // The click is queued first because exec() does not return until the dialog closes; the
        // timer fires inside its event loop.
        QTimer::singleShot(0, ok, &QPushButton::click);
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    }

    // The second row separates the two uses of a prefix: with show false the strip stays hidden,
    // yet the print title still starts with "KXYZ: ".
    void titlePrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("stripShown");
        QTest::addColumn<QString>("printTitle");
        QTest::newRow("none") << QString() << true << false << QStringLiteral("Information");
        QTest::newRow("prefix not asked for") << QStringLiteral("KXYZ") << false << false << QStringLiteral("KXYZ: Information");
        QTest::newRow("prefix shown") << QStringLiteral("KXYZ") << true << true << QStringLiteral("KXYZ: Information");
    }

    void titlePrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, show);
        QFETCH(bool, stripShown);
        QFETCH(QString, printTitle);
        TextListDialog dlg;
        dlg.setTitlePrefix(prefix, show);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* strip = dlg.findChild<QLabel*>(QStringLiteral("lblTitlePrefix"));
        QCOMPARE(strip->isVisible(), stripShown);
        if (stripShown)
            QCOMPARE(strip->text(), prefix);
        QCOMPARE(dlg.printTitle(), printTitle);
    }

    // A line wider than the list gives it a horizontal scroll range; tabs
    // advance to the list's tab stops.
    void horizontalScrollRange_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << QStringLiteral("Date\tMod File") << false;
        QTest::newRow("wide") << QString(300, QLatin1Char('w')) << true;
        // Only three visible characters, so the width has to come from the twelve tab stops.
        QTest::newRow("wide by tabs") << QString(12, QLatin1Char('\t')) + QStringLiteral("end") << true;
    }

    void horizontalScrollRange()
    {
        QFETCH(QString, line);
        QFETCH(bool, scrolls);
        TextListDialog dlg;
        dlg.resize(500, 300);
        dlg.setLines({line});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* list = dlg.findChild<QListWidget*>(QStringLiteral("lbxLines"));
        // Polls, because the scroll range may be settled only after the window has been laid out.
        QTRY_COMPARE(list->horizontalScrollBar()->maximum() > 0, scrolls);
    }

    // Sixty rows need two pages. The same count must appear in the return value, the message and
    // the PDF, where the prefixed title occurs once per page.
    void printToPdf()
    {
        TextListDialog dlg;
        dlg.setWindowTitle(QStringLiteral("Audit Files"));
        dlg.setTitlePrefix(QStringLiteral("KXYZ"));
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << QStringLiteral("row %1").arg(i);
        dlg.setLines(lines);
        auto printer = pdfPrinter(QStringLiteral("list.pdf"));
        expectMessage();
        QCOMPARE(dlg.printList(printer.get()), 2);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].Text, QStringLiteral("Audit Files: 2 page(s) printed"));
        QCOMPARE(m_messages[0].Type, MessageType::Information);
        const QString text = pdfText(printer->outputFileName());
        QCOMPARE(text.count(QStringLiteral("KXYZ: Audit Files")), 2);
        QVERIFY(text.contains(QStringLiteral("row 55")));
        QVERIFY(text.contains(QStringLiteral("Page 2")));
    }

    void printErrorShowsNoPageCount()
    {
        TextListDialog dlg;
        dlg.setLines({QStringLiteral("x")});
        // The printable area ends left of the 0.75-inch left margin.
        auto printer = pdfPrinter(QStringLiteral("none.pdf"), QMarginsF(0, 0, 8.0, 0));
        expectMessage();
        QCOMPARE(dlg.printList(printer.get()), 0);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].Type, MessageType::Error);
        QCOMPARE(m_messages[0].Text, QStringLiteral("vxPrintStrings: the supplied margins are too large, there is "
                                                    "no area to print left on the page."));
        // A refused print must leave no file behind, not even an empty one.
        QVERIFY(!QFile::exists(printer->outputFileName()));
    }

    void saveListToFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new file") << QStringLiteral("list.txt") << true;
        QTest::newRow("cancelled") << QString() << false;
        QTest::newRow("missing folder") << QStringLiteral("nofolder/list.txt") << false;
    }

    void saveListToFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        TextListDialog dlg;
        dlg.setLines({QStringLiteral("Date\tMod File"), QString(), QStringLiteral("03/15/2024\tYes")});
        // An empty name stands for a cancelled file dialog. It must stay empty, because filePath()
        // would turn it into the path of the folder.
        const QString path = name.isEmpty() ? QString() : m_dir.filePath(name);
        FileDialogs::setNextFileName(path);
        // Cancelling is silent, while a chosen path that cannot be written gives one message. Only
        // "missing folder" meets both conditions.
        const bool wantsWarning = !saved && !name.isEmpty();
        if (wantsWarning)
            expectMessage();
        QCOMPARE(dlg.saveListToFile(), saved);
        QCOMPARE(m_messages.size(), wantsWarning ? 1 : 0);
        if (!saved)
            return;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every line ends in CR LF, the last one included; the empty line becomes a bare pair and
        // tabs are kept.
        QCOMPARE(file.readAll(), QByteArray("Date\tMod File\r\n\r\n03/15/2024\tYes\r\n"));
    }

    void copyListToClipboard()
    {
        TextListDialog dlg;
        dlg.setLines({QStringLiteral("a"), QStringLiteral("b\tc")});
        dlg.findChild<QAction*>(QStringLiteral("puCopyList"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\r\nb\tc\r\n"));
    }
};

// The test class is declared in a .cpp file, so its moc file has to be included after it.
QTEST_MAIN(TextListDialogTest)
#include "TextListDialogTest.moc"
