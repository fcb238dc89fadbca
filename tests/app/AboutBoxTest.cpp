// The About box: the information tree built from fixed facts, the saved info
// file, printing to PDF, and the box shown and closed by the About command.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QMainWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "app/shell/AboutBox.h"
#include "app/shell/SystemInfo.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

namespace {

// Takes the direct children only, so a test that compares these lines does not see deeper levels
// of the tree.
QStringList textsOf(const InfoNode& node)
{
    QStringList lines;
    for (const InfoNode& child : node.Children)
        lines << child.Text;
    return lines;
}

QStringList topLevel(const InfoTree& tree)
{
    QStringList names;
    for (const InfoNode& node : tree)
        names << node.Text;
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init before and cleanup
// after each test or data row. A slot ending in _data fills the table for the slot of the same
// name, which fetches one row at a time. Dialogs do not wait for a user: file names and message
// answers are queued beforehand through FileDialogs and MessageService. Where a slot has the name
// of the function it tests, the call is written with tvx::app:: because the member hides the
// function.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts hold US figures such as 1,024,000,000, and several tested functions
        // take no locale argument, so the default must not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The message and file name services are shared by all tests, so leftovers are removed before
    // each one. This matters most for the observer: saveInfoToFileFailureAndCancel installs one
    // that refers to its local variables, and it must not be called once that test has returned.
    void init()
    {
        QVERIFY(m_home.isValid());
        tvx::setProgramFolder(m_home.path().toStdString());
        MessageService::clearAnswers();
        MessageService::setObserver({});
        FileDialogs::clearFileNames();
    }

    // Runs after failed tests as well, so the temporary folder does not stay set from one test to
    // the next.
    void cleanup() { tvx::setProgramFolder({}); }

    void usedPercent_data()
    {
        QTest::addColumn<quint64>("available");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<int>("used");
        // The order of rounding shows here: 255 of 1000 is 25.5 percent available, cut to 25, so
        // 75 is used. Cutting the used share of 74.5 instead would give 74. The next row tells the
        // same with 33 and 67.
        QTest::newRow("available share truncated first") << quint64(255) << quint64(1000) << 75;
        QTest::newRow("a third") << quint64(1) << quint64(3) << 67;
        QTest::newRow("nothing available") << quint64(0) << quint64(1000) << 100;
        QTest::newRow("all available") << quint64(1000) << quint64(1000) << 0;
        // A total of 0 must give 0 and not a division by zero; a machine without swap reports just
        // that.
        QTest::newRow("no swap at all") << quint64(0) << quint64(0) << 0;
        // Both figures lie beyond 32 bits, so arithmetic in a narrower type would show up here.
        QTest::newRow("large figures") << quint64(8'000'000'000ull) << quint64(32'000'000'000ull) << 75;
    }

    void usedPercent()
    {
        QFETCH(quint64, available);
        QFETCH(quint64, total);
        QFETCH(int, used);
        QCOMPARE(tvx::app::usedPercent(available, total), used);
    }

    void sizesHaveThousandsSeparators_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("zero") << us << quint64(0) << QStringLiteral("0");
        QTest::newRow("below a thousand") << us << quint64(999) << QStringLiteral("999");
        QTest::newRow("gigabytes") << us << quint64(16'710'053'888ull) << QStringLiteral("16,710,053,888");
        QTest::newRow("German groups") << QLocale(QLocale::German, QLocale::Germany) << quint64(1'234'567)
                                       << QStringLiteral("1.234.567");
        // Qt's C locale leaves group separators out by default, so the function has to ask for
        // them itself to pass this row.
        QTest::newRow("C locale still grouped") << QLocale::c() << quint64(1'234'567) << QStringLiteral("1,234,567");
    }

    void sizesHaveThousandsSeparators()
    {
        QFETCH(QLocale, locale);
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatSize(bytes, locale), text);
    }

