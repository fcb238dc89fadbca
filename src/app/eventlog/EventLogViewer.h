#pragma once
// The file viewer: shows a text file (the event log, an audit dump) read-only
// in a modal window that opens at the end of the file, with a search panel,
// text sizes 8, 10 and 12, reloading from disk and saving a copy. The search
// options are kept in the settings file, section FileViewDlg.
//
// Callers use viewLogFile only; EventLogViewer is the window it shows.
//
// Object names: text view "vwrLogFile" (popup "puTextMenu" with "puTextSize",
// "puSize8", "puSize10", "puSize12", "puRefresh", "puSaveAs"); bottom strip
// "chkEnableSearch", "btnClose"; search panel "pnlSearch" with "lblSearchFor",
// "edtSearch", "chkGlobalSearch", "chkBackwardSearch", "chkCaseSensitive",
// "btnFind", "lblSearchStatus".

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;

namespace tvx::app {

// Shows fileName modally and returns when the user closes the window.
// goToEnd puts the caret at the end of the text and presets a backward search.
// The caption is "View Log: " + fileName, or captionPrefix + " " + fileName
// when a prefix is given. An unreadable file gives a warning and an event log
// line instead of the window.
void viewLogFile(QWidget* parent, const QString& fileName, bool goToEnd = false,
                  const QString& captionPrefix = {});

class EventLogViewer final : public QDialog {
    Q_OBJECT
public:
    explicit EventLogViewer(QWidget* parent = nullptr);

    // Loads fileName into the view (busy cursor); goToEnd puts the caret at the
    // end and checks the backward search box. False when it cannot be read;
    // the view then keeps what it showed.
    bool loadFile(const QString& fileName, bool goToEnd);
    QString fileName() const { return m_fileName; }

    // The search options from and to the settings file.
    void readSettings();
    void writeSettings() const;

    // Searches for the search field's text with the panel's options and
    // selects the match; the status label tells the result. Lines and
    // columns count from 1.
    void find();
    // Reads the shown file again, keeping the caret where it was.
    void refreshFromDisk();
    // Asks for a name and copies the shown file there, replacing a file of that name.
    void saveLogFileAs();

    int textSize() const;
    void setTextSize(int pointSize);

    QPlainTextEdit* textView() const { return m_view; }
    QMenu* textMenu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSearchPanelVisible(bool visible);
    void setStatus(const QString& text, const QColor& color);
    void updateMenuStates();

    QString m_fileName;
    QPlainTextEdit* m_view = nullptr;
    QWidget* m_searchPanel = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QCheckBox* m_enableSearch = nullptr;
    QCheckBox* m_globalSearch = nullptr;
    QCheckBox* m_backwardSearch = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QLabel* m_status = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_sizeActions[3] = {};
    QAction* m_refreshAction = nullptr;
    QAction* m_saveAsAction = nullptr;
};

} // namespace tvx::app
