/*
 * Supplies icons for two commands, from the desktop theme where it has one and otherwise from
 * small vector drawings. Both public functions try the theme first and then hand a painting lambda
 * to drawnIcon, which runs it once for each pixmap size. The ink colour is read while drawing, so
 * a finished icon keeps its colour when the palette changes.
 */
#include "app/widgets/CommandIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <functional>

namespace tvx::app {

namespace {

// One icon from a drawing made on a 16-unit square, at the sizes toolbars use.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawings use 16-unit coordinates whatever the pixmap size: at 24 pixels the factor is
        // 1.5, so a pen 1.6 wide becomes 2.4 pixels.
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QColor inkColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

} // namespace

QIcon findCommandIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("edit-find"));
    if (!themed.isNull())
        return themed;
    return drawnIcon([](QPainter& p) {
        QPen rim(inkColor(), 1.6);
        p.setPen(rim);
        p.setBrush(QColor(170, 210, 240, 160));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        QPen handle(inkColor(), 2.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(handle);
        p.drawLine(QPointF(10.0, 10.0), QPointF(14.5, 14.5));
    });
}

QIcon summaryCommandIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("office-chart-bar"));
    if (!themed.isNull())
        return themed;
    return drawnIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        const QColor bars[] = {QColor(52, 120, 198), QColor(230, 145, 40), QColor(70, 160, 80)};
        const double heights[] = {6.0, 11.0, 8.5};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            // y grows downwards, so each bar starts at 14 minus its height and ends at 14: the
            // second covers x 7 to 10 and y 3 to 14.
            p.drawRect(QRectF(3.0 + i * 4.0, 14.0 - heights[i], 3.0, heights[i]));
        }
        p.setPen(QPen(inkColor(), 1.2));
        p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
        p.drawLine(QPointF(1.5, 14.5), QPointF(15.0, 14.5));
    });
}

} // namespace tvx::app
