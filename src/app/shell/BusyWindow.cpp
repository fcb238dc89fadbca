/*
 * Builds a framed notice of two centred labels and puts it on the screen before the caller's slow
 * step holds up the event loop. Title and text should be set first, since showCentredOn sizes the
 * window from the labels and paints it before returning. The labels are the sole store of both
 * strings.
 */
#include "app/shell/BusyWindow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "app/shell/Startup.h"

namespace tvx::app {

BusyWindow::BusyWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmdxBusy"));
    setWindowTitle(QString::fromLatin1(kBusyCaption));
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_title = new QLabel(frame);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    m_title->setAlignment(Qt::AlignCenter);

    m_text = new QLabel(frame);
    m_text->setObjectName(QStringLiteral("lblText"));
    m_text->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    setMinimumWidth(260);
}

void BusyWindow::setTitle(const QString& title) { m_title->setText(title); }
void BusyWindow::setText(const QString& text) { m_text->setText(text); }
QString BusyWindow::title() const { return m_title->text(); }
QString BusyWindow::text() const { return m_text->text(); }

void BusyWindow::showCentredOn(const QWidget* over)
{
    // Fits the window to its present texts first, because centredOn works from size().
    adjustSize();
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    move(centredOn(area, size()));
    show();
    raise();
    // Paints now instead of at the next pass of the event loop. User input stays queued while
    // events are processed, so no click can start another command from here.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tvx::app
