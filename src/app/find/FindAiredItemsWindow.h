#pragma once
// The "Find Aired Items" window: where and when a cart, a customer, an agency
// or a description aired, over chosen stations and a range of days. The
// results list sorts on any column and counts the rows of each station; a
// double-click opens the single-day report of that station and day at that
// row. For a customer or an agency the window prints the affidavit of
// performance or saves it as a PDF file.
//
// Object names: search kind "SearchByChoice", value "SearchValueEdit", template
// "TemplateChoice", cart filter "CartFilterChoice", days "FirstDayEdit" and
// "LastDayEdit", "AllStationsCheck" and the station list "StationList", buttons
// "FindButton", "StopButton", "AffidavitButton" (menu actions "PrintAffidavitAction",
// "SaveAffidavitPdfAction"), "ResultsButton" (menu and the list's pop-up menu:
// "CopyResultsAction", "SaveResultsAction", "PrintResultsAction",
// "SaveResultsPdfAction"), "CloseButton"; results "ResultList", counts "CountsLabel",
// the note of where the days came from "ArchiveNoteLabel".
//
// With a group archive set, the search reads the audit files while they
// exist and the archived days whose files are gone.

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "app/archive/ProgramArchive.h"
#include "core/report/Affidavit.h"
#include "core/report/AiredItemSearch.h"
#include "core/report/TableFiles.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QTreeView;

namespace tvx::app {

class MainWindow;

inline constexpr const char* kFindAiredItemsCaption = "Find Aired Items";

// The rows found, as a table that sorts on any column.
class AiredItemsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColStation, ColDate, ColRealTime, ColLogTime, ColAction, ColCartNo, ColDesc, ColLength,
                  ColAgency, ColCustNo, ColStatus, ColumnCount };
    static constexpr int SortKeyRole = Qt::UserRole + 1;

    void setStationNames(QStringList names) { m_names = std::move(names); }
    void clear();
    // Adds rows (in a batch, so a long search does not redraw per row).
    void append(std::vector<AiredItem> items);
    const AiredItem& item(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    int count() const { return static_cast<int>(m_items.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QString text(const AiredItem& item, int column) const;
    QStringList m_names;
    std::vector<AiredItem> m_items;
};

class FindAiredItemsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit FindAiredItemsWindow(MainWindow& main, QWidget* parent = nullptr);

    // The search of the fields as they stand; false with a message shown when
    // the fields do not make a search.
    bool find();
    void stop() { m_stopRequested = true; }
    const AiredItemsModel& results() const { return m_model; }
    QTreeView* resultsView() const { return m_view; }
    // Opens the single-day report of the result at a row of the list (in its
    // shown order) and makes that row current there.
    QWidget* openReportAt(int row);
    // The affidavit of the fields (a customer or an agency) printed, or as a PDF file.
    bool printAffidavit();
    bool saveAffidavitPdf();
    // Reloads the stations, templates and categories (preferences changed).
    void reloadLists();

    // The results as others use them: the selected rows (all rows when none
    // is selected), in the order shown, copied as tab-separated lines, saved
    // as CSV or an Excel workbook, printed, or saved as a PDF file.
    void copyResults();
    bool saveResults();
    bool printResults();
    bool saveResultsPdf();

private:
    void buildLayout();
    void buildResultCommands(QPushButton* button);
    TableRow resultHeadings() const;
    std::vector<TableRow> resultRows() const;
    // The rows as printed pages: the page count, 0 with error set.
    int layOutResultPages(QPrinter& printer, QString& error) const;
    // Prints on printer, the user told when it fails.
    bool printResultsOn(QPrinter& printer);
    void updateButtons();
    void updateCounts();
    bool makeQuery(AiredQuery& query, std::vector<AiredStation>& stations, QStringList& guids);
    // Opens the settings' archive for the stations' days (files first);
    // false with the problem when one is set but cannot be opened.
    bool openSearchArchive(QString& problem);
    void showArchiveNote(const AiredSearchResult& result, const QString& problem);
    bool makeAffidavit(Affidavit& affidavit);

    MainWindow& m_main;
    QComboBox* m_searchBy = nullptr;
    QLineEdit* m_value = nullptr;
    QComboBox* m_template = nullptr;
    QComboBox* m_cartFilter = nullptr;
    QDateEdit* m_firstDay = nullptr;
    QDateEdit* m_lastDay = nullptr;
    QCheckBox* m_allStations = nullptr;
    QListWidget* m_stations = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_affidavit = nullptr;
    QTreeView* m_view = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_archiveNote = nullptr;
    AiredItemsModel m_model;
    ProgramArchive m_archive;
    QStringList m_resultGuids; // the GUID and name of each station of the last search
    QStringList m_resultNames;
    std::vector<std::size_t> m_perStation;
    bool m_searching = false;
    bool m_stopRequested = false;
};

// Adds the "Find Aired Items" command to the main window (File menu and toolbar).
void registerFindAiredItemsWindow(MainWindow& main);

} // namespace tvx::app
