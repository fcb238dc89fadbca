// Printing the report view to PDF and reading it back with pdftotext: the
// header and footer lines of every page, the column captions, the rows, group
// headings, selected rows only, and the print dialog.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/widgets/ReportPrint.h"
#include "print/ReportPages.h"
#include "app/widgets/ReportView.h"
#include "core/report/ReportModel.h"
#include "core/settings/IniFile.h"

using namespace tvx;
using namespace tvx::app;

namespace {

constexpr int32_t kMar15_2024 = 1710460800;  // 2024-03-15 00:00 UTC; the tests show UTC

// The record starts from the empty one, so a field not set here keeps the empty record's value.
// The time is the day's midnight plus the seconds given: 21600 gives 06:00:00 on 15 March 2024.
AuditRecord playCart(int secondsOfDay, const std::string& cart, const std::string& desc)
{
    AuditRecord r = makeEmptyAuditRecord();
    r.TransactionType = ttPlayCart;
    r.Status = stOk;
    r.Ch = 2;
    r.RealTime = kMar15_2024 + secondsOfDay;
    setFieldText(r.CartNo, cart);
    setFieldText(r.Description, desc);
    return r;
}

// count rows from 06:00 on, one every 90 seconds: carts C0000, C0001, ...
AuditRecordArray day(int count)
{
    // Rows come in ascending time: row 2 is at 21600 + 180 seconds, 06:03:00, and row 149 at
    // 09:43:30. A full hour holds 40 rows, which the expected group counts below rely on. The cart
    // number is padded to four digits, so tests can count rows by searching for C and four digits.
    AuditRecordArray records;
    for (int i = 0; i < count; ++i)
        records.push_back(playCart(6 * 3600 + i * 90, QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')).toStdString(),
                                   "Spot " + std::to_string(i)));
    return records;
}

// Gives one text per page, or an empty list when pdftotext cannot be started, takes over a minute
// or ends with an error. Callers compare the size with the page count, so such a failure shows up
// there.
QStringList pdfPages(const QString& fileName)
{
    QProcess process;
    // The layout option keeps the columns side by side as on the paper, and the final dash sends
    // the text to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so splitting leaves an empty piece after the last
    // page. Only that one piece is removed; a blank page before it still counts.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

// Each test calls open() or builds its own view and report, prints into a new file of the
// temporary folder and checks the text pdfPages() reads back. The callbacks also note the printed
// page numbers, so the page order can be checked without the PDF.
class ReportPrintTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_pdfCount = 0;
    // Declared before the view, so it is destroyed after it: the view was handed a plain pointer
    // to this report.
    std::unique_ptr<ReportModel> m_report;
    std::unique_ptr<ReportView> m_view;
    // Page numbers in the order the print reported them, added up over all prints since the last
    // open().
    std::vector<int> m_pagesPrinted;

    void open(int rows)
    {
        // The new view replaces the old one first. The old view is thus gone before the report it
        // points to is replaced on the next line.
        m_view = std::make_unique<ReportView>();
        m_report = std::make_unique<ReportModel>();
        m_view->setReport(m_report.get());
        m_view->beginUpdate();
        QVERIFY(m_report->fillReportView(day(rows), DstState{}));
        m_view->endUpdate();
        m_pagesPrinted.clear();
    }

    // The window's texts, taken from the report when a page asks for them.
    ReportPrintCallbacks callbacks()
    {
        // Reads the report anew on each call instead of keeping a copy. When the print dialog
        // switches the view, the header therefore names the view active during the print. The
        // fixed time 14:05 is what the tests expect as 2:05 PM.
        const auto info = [this] {
            ReportPrintInfo i;
            i.StationName = "WXYZ";
            i.ReportDate = encodeDate(2024, 3, 15);
            i.ViewTitle = m_report->activeView().Title;
            i.SortCaption = m_report->sortCaption();
            i.TransactionTypes = m_report->filter().TransactionTypes;
            i.Statuses = m_report->filter().StatusTypes;
            i.Channels = m_report->filter().Channels;
            i.CartFilterName = m_report->cartFilterName();
            i.AuditFilePath = "/audit/031524S7.ADT";
            i.Now = encodeDate(2024, 3, 16) + encodeTime(14, 5, 0);
            return i;
        };
        ReportPrintCallbacks c;
        // info is copied into both functions, so they stay usable after this method returns. They
        // still reach the report through this object, which must outlive them.
        c.Header = [info](int line, int, int) { return printHeaderTexts(info(), line); };
        c.Footer = [info](int line, int page, int count) { return printFooterTexts(info(), line, page, count); };
        c.PagePrinted = [this](int page) { m_pagesPrinted.push_back(page); };
        return c;
    }

    // The number goes up before it is used, so the first file is report1.pdf. A new name for each
    // print means a failed print cannot be mistaken for an earlier file.
    QString nextPdf() { return m_dir.filePath(QStringLiteral("report%1.pdf").arg(++m_pdfCount)); }

    // Prints the active view straight to a landscape Letter PDF; the pages' text.
    QStringList printToPdf(bool groupHeadings, const std::vector<uint32_t>* onlyRows, int* pages = nullptr)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = nextPdf();
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Landscape);
        QString error;
        // A null onlyRows prints all rows; otherwise it holds row numbers. The return value is the
        // number of pages.
        const int n = printReportPages(*m_report, printer, callbacks(), groupHeadings, onlyRows, &error);
        if (pages != nullptr)
            *pages = n;
        // No page means the print failed. The reason is only logged here; the caller's checks on
        // pages or text make the test fail.
        if (n == 0)
            qWarning() << error;
        return pdfPages(file);
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the tests, so the program folder already points into the
        // temporary folder when the first report is made.
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path().toStdString());
    }

    void smallReportPrintsHeadersFootersCaptionsAndRows()
    {
        open(3);
        int pages = 0;
        const QStringList text = printToPdf(true, nullptr, &pages);
        QCOMPARE(pages, 1);
        QCOMPARE(text.size(), 1);
        const QString& page = text.first();
        // Finding each text first also gives the order checks below their meaning: indexOf returns
        // -1 for a missing text, which would count as coming before everything.
        for (const char* expected :
             {"WXYZ Audit Report for March 15, 2024", "03/16/2024 2:05 PM", "[ Default View - Sorted on Real Time ]",
              "Selected Txn Types: 23, Selected Sts Types: 34, Selected Channel Numbers:", "Cart Filter: --- (All Carts) ---",
              "/audit/031524S7.ADT", "Tallyvox Copyright (c) Tallyvox. All rights reserved.", "Page 1 of 1", "Action",
              "CartNo", "Description", "Agency", "Status", "06:00:00", "06:03:00", "C0002", "Spot 1"})
            QVERIFY2(page.contains(QString::fromLatin1(expected)), expected);
        // Header lines come before the captions, the captions before the rows, the footer last.
        QVERIFY(page.indexOf(QStringLiteral("Audit Report for")) < page.indexOf(QStringLiteral("Description")));
        QVERIFY(page.indexOf(QStringLiteral("Description")) < page.indexOf(QStringLiteral("06:00:00")));
        QVERIFY(page.indexOf(QStringLiteral("06:03:00")) < page.indexOf(QStringLiteral("Page 1 of 1")));
        QCOMPARE(m_pagesPrinted, std::vector<int>{1});
    }

    // The longest value of every field, in both orientations: every printed
    // row's times, length, cart number and status appear whole; each page has
    // its header and footer texts once and counts its pages right.
    void longestValuesPrintWholeInBothOrientations_data()
    {
        // The orientation travels as a plain int and is cast back where the PDF is written; QFETCH
        // must name the same type as the column.
        QTest::addColumn<int>("orientation");
        QTest::newRow("landscape") << int(QPageLayout::Landscape);
        QTest::newRow("portrait") << int(QPageLayout::Portrait);
    }

    void longestValuesPrintWholeInBothOrientations()
    {
        QFETCH(int, orientation);
        int widestStatus = 0;
        QFont probe(QStringLiteral("Arial"));
        const QFontMetrics probeMetrics(probe);
        // Finds the status code whose text is widest in Arial by measuring them all. On equal
        // widths the lower code stays, as only a wider text replaces it.
        for (int code = 0; code <= kLastKnownStatus; ++code)
            if (probeMetrics.horizontalAdvance(QString::fromStdString(statusToStr(code))) >
                probeMetrics.horizontalAdvance(QString::fromStdString(statusToStr(widestStatus))))
                widestStatus = code;
        AuditRecordArray records;
        for (int i = 0; i < 120; ++i) {
            // Rows are 613 seconds apart, from 00:00:07 to 20:15:54 for row 119, so all times
            // differ and stay within the day. The cart numbers alternate between wide letters and
            // digits, both at eight characters.
            AuditRecord r = playCart(i * 613 + 7, i % 2 ? "WMWMWMWM" : "88888888",
                                     "A description of 25 char " + std::to_string(i));
            // Nearly an hour earlier, which puts the first row's log time on the day before, at
            // 23:00:08.
            r.LogTime = r.RealTime - 3599;
            // The value counts hundredths of a second: 359999.99 seconds times 100. Taking off i
            // gives every row its own length to look for.
            r.Length = 35999999 - i; // 99:59:59.99 and below
            // Every third row gets the widest status; the others run through codes below 34, so
            // long and short texts stand in the same column.
            r.Status = static_cast<uint16_t>(i % 3 == 0 ? widestStatus : i % 34);
            r.Seq = 255;
            r.Ch = 8;
            setFieldText(r.CustNo, "WWWWWWW");
            setFieldText(r.AgencyTape, "WWWWWWWWWWWWWWWW");
            setFieldText(r.WindowName, "XS-FUNCTION-NAME-THIRTY-CHARS!");
            records.push_back(r);
        }
        m_view = std::make_unique<ReportView>();
        m_report = std::make_unique<ReportModel>();
        m_view->setReport(m_report.get());
        m_view->beginUpdate();
        QVERIFY(m_report->fillReportView(std::move(records), DstState{}));
        m_view->endUpdate();

        const QString file = nextPdf();
        QString error;
        const int pages = print::writeReportPdf(*m_report, file,
                                                {QPageLayout::Orientation(orientation), print::PaperSize::Letter, {}},
                                                callbacks(), true, &error);
        QVERIFY2(pages >= 2, qPrintable(error));
        const QStringList text = pdfPages(file);
        QCOMPARE(text.size(), pages);
        const QString all = text.join(QLatin1Char('\n'));
        // p is a position in the displayed list. The search covers the text of all pages, since
        // the page a row lands on is not known here. A value cut short on paper would not match
        // the full display text.
        for (std::size_t p = 0; p < m_report->countDisplayed(); ++p)
            for (ReportField field : {rfRealTime, rfLogTime, rfLength, rfCartNo, rfStatus, rfCustNo, rfFunction}) {
                const QString value = QString::fromStdString(m_report->displayText(p, field));
                QVERIFY2(all.contains(value), qPrintable(QStringLiteral("row %1: %2").arg(p).arg(value)));
            }
        for (int p = 0; p < pages; ++p) {
            // Exactly one match is asked for, so a header or footer line that is missing or drawn
            // twice on a page fails.
            for (const QString& once : {QStringLiteral("WXYZ Audit Report for March 15, 2024"),
                                        QStringLiteral("Tallyvox Copyright (c) Tallyvox. All rights reserved."),
                                        QStringLiteral("/audit/031524S7.ADT"),
                                        QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)})
                QVERIFY2(text[p].count(once) == 1, qPrintable(once + QStringLiteral(" on page %1").arg(p + 1)));
        }
    }

    // A group that runs over a page break is named again at the top of the
    // next page.
    void continuedGroupIsNamedAtTheTopOfThePage()
    {
        open(150);
        QVERIFY(m_report->setActiveView(kViewHourGroup));
        int pages = 0;
        const QStringList text = printToPdf(true, nullptr, &pages);
        QVERIFY(pages >= 2);
        int continued = 0;
        // Starts at the second page, as the first one always opens with a new group. Each later
        // page must show some heading.
        for (int p = 1; p < pages; ++p) {
            const qsizetype heading = text[p].indexOf(QRegularExpression(QStringLiteral("Hour: \\d+ \\(\\d+\\)")));
            QVERIFY2(heading >= 0, qPrintable(QStringLiteral("page %1 has no group heading").arg(p + 1)));
            if (text[p].contains(QStringLiteral("(continued)")))
                ++continued;
        }
        // One continued heading is enough: a page break may also fall exactly between two groups,
        // and then the next page starts with a fresh heading.
        QVERIFY(continued >= 1);
    }

    // The column layout: values never narrower than needed, free texts
    // shortened first and never below their minimum, the page filled.
    void columnLayout_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<bool>("fits");
        // natural, needed, minimum, free: time(100, 120), desc(300, free min 150), status(80, 90)
        QTest::newRow("room to spare: scaled up") << 1000 << QList<int>{235, 588, 177} << true;
        // The fixed columns take 120 + 90 = 210, which leaves 240 for the free text: less than its
        // natural 300 but above its minimum of 150.
        QTest::newRow("free text shortened") << 450 << QList<int>{120, 240, 90} << true;
        // Only 90 would be left for the free text, so it stays at 150. The widths then add up to
        // 360 on a page of 300, and the layout reports that it does not fit.
        QTest::newRow("too narrow: minimum, not fitting") << 300 << QList<int>{120, 150, 90} << false;
    }

    void columnLayout()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, widths);
        QFETCH(bool, fits);
        // On the page of 1000, the larger of natural and needed width gives 120, 300 and 90,
        // together 510. Scaled by 1000/510 these become about 235, 588 and 176; the last column is
        // 177 so that the sum reaches 1000.
        const std::vector<print::PrintColumnNeeds> needs = {
            {100, 120, 0, false}, {300, 0, 150, true}, {80, 90, 0, false}};
        std::vector<print::PrintColumnLayout> out;
        QCOMPARE(print::layoutPrintColumns(needs, page, out), fits);
        QCOMPARE(int(out.size()), 3);
        // Sums the widths so far: every column must start exactly where the one before it ends.
        int left = 0;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(out[std::size_t(i)].Left, left);
            QCOMPARE(out[std::size_t(i)].Width, widths[i]);
            left += widths[i];
        }
        // Only a layout that fits has to fill the page to the last unit; the one that does not fit
        // runs past it.
        if (fits)
            QCOMPARE(left, page);
    }

    void longGroupedReportRunsOverPages()
    {
        open(150);  // 06:00 to 09:43:30
        QVERIFY(m_report->setActiveView(kViewHourGroup));
        int pages = 0;
        const QStringList text = printToPdf(true, nullptr, &pages);
        QVERIFY(pages >= 2);
        QCOMPARE(text.size(), pages);
        std::vector<int> expectedPages;
        int rowsSeen = 0;
        for (int p = 0; p < pages; ++p) {
            expectedPages.push_back(p + 1);
            QVERIFY(text[p].contains(QStringLiteral("[ Group By Hour View - Sorted on Real Time ]")));
            QVERIFY(text[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
            QVERIFY(text[p].contains(QStringLiteral("Description")));
            // Cart numbers are counted rather than descriptions, because each row prints one and
            // no heading or footer holds that pattern. A row lost or repeated at a page break
            // changes the total.
            rowsSeen += int(text[p].count(QRegularExpression(QStringLiteral("\\bC\\d{4}\\b"))));
        }
        // Must come before the second print below, which adds its own page numbers to the same
        // list.
        QCOMPARE(m_pagesPrinted, expectedPages);
        QCOMPARE(rowsSeen, 150);
        const QString all = text.join(QLatin1Char('\n'));
        // Rows 0 to 39 fall into hour 6, and so on; hour 9 starts with row 120 and holds the
        // remaining 30. The count is that of the whole group, even when a page break divides it.
        for (const char* heading : {"Hour: 6 (40)", "Hour: 7 (40)", "Hour: 8 (40)", "Hour: 9 (30)"})
            QVERIFY2(all.contains(QString::fromLatin1(heading)), heading);
        QVERIFY(!all.contains(QStringLiteral("Hour: 10")));

        // Without headings no group line is printed.
        QVERIFY(!printToPdf(false, nullptr).join(QLatin1Char('\n')).contains(QStringLiteral("Hour:")));
    }

    void selectedRowsOnlyWithPrintedCounts()
    {
        open(150);
        QVERIFY(m_report->setActiveView(kViewHourGroup));
        const std::vector<uint32_t> rows{5, 41, 42, 149};  // row numbers: 06:07:30, 07:01:30, 07:03:00, 09:43:30
        const QString all = printToPdf(true, &rows).join(QLatin1Char('\n'));
        for (const char* expected : {"Hour: 6 (1)", "Hour: 7 (2)", "Hour: 9 (1)", "C0005", "C0041", "C0042", "C0149"})
            QVERIFY2(all.contains(QString::fromLatin1(expected)), expected);
        // The counts in the headings are those of the printed rows, and hour 8, with none of its
        // 40 rows chosen, gets no heading at all.
        QVERIFY(!all.contains(QStringLiteral("Hour: 8")));
        QCOMPARE(int(all.count(QRegularExpression(QStringLiteral("\\bC\\d{4}\\b")))), 4);
    }

    void printDialogPrintsTheChosenViewAndRestoresTheList()
    {
        open(10);
        // Cleared first, so that the check at the end can tell whether switching views for the
        // print left the mark set.
        m_report->setChangedSinceTemplate(false);
        // The default view is sorted on time, so positions 2 and 7 are carts C0002 and C0007.
        m_view->selectPositions({2, 7});
        ReportPrintOptions options;
        options.SelectedOnly = true;  // preset by the window
        const QString file = nextPdf();

        // Cancel prints nothing and keeps the options.
        QTimer::singleShot(0, [] {
            // printReportWithDialog() returns only after the dialog closes. The timer is therefore
            // set before the call and fires inside the dialog's own event loop, where the dialog
            // is the active modal widget.
            auto* dialog = qobject_cast<ReportPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->reject();
        });
        QVERIFY(!printReportWithDialog(*m_view, options, callbacks()));
        QVERIFY(options.SelectedOnly);
        QVERIFY(m_pagesPrinted.empty());

        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<ReportPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Audit Report"));
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("rbLandscape"))->isChecked());
            QVERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("chkSelectedOnly"))->isChecked());
            auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("cbPrinter"));
            printer->setCurrentIndex(printer->count() - 1);  // the PDF file
            auto* views = dialog->findChild<QComboBox*>(QStringLiteral("cbView"));
            // The box is searched by the caption shown to the user, while the options afterwards
            // hold the view's internal name.
            views->setCurrentIndex(views->findText(QStringLiteral("Group By Hour")));
            dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(file);
            dialog->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        });
        // Created after the cancelled run, so it counts only the changes of the real print, which
        // must be exactly two.
        QSignalSpy busy(m_view.get(), &ReportView::busyChanged);
        QVERIFY(printReportWithDialog(*m_view, options, callbacks()));
        QCOMPARE(options.ViewName, std::string(kViewHourGroup));
        QCOMPARE(options.Orientation, QPageLayout::Landscape);
        QCOMPARE(busy.count(), 2);

        const QString all = pdfPages(file).join(QLatin1Char('\n'));
        // All ten rows lie between 06:00:00 and 06:13:30, so the two selected ones form a single
        // group, counted as 2.
        for (const char* expected : {"[ Group By Hour View - Sorted on Real Time ]", "Hour: 6 (2)", "C0002", "C0007"})
            QVERIFY2(all.contains(QString::fromLatin1(expected)), expected);
        QVERIFY(!all.contains(QStringLiteral("C0003")));

        // The list is back as it was.
        QCOMPARE(m_report->activeView().Name, std::string(kViewDefault));
        QVERIFY(!m_report->changedSinceTemplate());
        QVERIFY(!m_view->hasGrouping());
        // The selection must survive the change to the grouped view and back, at the same
        // positions as before.
        QCOMPARE(m_view->selectedPositions(), (std::vector<std::size_t>{2, 7}));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ReportPrintTest)
#include "ReportPrintTest.moc"
