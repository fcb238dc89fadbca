// Plain text page printing, printed to PDF and read back with pdftotext.

#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/widgets/PlainTextPrinter.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

namespace {

// The family is whatever the system offers as its fixed font, so expected line counts must leave
// some room for differing text heights.
QFont monoFont(int pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    return font;
}

// Numbers start at 1 and are padded to three digits, the form numbersOn looks for. A count above
// 999 would give lines it does not find.
QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
    return lines;
}

// The text of each page of a PDF file, in layout mode.
QStringList pdfPages(const QString& fileName)
{
    // "-layout" keeps the text of one line together in one row, and "-" sends the result to
    // standard output. On failure the list is empty, so callers compare its size before they use a
    // page.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so one page splits into its text and an empty
    // rest, which is removed.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The numbered lines ("L001" ...) found on a page, in order.
QStringList numbersOn(const QString& page)
{
    QStringList found;
    // The word boundaries keep longer numbers from matching in part.
    static const QRegularExpression number(QStringLiteral("\\bL\\d{3}\\b"));
    for (auto it = number.globalMatch(page); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

class PlainTextPrinterTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Raised for each printer, so no two tests share a file. The checks that no file exists depend
    // on this.
    int m_pdfCount = 0;

    // A 600-dpi Letter PDF printer with the given unprintable borders (inches).
    std::unique_ptr<QPrinter> pdfPrinter(const QMarginsF& borders = {})
    {
        // The resolution is fixed because the expected positions are given in pixels. With full
        // page off, the painter's origin is the corner of the printable area, not of the paper,
        // and the page margins play the part of the unprintable borders.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_dir.filePath(QStringLiteral("out%1.pdf").arg(++m_pdfCount)));
        printer->setResolution(600);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageOrientation(QPageLayout::Portrait);
        printer->setFullPage(false);
        printer->setPageMargins(borders, QPageLayout::Inch);
        return printer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tvx::setProgramFolder(m_dir.path().toStdString());
    }

    void linesPerPage_data()
    {
        QTest::addColumn<QMarginsF>("borders");
        QTest::addColumn<float>("bottomMargin");
        QTest::addColumn<float>("linesPerInch");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("expected");
        // 600 dpi, 11-inch paper, top margin 0.75 inch: lines start at 450 px
        // and fit while their top is at most (bottom - text height).
        QTest::newRow("list dialog layout") << QMarginsF() << 1.0f << 6.0f << 9 << 55;
        QTest::newRow("8 lines per inch") << QMarginsF() << 1.0f << 8.0f << 9 << 73;
        // The pitch stays at 100 px, but the text is now over 150 px high, so the line at 5850 no
        // longer fits.
        QTest::newRow("large font") << QMarginsF() << 1.0f << 6.0f << 20 << 54;
        // The larger of margin and border counts, so the bottom rises to 6600 - 1200 = 5400.
        QTest::newRow("printer bottom border wins") << QMarginsF(0, 0, 0, 2.0) << 1.0f << 6.0f << 9 << 49;
        // Lines start at 600 instead of 450, which costs one line.
        QTest::newRow("printer top border wins") << QMarginsF(0, 1.0, 0, 0) << 1.0f << 6.0f << 9 << 54;
    }

    void linesPerPage()
    {
        QFETCH(QMarginsF, borders);
        QFETCH(float, bottomMargin);
        QFETCH(float, linesPerInch);
        QFETCH(int, pointSize);
        QFETCH(int, expected);
        const QStringList lines = numberedLines(120);
        auto printer = pdfPrinter(borders);
        QString error;
        // The margins go in as left, right, top, bottom, in inches. The false before them asks for
        // a real print, not just a count.
        const int pages = printPlainText(lines, monoFont(pointSize), false, 0.75f, 0.5f, 0.75f, bottomMargin,
                                         linesPerInch, printPlainTextHeader, printPlainTextFooter, QStringLiteral("Numbers"),
                                         printer.get(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Rounds up: 120 lines at 55 a page give (120 + 54) / 55 = 3.
        const int expectedPages = (lines.size() + expected - 1) / expected;
        QCOMPARE(pages, expectedPages);

        const QStringList text = pdfPages(printer->outputFileName());
        QCOMPARE(text.size(), expectedPages);
        QCOMPARE(numbersOn(text[0]), lines.mid(0, expected));
        // Every row fits fewer than 120 lines on a page, so a second page exists. It may be short:
        // at 73 lines a page it holds the remaining 47.
        QCOMPARE(numbersOn(text[1]), lines.mid(expected, expected));
        for (int page = 0; page < expectedPages; ++page) {
            QVERIFY(text[page].contains(QStringLiteral("Numbers")));
            QVERIFY(text[page].contains(QStringLiteral("Page %1").arg(page + 1)));
        }
    }

    void titleAndDecorations_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("printed");
        QTest::newRow("given title") << QStringLiteral("Audit Files: Information") << QStringLiteral("Audit Files: Information");
        // Without a title, a fixed default is printed.
        QTest::newRow("empty title") << QString() << QStringLiteral("Norhaven Print Results");
    }

    void titleAndDecorations()
    {
        QFETCH(QString, title);
        QFETCH(QString, printed);
        auto printer = pdfPrinter();
        const QStringList lines{QStringLiteral("first line"), QStringLiteral("Date\tMod File")};
        QCOMPARE(printPlainText(lines, monoFont(9), false, 0.75f, 0.5f, 0.75f, 1.0f, 6.0f, printPlainTextHeader,
                                printPlainTextFooter, title, printer.get()),
                 1);
        const QStringList text = pdfPages(printer->outputFileName());
        QCOMPARE(text.size(), 1);
        const QStringList rows = text[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The title is above the lines, the page number below them.
        const auto rowOf = [&](const QString& part) {
            for (int i = 0; i < rows.size(); ++i)
                if (rows[i].contains(part))
                    return i;
            return -1;
        };
        // Needed before the comparisons: a missing title gives -1, which would pass as standing
        // above the first line.
        QVERIFY(rowOf(printed) >= 0);
        QVERIFY(rowOf(printed) < rowOf(QStringLiteral("first line")));
        QVERIFY(rowOf(QStringLiteral("first line")) < rowOf(QStringLiteral("Page 1")));
        QVERIFY(!text[0].contains(QStringLiteral("Page 2")));
    }

    // A line wider than the page runs on; it is neither wrapped nor cut
    // short, and the next line keeps its place.
    void longLineIsNotWrapped()
    {
        auto printer = pdfPrinter();
        // One line more than fits on a page. If the long line took up two rows, L055 would slip to
        // the second page and the comparison below would fail.
        QStringList lines = numberedLines(56);
        lines[0] += QStringLiteral(" ") + QString(150, QLatin1Char('x'));
        QCOMPARE(printPlainText(lines, monoFont(9), false, 0.75f, 0.5f, 0.75f, 1.0f, 6.0f, printPlainTextHeader,
                                printPlainTextFooter, {}, printer.get()),
                 2);
        const QStringList text = pdfPages(printer->outputFileName());
        QCOMPARE(text.size(), 2);
        // The x's are cut from the expected text because numbersOn returns just the numbers.
        QCOMPARE(numbersOn(text[0]), lines.mid(0, 55).replaceInStrings(QRegularExpression(QStringLiteral(" x+$")), {}));
        const QStringList rows = text[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        qsizetype first = -1;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].contains(QStringLiteral("L001")))
                first = i;
        // Guards the two rows read next.
        QVERIFY(first >= 0 && first + 1 < rows.size());
        // More x's than fit between the margins, all on the line of L001.
        QVERIFY(rows[first].count(QLatin1Char('x')) > 90);
        // A wrapped rest of the long line would stand here instead of L002.
        QVERIFY(rows[first + 1].contains(QStringLiteral("L002")));
    }

    // Jobs that print nothing: no PDF file is written.
    void jobsThatPrintNothing_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("countOnly");
        QTest::addColumn<int>("stopOnPage");
        QTest::addColumn<int>("expected");
        // An empty list still counts as one page, though no file is written.
        QTest::newRow("empty list") << 0 << false << 0 << 1;
        // 120 lines at 55 a page.
        QTest::newRow("count only") << 120 << true << 0 << 3;
        QTest::newRow("header stops on page 1") << 120 << false << 1 << 0;
        // Stopping late gives 0 as well, and the two pages before it leave no file behind.
        QTest::newRow("header stops on page 3") << 120 << false << 3 << 0;
    }

    void jobsThatPrintNothing()
    {
        QFETCH(int, lineCount);
        QFETCH(bool, countOnly);
        QFETCH(int, stopOnPage);
        QFETCH(int, expected);
        auto printer = pdfPrinter();
        // Prints the usual header and then withdraws its consent on the chosen page. Pages count
        // from 1, so 0 never stops the job.
        const PageDecorationProc header = [stopOnPage](QPainter& painter, int page, const QRect& area,
                                                        const QString& title, bool& go) {
            printPlainTextHeader(painter, page, area, title, go);
            if (page == stopOnPage)
                go = false;
        };
        // The old text must be cleared by the call. Stopping from a header is a choice of the
        // caller and reports no error.
        QString error = QStringLiteral("stale");
        QCOMPARE(printPlainText(numberedLines(lineCount), monoFont(9), countOnly, 0.75f, 0.5f, 0.75f, 1.0f, 6.0f,
                                header, printPlainTextFooter, {}, printer.get(), &error),
                 expected);
        QVERIFY(error.isEmpty());
        QVERIFY(!QFile::exists(printer->outputFileName()));
    }

    // The decoration areas and page numbers the callbacks receive.
    void decorationAreas()
    {
        auto printer = pdfPrinter(QMarginsF(1.0, 0, 0, 0));
        QList<std::pair<int, QRect>> headers, footers;
        const auto record = [](QList<std::pair<int, QRect>>& calls) {
            // The callback holds a reference to the list it fills, so the list must outlive the
            // print call. A wrong title leaves just the callback, and the missing entry then shows
            // in the comparison at the end.
            return [&calls](QPainter&, int page, const QRect& area, const QString& title, bool&) {
                QCOMPARE(title, QStringLiteral("T"));
                calls.append({page, area});
            };
        };
        // The count-only mode calls the decorations too; 60 lines at 55 a page make two pages.
        QCOMPARE(printPlainText(numberedLines(60), monoFont(9), true, 0.75f, 0.5f, 0.75f, 1.0f, 6.0f,
                                record(headers), record(footers), QStringLiteral("T"), printer.get()),
                 2);
        // The 1-inch printer border raises the left edge to 600 px, which is 0
        // in the printable area; right: 5100 - 300 - 600; bottom: 6600 - 600.
        const QRect header(0, 0, 4200, 450);
        // The footer gets the whole bottom margin, from 6000 down to the paper's edge at 6600.
        const QRect footer(0, 6000, 4200, 600);
        QCOMPARE(headers, (QList<std::pair<int, QRect>>{{1, header}, {2, header}}));
        QCOMPARE(footers, (QList<std::pair<int, QRect>>{{1, footer}, {2, footer}}));
    }

    void noRoomForLines_data()
    {
        QTest::addColumn<float>("leftMargin");
        QTest::addColumn<float>("topMargin");
        QTest::addColumn<float>("bottomMargin");
        QTest::addColumn<float>("linesPerInch");
        QTest::addColumn<QString>("error");
        const QString tooLarge = QStringLiteral(
            "vxPrintStrings: the supplied margins are too large, there is no area to print left on the page.");
        // 8 + 0.5 inches is exactly the paper's width, so an area of no width is already refused.
        QTest::newRow("left meets right") << 8.0f << 0.75f << 1.0f << 6.0f << tooLarge;
        // Likewise 6 + 5 inches uses up the height of 11.
        QTest::newRow("top meets bottom") << 0.75f << 6.0f << 5.0f << 6.0f << tooLarge;
        // 0.01 inch is left, about 6 px. The margins pass, but no line fits, hence the other
        // message.
        QTest::newRow("area lower than a line") << 0.75f << 5.0f << 5.99f << 6.0f
                                                << QStringLiteral("vxPrintStrings: the line pitch or the font leaves no room for a line on the page.");
        // No pitch can be worked out from 0 lines per inch, so the job is refused.
        QTest::newRow("no line pitch") << 0.75f << 0.75f << 1.0f << 0.0f
                                       << QStringLiteral("vxPrintStrings: the line pitch or the font leaves no room for a line on the page.");
    }

    void noRoomForLines()
    {
        QFETCH(float, leftMargin);
        QFETCH(float, topMargin);
        QFETCH(float, bottomMargin);
        QFETCH(float, linesPerInch);
        QFETCH(QString, error);
        auto printer = pdfPrinter();
        QString message;
        // A refused job returns 0 like a stopped one; the message is what tells them apart.
        QCOMPARE(printPlainText(numberedLines(3), monoFont(9), false, leftMargin, 0.5f, topMargin, bottomMargin,
                                linesPerInch, printPlainTextHeader, printPlainTextFooter, {}, printer.get(), &message),
                 0);
        QCOMPARE(message, error);
        QVERIFY(!QFile::exists(printer->outputFileName()));
    }
};

QTEST_MAIN(PlainTextPrinterTest)
#include "PlainTextPrinterTest.moc"
