/*
 * Keeps the whole text apart from the shown one and cuts it afresh when the text or the width
 * changes. Use setFullText, since a direct setText is overwritten at the next resize.
 */
#include "app/widgets/ElidingLabel.h"

#include <QFontMetrics>
#include <algorithm>
#include <QResizeEvent>

namespace tvx::app {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setWordWrap(false);
}

void ElidingLabel::setFullText(const QString& text)
{
    m_fullText = text;
    elide();
}

QSize ElidingLabel::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 20, QLabel::sizeHint().height()};
}

QSize ElidingLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidingLabel::elide()
{
    // A negative indent means Qt's automatic one and takes no room here. Width 200, margin 2 and
    // indent 5 leave 191.
    const int room = contentsRect().width() - 2 * margin() - (indent() > 0 ? indent() : 0);
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(room, 0));
    if (shown != text())
        setText(shown);
}

} // namespace tvx::app