    void memoryNodeFromProcMeminfo_data()
    {
        QTest::addColumn<QString>("meminfo");
        QTest::addColumn<QStringList>("lines");
        // The file counts in kB of 1024 bytes: 1000000 kB are 1,024,000,000 bytes. MemAvailable is
        // taken as it stands, and 25.5 percent available gives 75% used. More memory is committed
        // than the limit allows, 2500000 against 2000000 kB, and the remainder has to show as 0
        // instead of wrapping round below zero.
        QTest::newRow("current kernel, no swap, overcommitted")
            << QStringLiteral("MemTotal:        1000000 kB\nMemFree:          100000 kB\n"
                              "MemAvailable:     255000 kB\nBuffers:           20000 kB\nCached:            30000 kB\n"
                              "SwapTotal:             0 kB\nSwapFree:              0 kB\n"
                              "CommitLimit:     2000000 kB\nCommitted_AS:    2500000 kB\n")
            << QStringList{"--- Physical Memory ---", "Total Memory: 1,024,000,000",
                           "Available Memory: 261,120,000", "Memory Used: 75%", "--- Page Memory ---",
                           "Total Page File Size: 0", "Available Page Size: 0", "Page File Used: 0%",
                           "--- Virtual Memory ---", "Total Virtual Memory: 2,048,000,000",
                           "Available Virtual Memory: 0"};
        // Without MemAvailable the figure is put together from MemFree, Buffers and Cached: 100000
        // + 20000 + 30000 = 150000 kB, or 153,600,000 bytes, which makes 85% used. Swap has 100000
        // of 400000 kB free, hence 75%, and the virtual memory left is 900000 - 300000 = 600000
        // kB.
        QTest::newRow("old kernel without MemAvailable, with swap")
            << QStringLiteral("MemTotal: 1000000 kB\nMemFree: 100000 kB\nBuffers: 20000 kB\nCached: 30000 kB\n"
                              "SwapTotal: 400000 kB\nSwapFree: 100000 kB\n"
                              "CommitLimit: 900000 kB\nCommitted_AS: 300000 kB\n")
            << QStringList{"--- Physical Memory ---", "Total Memory: 1,024,000,000",
                           "Available Memory: 153,600,000", "Memory Used: 85%", "--- Page Memory ---",
                           "Total Page File Size: 409,600,000", "Available Page Size: 102,400,000",
                           "Page File Used: 75%", "--- Virtual Memory ---", "Total Virtual Memory: 921,600,000",
                           "Available Virtual Memory: 614,400,000"};
    }

    void memoryNodeFromProcMeminfo()
    {
        QFETCH(QString, meminfo);
        QFETCH(QStringList, lines);
        MemoryFacts facts;
        // The parser's result is checked first, as the node would otherwise be built from facts
        // that were not filled in.
        QVERIFY(parseMemInfo(meminfo, facts));
        const InfoNode node = memoryNode(facts);
        QCOMPARE(node.Text, QStringLiteral("Memory Information"));
        QCOMPARE(textsOf(node), lines);
    }

    // Without MemTotal there is nothing to take a share of, so the parser reports failure both for
    // a text that lacks the line and for an empty one.
    void meminfoWithoutTotalIsRefused()
    {
        MemoryFacts facts;
        QVERIFY(!parseMemInfo(QStringLiteral("MemFree: 100 kB\n"), facts));
        QVERIFY(!parseMemInfo(QString(), facts));
    }

