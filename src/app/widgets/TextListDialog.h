#pragma once
// The generic list dialog: shows lines of text in a fixed-pitch list, with a
// popup menu to print them, save them to a file or copy them to the clipboard.
//
//   TextListDialog dlg(parent);
//   dlg.setWindowTitle(...);          // "Information" unless set
//   dlg.setLines(lines);
//   dlg.setTitlePrefix(prefix, true); // optional
//   dlg.exec();
//
// Object names: list "lbxLines", prefix strip "lblTitlePrefix", button "btnOK",
// popup menu "puListMenu" with "puPrintList", "puSaveList", "puCopyList".

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPrinter;

namespace tvx::app {

class TextListDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TextListDialog(QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    QStringList lines() const;

    // The prefix goes before the caption in the printed title; with showPrefix
    // and a non-empty prefix the strip above the list shows it.
    void setTitlePrefix(const QString& prefix, bool showPrefix = false);
    QString titlePrefix() const { return m_titlePrefix; }
    // prefix + ": " + caption when a prefix is set, else the caption.
    QString printTitle() const;

    // Prints the lines (list font, page title printTitle()) on printer, or on
    // the default printer when nullptr, then tells the user the page count, or
    // the error. Returns the page count, 0 on failure.
    int printList(QPrinter* printer = nullptr);
    // Asks for a file name (starting in the program folder) and writes the
    // lines, each ending with CR LF. False when cancelled or not written.
    bool saveListToFile();
    // The lines, each followed by CR LF, become the clipboard text.
    void copyListToClipboard();

    // The popup menu; its print item is enabled only while a default printer exists.
    QMenu* listMenu() const { return m_menu; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateMenuStates();

    QListWidget* m_list = nullptr;
    QLabel* m_prefixLabel = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_printAction = nullptr;
    QString m_titlePrefix;
    bool m_showPrefix = false;
};

} // namespace tvx::app
