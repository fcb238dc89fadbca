/*
 * Shows how far a long walk over files has come. The walk sets header, unit and percentage from
 * outside; the window keeps the full unit text and shortens it to the label's width whenever the
 * text or the window size changes. Nothing here runs the event loop or closes the window, so both
 * are left to the caller.
 */
#include "app/multiday/ProgressWindow.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tvx::app {

namespace {

const QChar kEllipsis(0x2026);

} // namespace

QString shortenPath(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const QChar separator = QLatin1Char('/');
    QString rest = path;
    while (true) {
        // A leading separator is skipped, so the search finds the next one. For "/a/audit/x.adt"
        // the candidates are "…/audit/x.adt" and then "…/x.adt"; when no separator is left, the
        // loop ends and the whole path is elided instead. The rest gets shorter in each round, so
        // the loop cannot run on.
        const qsizetype slash = rest.indexOf(separator, rest.startsWith(separator) ? 1 : 0);
        if (slash < 0)
            break;
        rest = rest.mid(slash);  // keeps the leading separator
        const QString candidate = kEllipsis + rest;
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
        rest = rest.mid(1);
    }
    return metrics.elidedText(path, Qt::ElideLeft, width);
}

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRestructureStatus"));
    setWindowTitle(QString::fromLatin1(kGeneratingMultiDayReport));
    setWindowModality(Qt::ApplicationModal);
    // Customized hints with a title alone leave out the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("lblHeader"));
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("lblUnit"));
    m_unit->setMinimumWidth(360);
    // A file name with characters such as < or & is shown as it is, not read as rich text.
    m_unit->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbStatus"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_header);
    layout->addWidget(m_unit);
    layout->addWidget(m_bar);
    // Fixed at 420 pixels or wider, so the window does not jump as the texts change.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
    setCaption(QString::fromLatin1(kGeneratingMultiDayReport));
}

void ProgressWindow::setCaption(const QString& text)
{
    m_caption->setText(text);
}

void ProgressWindow::setHeader(const QString& text)
{
    m_header->setText(text);
}

void ProgressWindow::setUnit(const QString& text)
{
    m_unitText = text;
    m_unit->setToolTip(text);
    showUnit();
}

void ProgressWindow::setProgress(int percent)
{
    // QProgressBar ignores a value outside its range, so 120 would leave the bar where it was;
    // clamped, it shows 100.
    m_bar->setValue(qBound(0, percent, 100));
}

QString ProgressWindow::caption() const
{
    return m_caption->text();
}

QString ProgressWindow::header() const
{
    return m_header->text();
}

int ProgressWindow::progress() const
{
    return m_bar->value();
}

void ProgressWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    showUnit();
}

void ProgressWindow::showUnit()
{
    // Before the label has a width, its minimum width serves as the measure; resizeEvent shortens
    // the text again later.
    const int width = m_unit->width() > 0 ? m_unit->contentsRect().width() : m_unit->minimumWidth();
    m_unit->setText(shortenPath(m_unitText, m_unit->fontMetrics(), width));
}

} // namespace tvx::app
