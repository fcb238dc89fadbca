#pragma once
// The busy window: a small borderless notice that stays on top while a slow
// step runs, with a bold title and one line of text.

#include <QWidget>

class QLabel;

namespace tvx::app {

class TfrmdxBusy final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmdxBusy(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    void SetText(const QString& text);
    QString Title() const;
    QString Text() const;

    // Centres the window on the given window (the screen when null), shows it
    // and paints it at once.
    void ShowCentredOn(const QWidget* over);

private:
    QLabel* m_title;
    QLabel* m_text;
};

} // namespace tvx::app
