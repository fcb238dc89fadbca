#include "print/PageDrawing.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

#include "core/util/FileUtil.h"
#include "print/ReportPages.h"

namespace tvx::print {

QFont printFont(double pointSize)
{
    // Arial, or a face with its metrics, so the texts fit the print widths.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Plain letters: no ligatures, so a PDF's text reads and searches as printed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void drawLine(QPainter& painter, const QRect& rect, const PrintLineTexts& texts, const QFont& font, int gap)
{
    QFont centreFont(font);
    centreFont.setBold(texts.CentreBold);
    const QFontMetrics plain(font, painter.device());
    const QFontMetrics bold(centreFont, painter.device());
    QString centre = QString::fromStdString(texts.Centre);
    QString right = QString::fromStdString(texts.Right);
    const int rightWidth = std::min(plain.horizontalAdvance(right), rect.width() / 3);
    right = plain.elidedText(right, Qt::ElideLeft, rightWidth + 1);
    // The centre keeps clear of the right text on both sides, so it stays centred.
    const int centreRoom = std::max(0, rect.width() - 2 * (rightWidth + gap));
    centre = bold.elidedText(centre, Qt::ElideRight, centreRoom);
    const int centreWidth = centre.isEmpty() ? 0 : bold.horizontalAdvance(centre);
    const int leftRoom = std::max(0, (rect.width() - centreWidth) / 2 - (centre.isEmpty() ? rightWidth : 0) - gap);
    const QString left = elideMiddle(QString::fromStdString(texts.Left), plain, leftRoom);

    painter.setFont(font);
    painter.drawText(QRect(rect.left(), rect.top(), leftRoom, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, left);
    painter.drawText(QRect(rect.right() - rightWidth - 1, rect.top(), rightWidth + 2, rect.height()),
                     Qt::AlignRight | Qt::AlignVCenter, right);
    painter.setFont(centreFont);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, centre);
    painter.setFont(font);
}

namespace {

// Draws the pages as a PDF in memory and adds the document information; the
// number of pages drawn.
int drawPdf(QByteArray& pdf, const PdfSetup& setup, const std::function<int(QPdfWriter& writer)>& draw)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(pageSizeOf(setup.Paper));
        writer.setPageOrientation(setup.Orientation);
        writer.setResolution(600);
        writer.setCreator(pdfCreator());
        writer.setTitle(setup.Document.Title);
        pages = draw(writer);
    }
    buffer.close();
    if (pages > 0)
        addPdfDocumentInfo(pdf, setup.Document);
    return pages;
}

} // namespace

int writePdf(const QString& fileName, const PdfSetup& setup, const std::function<int(QPdfWriter& writer)>& draw,
             QString* errorMessage)
{
    static const char* const kPdfNotWritten = "The PDF file could not be written: ";
    const std::string target = fileName.toStdString();
    if (isWrittenInPlace(target)) {
        // Standard output, a device or a FIFO is written as it is, never
        // replaced: the pages are made in memory, then written in one go.
        QByteArray bytes;
        const int pages = drawPdf(bytes, setup, draw);
        if (pages == 0)
            return 0;
        std::string error;
        if (!writeFileAtomically(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                 &error)) {
            if (errorMessage != nullptr)
                *errorMessage = QString::fromLatin1(kPdfNotWritten) + QString::fromStdString(error);
            return 0;
        }
        return pages;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorMessage != nullptr)
            *errorMessage = QString::fromLatin1(kPdfNotWritten) + fileName + QStringLiteral(": ") + file.errorString();
        return 0;
    }
    QByteArray bytes;
    const int pages = drawPdf(bytes, setup, draw);
    if (pages == 0) {
        file.cancelWriting();
        return 0;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorMessage != nullptr)
            *errorMessage = QString::fromLatin1(kPdfNotWritten) + fileName + QStringLiteral(": ") + file.errorString();
        return 0;
    }
    return pages;
}

} // namespace tvx::print
