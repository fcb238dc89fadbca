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
QString shortenPath(const QString& path, const QFontMetrics& metrics, int width);

class ProgressWindow final : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    void setCaption(const QString& text);
    void setHeader(const QString& text);
    // The full text; the label shows it shortened, the tooltip in full.
    void setUnit(const QString& text);
    void setProgress(int percent);

    QString caption() const;
    QString header() const;
    QString unit() const { return m_unitText; }
    int progress() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The walk ends by itself; Escape and the close box do nothing.
    void reject() override {}

private:
    void showUnit();

    QLabel* m_caption = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_unit = nullptr;
    QProgressBar* m_bar = nullptr;
    QString m_unitText;
};

} // namespace tvx::app
