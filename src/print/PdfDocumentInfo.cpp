/*
 * Builds the title, subject and other document information for PDFs and adds it to files Qt has
 * already written. addPdfDocumentInfo works on bytes in memory: it appends a new information
 * object, a short cross-reference table and a trailer that points back to the earlier table,
 * leaving the existing content as it was. addPdfDocumentInfoToFile wraps it for a file on disk.
 * The byte offsets are taken while appending, so the pieces must be added in file order.
 */
#include "print/PdfDocumentInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <string>
#include <sys/stat.h>

#include "core/util/DateTime.h"
#include "core/util/FileUtil.h"

namespace tvx::print {

namespace {

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A PDF text string as UTF-16BE in hex, with its byte order mark: no byte of
// the text needs escaping, whatever it holds.
QByteArray pdfText(const QString& text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    out += '>';
    return out;
}

// The value of a trailer entry such as "/Size 12" or "/Root 2 0 R".
QByteArray trailerEntry(const QByteArray& trailer, const char* pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(trailer));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace

QString pdfAuthor()
{
    return QStringLiteral("Tallyvox");
}

QString pdfCreator()
{
    return QStringLiteral("Tallyvox " TALLYVOX_VERSION);
}

// An empty custom title falls back to the centre text of the first header line, even when the flag
// is set. The subject names a range of days only for a report over several days.
PdfDocumentInfo reportPdfInfo(const ReportPrintInfo& info)
{
    PdfDocumentInfo document;
    document.Title = info.HasCustomTitle && !info.CustomTitle.empty() ? latin1(info.CustomTitle)
                                                                      : latin1(printHeaderTexts(info, 0).Centre);
    const std::string days = info.MultiDay ? formatDateTime("mm/dd/yyyy", info.FirstDay) + " - " +
                                                 formatDateTime("mm/dd/yyyy", info.LastDay)
                                           : formatDateTime("mm/dd/yyyy", info.ReportDate);
    document.Subject = latin1("Audit report for " + info.StationName + ", " + days);
    return document;
}

PdfDocumentInfo affidavitPdfInfo(const Affidavit& affidavit)
{
    return {latin1(std::string(kAffidavitTitle) + " - " + affidavit.subject()),
            latin1("Affidavit of performance for " + affidavit.subject() + ", " + affidavit.periodText())};
}

// The checks all come before the first append, so false means pdf is unchanged. A later trailer
// overrides an earlier one, which is how the new /Info takes the place of Qt's.
bool addPdfDocumentInfo(QByteArray& pdf, const PdfDocumentInfo& document)
{
    const qsizetype startXref = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer", startXref);
    if (startXref < 0 || trailerAt < 0)
        return false;
    const QByteArray trailer = pdf.mid(trailerAt, startXref - trailerAt);
    bool ok = false;
    // Takes the number after the nine letters of "startxref": from "startxref\n1234\n%%EOF" it
    // gets 1234. Anything that is not a number leaves ok false.
    const QByteArray previous = pdf.mid(startXref + 9, 32).trimmed().split('\n').value(0).trimmed();
    previous.toLongLong(&ok);
    const QByteArray size = trailerEntry(trailer, R"(/Size\s+(\d+))");
    const QByteArray root = trailerEntry(trailer, R"(/Root\s+(\d+\s+\d+\s+R))");
    // An encrypted file would need these strings encrypted as well, so it is refused.
    if (!ok || size.isEmpty() || root.isEmpty() || trailer.contains("/Encrypt"))
        return false;
    const QByteArray id = trailerEntry(trailer, R"((/ID\s*\[[^\]]*\]))");
    // Qt's own information dictionary says when the file was made.
    QByteArray created;
    if (const qsizetype at = pdf.indexOf("/CreationDate ("); at >= 0) {
        const qsizetype end = pdf.indexOf(')', at);
        // The slice starts at the opening parenthesis, 14 characters in, and includes the closing
        // one, so it can be written back as a complete PDF string.
        if (end > at)
            created = pdf.mid(at + 14, end - at - 13);
    }

    if (!pdf.endsWith('\n'))
        pdf += '\n';
    // /Size is one more than the highest object number, so it is the first free one: with /Size 12
    // the new object is 12 and the new /Size is 13.
    const QByteArray object = size;
    // Taken after the newline is added and before the object is, because the table entry must hold
    // the exact offset of the object's first byte.
    const qsizetype objectAt = pdf.size();
    pdf += object + " 0 obj\n<<\n/Title " + pdfText(document.Title) + "\n/Author " + pdfText(pdfAuthor()) +
           "\n/Subject " + pdfText(document.Subject) + "\n/Creator " + pdfText(pdfCreator()) + "\n/Producer " +
           pdfText(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())) + '\n';
    if (!created.isEmpty())
        pdf += "/CreationDate " + created + '\n';
    pdf += ">>\nendobj\n";
    const qsizetype xrefAt = pdf.size();
    // A table entry must be exactly 20 bytes, so the offset is padded to ten digits and the space
    // before the newline has to stay.
    pdf += "xref\n" + object + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(object.toLongLong() + 1) + "\n/Root " + root + "\n/Info " +
           object + " 0 R\n/Prev " + previous + '\n';
    if (!id.isEmpty())
        pdf += id + '\n';
    pdf += ">>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return true;
}

// Returns false only when reading or writing fails. A path that is missing or is not a regular
// file, such as a pipe, counts as success and is left alone, since it can't be read back and
// replaced.
bool addPdfDocumentInfoToFile(const QString& fileName, const PdfDocumentInfo& document, QString* errorMessage)
{
    const auto fail = [&](const QString& why) {
        if (errorMessage != nullptr)
            *errorMessage = QStringLiteral("The PDF file could not be written: ") + fileName + QStringLiteral(": ") + why;
        return false;
    };
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QByteArray pdf = file.readAll();
    file.close();
    if (!addPdfDocumentInfo(pdf, document))
        return true; // not as Qt writes a PDF: left as it is
    std::string error;
    // The whole new content is handed over in one call, after the file has been read and closed.
    if (!writeFileAtomically(QFile::encodeName(fileName).toStdString(),
                             std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), &error))
        return fail(QString::fromStdString(error));
    return true;
}

QPageSize pageSizeOf(PaperSize paper)
{
    switch (paper) {
    case PaperSize::A4: return QPageSize(QPageSize::A4);
    case PaperSize::Legal: return QPageSize(QPageSize::Legal);
    default: return QPageSize(QPageSize::Letter);
    }
}

} // namespace tvx::print
