// The PDF files the program writes: their paper (the locale's unless chosen)
// and their document information (Title, Author, Subject, Creator) as
// pdfinfo reads them.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "core/engine/LocalTime.h"
#include "core/report/ReportModel.h"
#include "core/util/DateTime.h"
#include "print/PdfDocumentInfo.h"
#include "print/ReportPages.h"

using namespace tvx;
using namespace tvx::print;

namespace {

// pdfinfo's "Name: value" lines, by name.
QMap<QString, QString> pdfInfo(const QString& fileName)
{
    // Runs the pdfinfo tool and waits up to 60 seconds for it. If it cannot be started, takes too
    // long or exits with an error, the map stays empty, and the callers' comparisons then fail on
    // empty values.
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {fileName});
    QMap<QString, QString> fields;
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return fields;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The first colon ends the name, so a value with colons of its own stays whole. A line
        // with no colon, or with one at its start, is dropped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

// The station name ends in the single byte 0xE9, which is not valid UTF-8, while the expected
// texts hold U+00E9. The name therefore has to be decoded as single-byte text on its way to the
// title.
ReportPrintInfo dayInfo()
{
    ReportPrintInfo info;
    info.StationName = "KTVX Caf\xE9";
    info.ReportDate = encodeDate(2026, 12, 15);
    info.ViewTitle = "Standard";
    return info;
}

} // namespace

class PdfDocumentInfoTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void paperFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("paper");
        // The locale text doubles as the row's name. The paper travels as an int, and the test
        // casts its result the same way.
        const auto row = [](const char* locale, PaperSize paper) {
            QTest::newRow(locale) << QString::fromLatin1(locale) << int(paper);
        };
        row("en_US.UTF-8", PaperSize::Letter);
        row("fr_CA.UTF-8", PaperSize::Letter);
        row("es_MX@euro", PaperSize::Letter);
        // Lower case and no encoding suffix: the country must still be recognized.
        row("en_ph", PaperSize::Letter);
        row("en_GB.UTF-8", PaperSize::A4);
        row("de_DE", PaperSize::A4);
        row("en_AU.UTF-8", PaperSize::A4);
        // These last three name no country and fall back to A4.
        row("C", PaperSize::A4);
        row("POSIX", PaperSize::A4);
        row("", PaperSize::A4);
    }

    void paperFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, paper);
        QCOMPARE(int(paperSizeForLocale(locale.toStdString())), paper);
    }

    void paperNamesAreParsed()
    {
        // Starts at a value other than the first one expected, so the A4 check shows that the
        // parser wrote to it.
        PaperSize size = PaperSize::Letter;
        QVERIFY(parsePaperSize("A4", size));
        QCOMPARE(size, PaperSize::A4);
        QVERIFY(parsePaperSize("legal", size));
        QCOMPARE(size, PaperSize::Legal);
        QVERIFY(parsePaperSize("Letter", size));
        QCOMPARE(size, PaperSize::Letter);
        // "letters" makes sure that a known name followed by more text is refused.
        for (const char* wrong : {"", "a5", "letters", "tabloid"})
            QVERIFY2(!parsePaperSize(wrong, size), wrong);
        QCOMPARE(paperSizeName(PaperSize::A4), std::string_view("a4"));
    }

    // A report's title is the one given for it, else its title line; the
    // subject names the station and the day or days.
    void reportInfoNamesTheReport()
    {
        ReportPrintInfo info = dayInfo();
        PdfDocumentInfo document = reportPdfInfo(info);
        QCOMPARE(document.Title, QStringLiteral("KTVX Caf\u00e9 Audit Report for December 15, 2026"));
        QCOMPARE(document.Subject, QStringLiteral("Audit report for KTVX Caf\u00e9, 12/15/2026"));
        // A custom title replaces the title alone; the subject below is still built from the
        // station and the dates.
        info.HasCustomTitle = true;
        info.CustomTitle = "Nightly proof";
        // With MultiDay set, the subject takes FirstDay and LastDay instead of ReportDate.
        info.MultiDay = true;
        info.FirstDay = encodeDate(2026, 12, 1);
        info.LastDay = encodeDate(2026, 12, 15);
        document = reportPdfInfo(info);
        QCOMPARE(document.Title, QStringLiteral("Nightly proof"));
        QCOMPARE(document.Subject, QStringLiteral("Audit report for KTVX Caf\u00e9, 12/01/2026 - 12/15/2026"));
    }

    // pdfinfo reads the title, author, subject and creator of a report PDF,
    // and its pages are of the paper asked for.
    void reportPdfCarriesItsDocumentInformation()
    {
        ReportModel report;
        // A report without rows still gives one page, which the page counts below rely on.
        QVERIFY(report.fillReportView({}, DstState{}));
        const ReportPageCallbacks callbacks = pageTextCallbacks(dayInfo());
        struct Case {
            PaperSize Paper;
            QPageLayout::Orientation Orientation;
            const char* PageSize;
        };
        // pdfinfo gives sizes in points, 72 to the inch: Letter is 8.5 x 11 inches, so 612 x 792,
        // and Legal is 14 inches high, so 1008. Landscape swaps A4's sides.
        for (const Case& c : {Case{PaperSize::A4, QPageLayout::Landscape, "842 x 595 pts (A4)"},
                              Case{PaperSize::Letter, QPageLayout::Portrait, "612 x 792 pts (letter)"},
                              Case{PaperSize::Legal, QPageLayout::Portrait, "612 x 1008 pts"}}) {
            // The paper's number in the name gives each case its own file.
            const QString file = m_dir.filePath(QStringLiteral("report-%1.pdf").arg(int(c.Paper)));
            QString error;
            const PdfSetup setup{c.Orientation, c.Paper, {QStringLiteral("Nightly proof \u00e9"), QStringLiteral("Audit report for KTVX, 12/15/2026")}};
            QVERIFY2(writeReportPdf(report, file, setup, callbacks, true, &error) == 1, qPrintable(error));
            const QMap<QString, QString> info = pdfInfo(file);
            QCOMPARE(info.value(QStringLiteral("Title")), QStringLiteral("Nightly proof \u00e9"));
            QCOMPARE(info.value(QStringLiteral("Author")), QStringLiteral("Tallyvox"));
            QCOMPARE(info.value(QStringLiteral("Subject")), QStringLiteral("Audit report for KTVX, 12/15/2026"));
            QCOMPARE(info.value(QStringLiteral("Creator")), QStringLiteral("Tallyvox " TALLYVOX_VERSION));
            // The producer entry must remain Qt's own after the other fields are added.
            QCOMPARE(info.value(QStringLiteral("Producer")), QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
            QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
            QCOMPARE(info.value(QStringLiteral("Page size")), QString::fromLatin1(c.PageSize));
        }
    }

    // Bytes that do not end as a PDF of Qt's does are left as they are.
    void onlyAPdfGetsTheInformation()
    {
        QByteArray text = "not a PDF\n";
        QVERIFY(!addPdfDocumentInfo(text, {QStringLiteral("T"), QStringLiteral("S")}));
        QCOMPARE(text, QByteArray("not a PDF\n"));
        // This one has a trailer, but also an /Encrypt entry. Strings in an encrypted PDF are
        // encrypted too, so a title added as plain text would not be readable.
        QByteArray encrypted = "%PDF-1.4\ntrailer\n<<\n/Size 3\n/Root 2 0 R\n/Encrypt 5 0 R\n>>\nstartxref\n9\n%%EOF\n";
        const QByteArray before = encrypted;
        QVERIFY(!addPdfDocumentInfo(encrypted, {}));
        QCOMPARE(encrypted, before);
    }
};

QTEST_MAIN(PdfDocumentInfoTest)
#include "PdfDocumentInfoTest.moc"
