#pragma once
// A one-line label that never asks for the width of its text: a long text is
// cut with "…" to the width the layout gives it, and the whole text stays
// available (fullText) for a tooltip. Used where a message shares a row with
// panels that must keep their width, such as the status bar's counts.

#include <QLabel>

namespace tvx::app {

class ElidingLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    // True while the text shown is cut.
    bool isElided() const { return text() != m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace tvx::app
