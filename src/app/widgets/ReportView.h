#pragma once
// The report view: a list of report rows with named views, grouping, sorting,
// several-row selection and enumeration. The rows live in the core's
// ReportModel; ReportItemModel shows its display order to Qt without copying
// a row, and ReportView is the list the report windows place (the
// window names it, e.g. "OvcDataRVAudit").
//
// The core does not tell anybody when it changes: whoever rebuilds the rows,
// changes the filter, the cart filter, the active view or the sort through the
// core calls beginUpdate()/endUpdate() around the change (or refresh() after
// it), so the list is reset and drawn once.

#include <QAbstractItemModel>
#include <QTreeView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/report/ReportModel.h"

namespace tvx::app {

// Extra item data roles of the report model.
enum ReportItemRole : int {
    // The raw sort key of a cell: milliseconds of the moment for RealTime, the
    // date-time for LogTime and DateField, the number for HourField, the value
    // for a calculated field, the text for the other fields; the group key for
    // a group row.
    rrSortKey = Qt::UserRole + 1,
    // The display position of a data row (qlonglong); -1 for a group row.
    rrDisplayPosition,
    // True for a group row.
    rrIsGroup,
};

// The item model over a ReportModel's active view. Columns are the view's
// fields in order. Without grouping the rows are the shown rows in display
// order; with grouping the top-level rows are the groups ("Hour: 7 (123)" in
// the first column, the count when the view shows counts) and their children
// are the rows of the group. Texts are read from the core when painted.
class ReportItemModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ReportItemModel(tvx::ReportModel& report, QObject* parent = nullptr);

    tvx::ReportModel& report() const { return m_report; }

    // Around any change of the core's rows, filter, active view or sort.
    // Nested calls are counted; the last endUpdate() re-reads the core.
    void beginUpdate();
    void endUpdate();

    // Adds records written to the report's day (ReportModel::appendRecords)
    // without a reset: rows that follow those shown are inserted at the end;
    // otherwise the layout changes and the persistent indexes (selection,
    // current row, expanded groups) stay with their rows and groups.
    bool appendRecords(tvx::AuditRecordArray records, tvx::ReportAppend* result = nullptr);

    // The field of a column; rfRealTime past the columns.
    tvx::ReportField fieldOfColumn(int column) const;
    // The first column showing field, or -1.
    int columnOfField(tvx::ReportField field) const;
    // True when the active view groups (then the top-level rows are groups).
    bool grouped() const { return m_grouped; }
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    // The group row's index, or an invalid index.
    QModelIndex groupIndex(int group) const;
    // The heading of a group, e.g. "Hour: 7 (123)".
    QString groupCaption(int group) const;

    // The index of a display position (a data row); invalid past the end.
    QModelIndex indexOfPosition(std::size_t position, int column = 0) const;
    // The display position of a data row's index; -1 for a group row or an
    // invalid index.
    long positionOfIndex(const QModelIndex& index) const;
    // Number of shown rows (the data rows under all groups).
    std::size_t shownCount() const { return m_shown; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void readCore();
    // What a persistent index stands for across a change of the core.
    struct IndexAnchor {
        bool Group = false;
        uint32_t Row = 0;      // a data row's row number
        int64_t GroupKey = 0;  // a group's key and text
        std::string GroupText;
        int Column = 0;
    };
    // order: the display order the index was made for.
    IndexAnchor anchorOf(const QModelIndex& index, const std::vector<uint32_t>& order) const;
    QModelIndex indexOfAnchor(const IndexAnchor& anchor, const std::vector<long>& positions) const;
    QVariant sortKey(uint32_t row, tvx::ReportField field) const;

    tvx::ReportModel& m_report;
    int m_updateDepth = 0;
    // Copies of what the core holds for the active view: its fields and its
    // groups (at most a few dozen), never the rows.
    std::vector<tvx::ReportViewField> m_fields;
    std::vector<tvx::ReportGroup> m_groups;
    bool m_grouped = false;
    bool m_showCounts = false;
    std::size_t m_shown = 0;
};

// The report list. Header clicks sort (ascending first, then descending on the
// sort column); the column widths come from the active view.
class ReportView final : public QTreeView {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);

