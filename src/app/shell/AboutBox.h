#pragma once
// The About box: product name, version and a tree of system information
// (operating system, memory, display, processor, and the application figures
// that the main window adds), which support staff can save to a text file or
// print from the tree's pop-up menu.
//
// The main window's About command calls ShowAboutBox; the rest is here for
// tests and for callers that build the box themselves.

#include <QDialog>
#include <QString>

#include <optional>

#include "app/shell/SystemInfo.h"

class QAction;
class QLabel;
class QPrinter;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvx::app {

// Shows the About box modally, 100 pixels right of and 50 pixels below the
// parent's top-left corner. "What's This?" mode is left first. With
// application figures the box gets the "Tallyvox Application Info" node.
void showAboutBox(QWidget* parent, const std::optional<ApplicationFacts>& application = std::nullopt);

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    // Builds the operating system, memory, display and processor nodes from
    // this machine.
    explicit AboutDialog(QWidget* parent = nullptr);

    void setProductName(const QString& name);
    void setVersionText(const QString& version);
    void setNotice(const QString& notice);
    QString productName() const { return m_productName; }
    QString versionText() const { return m_versionText; }

    // Appends a top-level node with its lines (collapsed).
    void addNode(const InfoNode& node);
    // The tree as shown, in display order.
    InfoTree infoTree() const;

    // "Save Info to File": asks for the file name (starting in the program
    // folder with the product name + "_Info.txt") and writes the info file.
    // False when cancelled or when the file could not be written (the user
    // has then been warned).
    bool saveInfoToFile();
    // "Print Info": the info lines with the standard page header and footer,
    // on printer (nullptr: the default printer). Returns the number of pages,
    // or 0 with *error set when the job could not be done.
    int printInfo(QPrinter* printer, QString* error = nullptr) const;

private:
    void expandAll();
    void collapseAll();
    void printInfoWithDialog();
    void showTreeMenu(const QPoint& pos);
    static void addItem(QTreeWidgetItem* parent, const InfoNode& node);

    QString m_productName;
    QString m_versionText;
    QLabel* m_productLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_buildLabel = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QTreeWidget* m_tree = nullptr;
    QAction* m_printAction = nullptr;
};

} // namespace tvx::app