    void displayNodeListsEveryMonitor()
    {
        DisplayFacts facts;
        facts.ScreenWidth = 1920;
        facts.ScreenHeight = 1080;
        // The second monitor starts above the first, so its top is negative and must be printed
        // with its sign. The headings count monitors from 1, while the ID and the index in
        // brackets count from 0. Screen Width stays the 1920 given in the facts and is not a sum
        // over the monitors.
        facts.Monitors = {QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)};
        facts.BitsPerPixel = 24;
        const InfoNode node = displayNode(facts);
        QCOMPARE(node.Text, QStringLiteral("Display Information"));
        QCOMPARE(textsOf(node),
                 (QStringList{"Monitor Count: 2", "Screen Width: 1920", "Screen Height: 1080",
                              "--- Monitor Number 1 ( ID: 0 ) ---", "Monitor[0] Left: 0", "Monitor[0] Top: 0",
                              "Monitor[0] Width: 1920", "Monitor[0] Height: 1080",
                              "--- Monitor Number 2 ( ID: 1 ) ---", "Monitor[1] Left: 1920", "Monitor[1] Top: -200",
                              "Monitor[1] Width: 1280", "Monitor[1] Height: 1024", "--- Color Information ---",
                              "Depth: 16,777,216 Colors - TrueColor (24 Bit)"}));
    }

    void colorDepthLine_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("planes");
        QTest::addColumn<QString>("line");
        QTest::newRow("mono") << 1 << 1 << QStringLiteral("Depth: 2 Colors - MonoChrome");
        // Bits and planes multiply to the depth: 1 bit in 4 planes gives 2 to the power of 4, or
        // 16 colours.
        QTest::newRow("16 colours as 4 planes") << 1 << 4 << QStringLiteral("Depth: 16 Colors - 16 Color");
        QTest::newRow("hicolor") << 16 << 1 << QStringLiteral("Depth: 65,536 Colors - HiColor (16 Bit)");
        // 2 to the power of 32 is one more than a 32-bit unsigned integer can hold.
        QTest::newRow("32 bit") << 32 << 1 << QStringLiteral("Depth: 4,294,967,296 Colors - TrueColor (32 Bit)");
        // 2 to the power of 64 does not fit quint64, so the figure cannot come from a plain 64-bit
        // shift.
        QTest::newRow("64 bit beyond 64-bit integers")
            << 64 << 1 << QStringLiteral("Depth: 18,446,744,073,709,551,616 Colors - UltraColor (64 Bit)");
        // A depth without a name still prints its count, and the line then ends with the dash and
        // a space.
        QTest::newRow("30 bit has no name") << 30 << 1 << QStringLiteral("Depth: 1,073,741,824 Colors - ");
    }

    void colorDepthLine()
    {
        QFETCH(int, bits);
        QFETCH(int, planes);
        QFETCH(QString, line);
        DisplayFacts facts;
        facts.Monitors = {QRect(0, 0, 800, 600)};
        facts.BitsPerPixel = bits;
        facts.Planes = planes;
        // The colour line follows the monitor lines, so it is the last one however many monitors
        // there are.
        QCOMPARE(textsOf(displayNode(facts)).constLast(), line);
    }

    void processorNodeFromCpuinfo_data()
    {
        QTest::addColumn<QString>("cpuinfo");
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<QStringList>("lines");
        // The second processor's values all differ from the first's, so a parser that let later
        // blocks overwrite earlier ones would report family 15 and 800 MHz. The clock is rounded,
        // 2499.998 to 2500.
        const QString x86 = QStringLiteral(
            "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
            "model name\t: Intel(R) Xeon(R)\nstepping\t: 7\ncpu MHz\t\t: 2499.998\n\n"
            "processor\t: 1\ncpu family\t: 15\nmodel\t\t: 1\nstepping\t: 1\ncpu MHz\t\t: 800.000\n");
        QTest::newRow("x86-64 reports the first processor")
            << x86 << QStringLiteral("x86_64")
            << QStringList{"Processor ID: 9", "Numbers of Processors: 4", "Processor Type:  Pentium",
                           "Level 6  Rev. 85.7", "Processor Speed: 2500 mHz"};
        // This text names no clock, and the speed line then shows 1.
        QTest::newRow("486")
            << QStringLiteral("cpu family\t: 4\nmodel\t\t: 8\nstepping\t: 0\n") << QStringLiteral("i386")
            << QStringList{"Processor ID: 0", "Numbers of Processors: 4", "Processor Type:  486",
                           "Level 4  Rev. 8.0", "Processor Speed: 1 mHz"};
        // None of the lines the x86 rows rely on for family, model and stepping is present, so the
        // level and revision are printed as zeros and the type as Unknown.
        QTest::newRow("ARM without clock")
            << QStringLiteral("processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n")
            << QStringLiteral("arm64")
            << QStringList{"Processor ID: 12", "Numbers of Processors: 4", "Processor Type: Unknown",
                           "Level 0  Rev. 0.0", "Processor Speed: 1 mHz"};
        // With no cpuinfo text at all, the type and the ID can only come from the architecture
        // name.
        QTest::newRow("MIPS") << QString() << QStringLiteral("mips64")
                              << QStringList{"Processor ID: 65535", "Numbers of Processors: 4",
                                             "Processor Type:  MIPS Risc 4000", "Level 0  Rev. 0.0",
                                             "Processor Speed: 1 mHz"};
    }

    void processorNodeFromCpuinfo()
    {
        QFETCH(QString, cpuinfo);
        QFETCH(QString, architecture);
        QFETCH(QStringList, lines);
        // The processor count is the 4 passed in, not the number of blocks in the text; the x86
        // row lists two and still expects four.
        const InfoNode node = processorNode(parseCpuInfo(cpuinfo, architecture, 4));
        QCOMPARE(node.Text, QStringLiteral("Processor Information"));
        QCOMPARE(textsOf(node), lines);
    }

    void operatingSystemNode()
    {
        OsFacts facts;
        facts.ComputerName = QStringLiteral("studio-3");
        facts.UserName = QStringLiteral("jdoe");
        // With only the two names filled in, the product line falls back to Unknown and the kernel
        // and architecture lines are left out. The same facts are then completed, and the kernel's
        // name and release share one line.
        QCOMPARE(textsOf(osNode(facts)), (QStringList{"Unknown", "Computer Name: studio-3", "User Name: jdoe"}));
        facts.ProductName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        facts.KernelName = QStringLiteral("Linux");
        facts.KernelRelease = QStringLiteral("6.1.0-18-amd64");
        facts.KernelBuild = QStringLiteral("#1 SMP PREEMPT_DYNAMIC");
        facts.Machine = QStringLiteral("x86_64");
        QCOMPARE(textsOf(osNode(facts)),
                 (QStringList{"Debian GNU/Linux 12 (bookworm)", "Computer Name: studio-3", "User Name: jdoe",
                              "Kernel: Linux 6.1.0-18-amd64", "Kernel Build: #1 SMP PREEMPT_DYNAMIC",
                              "Architecture: x86_64"}));
    }

    void applicationNode_data()
    {
        QTest::addColumn<bool>("templatesLoaded");
        QTest::addColumn<QStringList>("lines");
        // A template count of 0 is still a line of its own; only a count that was not set takes
        // the line away, as the next row shows.
        QTest::newRow("templates loaded") << true
            << QStringList{"Defined Stations: 3", "Defined Templates: 0", "Defined Cart Masks: 5", "Open Windows: 2"};
        QTest::newRow("no template file") << false
            << QStringList{"Defined Stations: 3", "Defined Cart Masks: 5", "Open Windows: 2"};
    }

    void applicationNode()
    {
        QFETCH(bool, templatesLoaded);
        QFETCH(QStringList, lines);
        ApplicationFacts facts;
        facts.Stations = 3;
        facts.CartCategories = 5;
        facts.OpenWindows = 2;
        // Left unset otherwise: the optional tells a template file without entries from no
        // template file.
        if (templatesLoaded)
            facts.Templates = 0;
        const InfoNode node = tvx::app::applicationNode(facts);
        QCOMPARE(node.Text, QStringLiteral("Tallyvox Application Info"));
        QCOMPARE(textsOf(node), lines);
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("fourParts");
        // Missing parts are filled with 0 up to four.
        QTest::newRow("three parts") << QStringLiteral("0.1.0") << QStringLiteral("0.1.0.0");
        QTest::newRow("four parts") << QStringLiteral("2.10.3.44") << QStringLiteral("2.10.3.44");
        // The suffix is dropped and the fourth part becomes 0, so 1.2.3-beta reads 1.2.3.0.
        QTest::newRow("suffix") << QStringLiteral("1.2.3-beta") << QStringLiteral("1.2.3.0");
        // Four zeros count as no version, and the formatted text is empty, just as for a text that
        // is not a version.
        QTest::newRow("all zero is no version") << QStringLiteral("0.0.0.0") << QString();
        QTest::newRow("not a version") << QStringLiteral("dev") << QString();
    }

    void versionText()
    {
        QFETCH(QString, version);
        QFETCH(QString, fourParts);
        QCOMPARE(formatVersion(parseVersion(version)), fourParts);
        // For a version without a text the result begins with the space before the bracket. The Qt
        // version is the one of the library loaded at run time, so the expected text is built here
        // and not written out.
        QCOMPARE(tvx::app::versionText(parseVersion(version)),
                 fourParts + " (" + toolchainName() + " DX " + QString::fromLatin1(qVersion()) + ")");
    }

    // Reads the real machine, so it checks only what holds on each one: the order of the nodes,
    // the number of memory lines and the start of the second system line. The application's own
    // node is not part of this tree.
    void liveTreeHoldsTheSystemNodesInOrder()
    {
        const InfoTree tree = gatherSystemInfo();
        QCOMPARE(topLevel(tree), (QStringList{"Operating System", "Memory Information", "Display Information",
                                              "Processor Information"}));
        const QStringList memory = textsOf(tree[1]);
        // The eleven lines are the ones memoryNodeFromProcMeminfo compares in full. The size is
        // checked before memory[1] is read, and a failed check leaves the test.
        QCOMPARE(memory.size(), 11);
        QVERIFY2(memory[1].contains(QLatin1Char(',')), qPrintable(memory[1]));
        QVERIFY(textsOf(tree[0])[1].startsWith(QLatin1String("Computer Name: ")));
    }

    void infoFileLines()
    {
        const InfoTree tree{{"A", {{"a1", {{"deep", {}}}}, {"a2", {}}}}, {"B", {}}};
        const QString stars(70, QLatin1Char('*'));
        // Each level is indented by five spaces, so a1 gets 5 and deep gets 10, and a blank line
        // stands before each top node.
        QCOMPARE(tvx::app::infoFileLines("Tallyvox", "1.2.3.4 (GCC)", tree, "3/15/24 1:02:03 PM"),
                 (QStringList{stars, "", "Product: Tallyvox", "Version: 1.2.3.4 (GCC)", "", stars,
                              "", "A", "     a1", "          deep", "     a2", "", "B",
                              "", stars, "", "Time Stamp: 3/15/24 1:02:03 PM", "", stars}));
        // Without nodes the section for them falls away together with its line of stars, so a
        // single one stands between the version and the time stamp.
        QCOMPARE(tvx::app::infoFileLines("Tallyvox", "", {}, "T"),
                 (QStringList{stars, "", "Product: Tallyvox", "Version: ", "", stars, "", "Time Stamp: T", "",
                              stars}));
        // The printed form has the same lines and indents but no stars.
        QCOMPARE(infoPrintLines("Tallyvox", "V", tree, "T"),
                 (QStringList{"", "Product: Tallyvox", "Version: V", "", "A", "     a1", "          deep", "     a2",
                              "", "B", "", "Time Stamp: T"}));
    }

    void timeStampUsesShortDateAndLongTime()
    {
        const QDateTime when(QDate(2024, 3, 15), QTime(13, 2, 3));
        const QLocale de(QLocale::German, QLocale::Germany);
        // The expected text comes from the same QLocale calls, because the exact wording of a
        // locale's formats can change with the Qt version. German also shows that the locale
        // passed in is used and not the US default.
        QCOMPARE(infoTimeStamp(when, de),
                 de.toString(when.date(), QLocale::ShortFormat) + " " + de.toString(when.time(), QLocale::LongFormat));
    }

    void saveInfoToFileWritesTheTree()
    {
        AboutDialog box;
        box.setVersionText(QStringLiteral("1.2.3.4 (GCC DX 6)"));
        // The values are stations, templates, cart categories and open windows in this order, so
        // the 7 is the template count looked for at the end of the test.
        box.addNode(tvx::app::applicationNode({2, 7, 1, 1}));
        const QString fileName = m_home.filePath(QStringLiteral("Tallyvox_Info.txt"));
        FileDialogs::setNextFileName(fileName);
        QVERIFY(box.saveInfoToFile());

        QFile file(fileName);
        // Opened without QIODevice::Text, which could translate the line ends that the next check
        // is about.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLocal8Bit(file.readAll());
        QVERIFY(text.endsWith(QLatin1String("\r\n")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // The text ends with a line end, so the split leaves an empty last element that is no line
        // of the file.
        lines.removeLast();
        // A file without any node has exactly 10 lines, so more than 10 means that the tree was
        // written; it also makes the index below valid.
        QVERIFY(lines.size() > 10);
        // The file closes with the time stamp, a blank line and the stars, which puts the stamp
        // third from the end. It is read back instead of computed, since the clock has moved on;
        // mid(12) skips the 12 characters of its label.
        const QString stamp = lines[lines.size() - 3];
        QVERIFY2(stamp.startsWith(QLatin1String("Time Stamp: ")), qPrintable(stamp));
        QCOMPARE(lines, tvx::app::infoFileLines("Tallyvox", "1.2.3.4 (GCC DX 6)", box.infoTree(), stamp.mid(12)));
        QVERIFY(lines.contains(QStringLiteral("     Defined Templates: 7")));
    }

    void saveInfoToFileFailureAndCancel()
    {
        AboutDialog box;
        QStringList seen;
        // A failed QCOMPARE in here leaves only the lambda, before the text is recorded, so the
        // comparison of seen below fails as well.
        MessageService::setObserver([&](const QString& text, MessageType type, MessageButtons buttons) {
            QCOMPARE(type, MessageType::Warning);
            QCOMPARE(buttons, MessageButtons(mbOK));
            seen << text;
        });
        // The folders in this path do not exist, so the file cannot be created and one warning
        // with a single OK button must follow.
        const QString badName = m_home.filePath(QStringLiteral("no/such/folder/Info.txt"));
        FileDialogs::setNextFileName(badName);
        MessageService::setNextAnswer(mbOK);
        QVERIFY(!box.saveInfoToFile());
        QCOMPARE(seen, QStringList{"Unable to save the file.\r\nFilename: " + badName});

        // An empty name stands for a cancelled file dialog: nothing is saved, but no message
        // appears either, so the count stays at 1.
        FileDialogs::setNextFileName(QString());
        QVERIFY(!box.saveInfoToFile());
        QCOMPARE(seen.size(), 1);
    }

    void printInfoToPdf()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The check reads the text back out of the PDF with this tool, so the test is skipped
        // where it is missing.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        AboutDialog box;
        InfoNode many{QStringLiteral("Many"), {}};
        // A hundred lines are meant to run over several pages, so that page breaks and page
        // numbers are tested too.
        for (int i = 0; i < 100; ++i)
            many.Children.push_back({QStringLiteral("Line %1").arg(i), {}});
        box.addNode(many);
        const QString pdf = m_home.filePath(QStringLiteral("info.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        QString error;
        const int pages = box.printInfo(&printer, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished());
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so their number must equal the page count
        // that printInfo returned. The title has to appear just as often, once on each page.
        QCOMPARE(text.count(QLatin1Char('\f')), pages);
        QCOMPARE(text.count(QStringLiteral("About Tallyvox")), pages);
        QVERIFY(text.contains(QStringLiteral("Page %1").arg(pages)));
        QVERIFY(text.contains(QStringLiteral("Product: Tallyvox")));
        // The last of the lines numbered 0 to 99; finding it shows that the end of the list was
        // not lost at a page break.
        QVERIFY(text.contains(QStringLiteral("Line 99")));
        QVERIFY(text.contains(QStringLiteral("Time Stamp: ")));
    }

    void aboutCommandShowsAndClosesTheBox()
    {
        QMainWindow main;
        main.move(40, 30);
        main.resize(600, 400);
        main.show();
        // The window must be on screen before its frame position can be relied on, which the box's
        // position is compared with below.
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QString caption, versionShown, buildShown;
        QStringList nodes;
        QPoint position;
        bool found = false;
        // showAboutBox does not return while the box is open, so this is queued first and runs
        // inside the box's own event loop. All values are copied out before OK is clicked, because
        // the box no longer exists afterwards.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
            if (!box) {
                // Some other modal window is closed, as the test would otherwise hang in
                // showAboutBox; found stays false and the check after the call fails.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            found = true;
            caption = box->windowTitle();
            // The widgets are looked up by object name and used without a null check, so
            // lblVersion, lblBuild and btnOK must keep these names in the box.
            versionShown = box->findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
            buildShown = box->findChild<QLabel*>(QStringLiteral("lblBuild"))->text();
            nodes = topLevel(box->infoTree());
            position = box->pos();
            box->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        showAboutBox(&main, ApplicationFacts{3, std::nullopt, 5, 0});
        QVERIFY(found);
        QCOMPARE(caption, QStringLiteral("About Tallyvox"));
        // The label shows the program's own version, not the box's empty text.
        QVERIFY(versionShown.startsWith(QStringLiteral(TALLYVOX_VERSION ".")));
        QCOMPARE(versionShown, tvx::app::versionText());
        // Only the shape is checked, since revision, date and library versions change from build
        // to build; a build without a date says unknown.
        QVERIFY2(QRegularExpression(QStringLiteral("^Build \\S+ of (\\d{4}-\\d{2}-\\d{2}|unknown); Qt [0-9.]+, ICU [0-9.]+, "
                                                   "SQLite 3\\.[0-9.]+$"))
                     .match(buildShown)
                     .hasMatch(),
                 qPrintable(buildShown));
        QCOMPARE(nodes, (QStringList{"Operating System", "Memory Information", "Display Information",
                                     "Processor Information", "Tallyvox Application Info"}));
        // The box opens 100 pixels right of and 50 below the outer corner of the main window,
        // title bar included. With that corner at 40, 30 it would be at 140, 80.
        QCOMPARE(position, main.frameGeometry().topLeft() + QPoint(100, 50));
        // The box must be destroyed and not just hidden, or each use of the command would leave
        // one more child in the main window.
        QVERIFY(main.findChildren<AboutDialog*>().isEmpty());
    }

private:
    // One folder serves all tests of the object and is deleted along with it, so the tests use
    // different file names in it.
    QTemporaryDir m_home;
};

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// after the class because the class is declared in a .cpp file.
QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