    // Shows report (not owned; it must outlive the list or be replaced).
    void setReport(tvx::ReportModel* report);
    tvx::ReportModel* report() const { return m_report; }
    ReportItemModel* itemModel() const { return m_items; }

    // Around a change made through the core (refill, filter, cart filter):
    // busy is signalled, and the list is reset and drawn once at the end.
    void beginUpdate();
    void endUpdate();
    // Re-reads the core after a change: columns, widths, sort mark, groups
    // (all expanded).
    void refresh();

    // Activates a view by name; false (nothing changes) for an unknown name.
    // Emits viewSelected() on success.
    bool setActiveView(const std::string& name);
    // Sorts the active view; keeps the current row current.
    bool setSort(tvx::ReportField field, bool descending);

    // Groups of the active view.
    bool hasGrouping() const;
    void collapseAllGroups();
    void expandAllGroups();

    // Enumeration in display order. The callback gets the display position
    // and may set stop to end the walk. Group rows are not enumerated.
    using RowProc = std::function<void(std::size_t position, bool& stop)>;
    void forEachShownRow(const RowProc& proc) const;
    void forEachSelectedRow(const RowProc& proc) const;
    // The selected data rows as display positions, ascending. A selected
    // group row selects none of its rows.
    std::vector<std::size_t> selectedPositions() const;
    std::size_t selectedCount() const { return selectedPositions().size(); }
    // Selects exactly these display positions (past the end ignored).
    void selectPositions(const std::vector<std::size_t>& positions);

    // The current data row's display position; -1 when there is none or a
    // group row is current.
    long currentPosition() const;
    // Makes a shown row current and selected alone, and scrolls to it; false
    // past the shown rows.
    bool setCurrentPosition(long position);
    // The first shown row at or after target (ReportModel::findTime)
    // becomes current, gets the focus and is scrolled to; returns its
    // position, or -1 when none qualifies (nothing changes).
    long findTime(tvx::DateTime target);

    // Adds records written to the report's day as rows in their places. The
    // selection and the rows in sight stay, unless the list was scrolled to
    // its end: then it follows the new rows.
    bool appendRecords(tvx::AuditRecordArray records, tvx::ReportAppend* result = nullptr);

    // Busy state for long work (refill, sort, printing): busyChanged() is
    // emitted when it changes; calls nest.
    void setBusy(bool busy);
    bool busy() const { return m_busyDepth > 0; }

    // The width a column needs for its widest value (sampled over the shown
    // rows; every name of the code table for Action and Status) and its title.
    int fittedColumnWidth(int column) const;

    // Narrows the long free-text columns (Description, Agency) that the user
    // has not sized, so that every column fits in width pixels where it can;
    // a free-text column keeps at least a few words' width.
    void fitColumnsToWidth(int width);

signals:
    void busyChanged(bool busy);
    void viewSelected();
    // The rows shown were made anew (another report, a refill, a filter).
    void rowsReset();

private:
    void onHeaderClicked(int section);
    void applyColumns();
    void spanGroupRows();
    void rememberGroupState(const QModelIndex& index, bool collapsed);

    tvx::ReportModel* m_report = nullptr;
    ReportItemModel* m_items = nullptr;
    int m_busyDepth = 0;
    // Widths the user dragged, per view and field; they outlast refills, sorts
    // and changes of view.
    std::map<std::pair<std::string, int>, int> m_userWidths;
    // Group keys the user collapsed, for the view named.
    std::set<qlonglong> m_collapsedGroups;
    std::string m_collapsedView;
    bool m_applyingColumns = false;
};

} // namespace tvx::app
