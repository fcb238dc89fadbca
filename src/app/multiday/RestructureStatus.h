#pragma once
// The progress window of a long walk over files (the multi-day generation):
// a caption line, a header ("Processing File:"), the unit being worked on (a
// file name, shortened from the left to fit) and a bar from 0 to 100. It is
// application-modal while shown, so the rest of the program takes no input
// while the walk lets pending events run.
//
// Object names: "lblCaption", "lblHeader", "lblUnit", "pbStatus".

#include <QDialog>
#include <QString>

class QFontMetrics;
class QLabel;
class QProgressBar;

namespace tvx::app {

inline constexpr const char* kGeneratingMultiDayReport = "Generating Multi-Day Report";

// A path shortened to fit width: the leading folders are replaced by an
// ellipsis one after another ("…/audit/031524S7.ADT"); when the file name
// alone is still too wide, it is elided on the left.
QString fShortenPath(const QString& path, const QFontMetrics& metrics, int width);

class TfrmRestructureStatus final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRestructureStatus(QWidget* parent = nullptr);

    void SetCaption(const QString& text);
    void SetHeader(const QString& text);
    // The full text; the label shows it shortened, the tooltip in full.
    void SetUnit(const QString& text);
    void SetProgress(int percent);

    QString Caption() const;
    QString Header() const;
    QString Unit() const { return m_unitText; }
    int Progress() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The walk ends by itself; Escape and the close box do nothing.
    void reject() override {}

private:
    void ShowUnit();

    QLabel* m_caption = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_unit = nullptr;
    QProgressBar* m_bar = nullptr;
    QString m_unitText;
};

} // namespace tvx::app
