#pragma once
// The busy window: a small borderless notice that stays on top while a slow
// step runs, with a bold title and one line of text.

#include <QWidget>

class QLabel;

namespace tvx::app {

class BusyWindow final : public QWidget {
    Q_OBJECT
public:
    explicit BusyWindow(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setText(const QString& text);
    QString title() const;
    QString text() const;

    // Centres the window on the given window (the screen when null), shows it
    // and paints it at once.
    void showCentredOn(const QWidget* over);

private:
    QLabel* m_title;
    QLabel* m_text;
};

} // namespace tvx::app
