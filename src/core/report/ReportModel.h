#pragma once
// The report view model of one report window: the loaded days of records,
// the rows built from them under the report filter, the row filter with the
// cart filter, the data views, and the display order of the active view
// (filtered, sorted and grouped) that the program's report view shows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine/TemplateRecord.h"
#include "core/report/ReportColumns.h"
#include "core/report/ReportOrder.h"
#include "core/report/ReportRows.h"
#include "core/report/ReportViews.h"
#include "core/report/ViewExpression.h"
#include "core/report/ViewRowFilter.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx {

// The first entries of the cart filter list and of the template list.
inline constexpr std::string_view kAllCartsEntry = "--- (All Carts) ---";
inline constexpr std::string_view kAllDataEntry = "--- (All Data) ---";

// What ReportModel::appendRecords did.
struct ReportAppend {
    std::size_t Records = 0; // records added to the day
    std::size_t Rows = 0;    // rows built of them (the report filter passed)
    // The rows shown before kept their display positions and the new shown
    // rows follow them (a list can take them at its end). False when the new
    // rows went between them, or the order is made anew (grouped views and
    // views sorted on a calculated field).
    bool ShownAtEnd = false;
};

class ReportModel final {
public:
    explicit ReportModel(ReportKind kind = ReportKind::SingleDay);
    ~ReportModel();
    ReportModel(ReportModel&&) noexcept;
    ReportModel& operator=(ReportModel&&) noexcept;

    ReportKind kind() const { return m_kind; }

    // Names used in the log lines.
    void setWindowName(std::string name) { m_windowName = std::move(name); }
    void setStationName(std::string name) { m_stationName = std::move(name); }
    void setReportDate(DateTime date) { m_reportDate = date; }
    const std::string& windowName() const { return m_windowName; }

    // The process-wide cart category list (may be null: not loaded). Not owned.
    void setCategories(const GeneralDataSet* categories) { m_categories = categories; }

    // --- Loading and building ---------------------------------------------

    // Replaces the loaded records with one day's and rebuilds the rows.
    bool fillReportView(AuditRecordArray records, const DstState& state);
    // Rebuilds all rows from the records already loaded, each day with its own
    // daylight-saving state; then logs "Audit data view updated".
    bool fillReportView();
    // Adds one day's records and their rows (multi-day generation). Without
    // append the report is cleared first.
    bool loadReport(AuditRecordArray records, bool append, const DstState& state);
    // Adds records written to the day loaded last after those loaded (a day
    // the automation is still writing) and builds their rows, without
    // rebuilding the rows already built. The display order keeps its sort,
    // filters and groups, with the new rows in their places. False (nothing
    // changes) when no day is loaded or memory runs out.
    bool appendRecords(AuditRecordArray records, ReportAppend* result = nullptr);
    // Drops every record and row.
    void clear();
    // Takes the report filter, the cart filter and the active view (by name)
    // of another model of the same views, without a log line: a preview that
    // shows rows as that model will.
    void takeFiltersOf(const ReportModel& other);
    // Drops the first count loaded days and their rows; the later days and
    // their rows keep their order (a report written day by day keeps only
    // the days it has not written in full).
    void dropLeadingDays(std::size_t count);
    // Replaces a loaded day's daylight-saving state (a time-zone change); the
    // caller rebuilds. False when the day is not loaded.
    bool setDstState(std::size_t day, const DstState& state);

    // --- Report filter (a change rebuilds the rows when records are loaded) --

    const ReportFilter& filter() const { return m_filter; }
    // The sets chosen by hand: marks the report changed since its template.
    bool setFilterSets(TransactionTypeSet txnTypes, StatusSet statusTypes, ChannelSet channels);
    bool setShowUnknown(bool on);
    bool setHideXsRecID(bool on);

    // --- Cart filter ------------------------------------------------------

    // Sets the mask list for a cart filter name and logs the change.
    void loadMaskItems(const std::string& name);
    // A cart filter name chosen: masks, re-filter, changed since template.
    bool setCartFilter(const std::string& name);
    const std::string& cartFilterName() const { return m_cartFilterName; }
    const std::vector<std::string>& cartMasks() const { return m_masks; }
    // False while the active view filters with an expression of its own.
    bool cartFilterEnabled() const { return activeView().FilterExpression.empty(); }

    // --- Templates ----------------------------------------------------------

    // Applies a template, or "--- (All Data) ---" when tmplt is null.
    bool applyTemplate(const TemplateRecord* tmplt);
    bool changedSinceTemplate() const { return m_changed; }
    void setChangedSinceTemplate(bool changed) { m_changed = changed; }

    // --- Views ----------------------------------------------------------------

    const std::vector<ReportViewDef>& views() const { return m_views; }
    // Adds a user-defined view; false when the name is taken or empty.
    bool addView(ReportViewDef view);
    // The same with a message: also false when the view does not check
    // (CheckView). Nothing is added then.
    bool addView(ReportViewDef view, std::string& message);
    // Replaces the user-defined view of the same name (the view editor's
    // result); false with a message when it does not check or is built in.
    bool replaceView(ReportViewDef view, std::string& message);
    // The view of a name; null when none.
    const ReportViewDef* findView(std::string_view name) const;
    // The user-defined views, in list order.
    std::vector<ReportViewDef> userViews() const;
    // Names of the user-defined views removed and of the calculated fields
    // dropped since the model was made (a store saved later leaves them out
    // while keeping what other windows added meanwhile).
    const std::vector<std::string>& removedViewNames() const { return m_removedViews; }
    const std::vector<std::string>& removedCalcFieldNames() const { return m_removedCalcFields; }
    bool isRemovedViewName(std::string_view name) const;
    // A view can be shown: a name of at most 30 characters, a title, fields
    // of this report kind or calculated fields, a group field among them, a
    // sort field of the report, and a filter expression that checks.
    bool checkView(const ReportViewDef& view, std::string& message) const;
    // Removes a user-defined view; built-in views stay. The default view
    // becomes active when the active one goes.
    bool removeView(std::string_view name);
    // Activates a view by name, chosen by hand (marks the report changed);
    // false when no view has that name.
    bool setActiveView(std::string_view name);
    const ReportViewDef& activeView() const { return m_views[m_active]; }
    // The view name for a title; empty when none.
    std::string viewNameOfTitle(std::string_view title) const;

    // --- Fields, calculated fields and expressions ------------------------------

    // The calculated fields, each known to the views as calcFieldId(index).
    const std::vector<CalcField>& calcFields() const { return m_calcFields; }
    // Replaces the calculated fields after checking every one (a valid unique
    // name, a caption, an expression that checks). The views follow by name:
    // a field that is gone leaves every view that showed it, sorted or grouped
    // on it. False with a message (nothing changes) when one does not check.
    bool setCalcFields(std::vector<CalcField> fields, std::string& message);
    // A field's definition; a calculated field's name, caption and expression
    // (as the hint) point into this model and last until the fields change.
    ReportFieldInfo fieldInfo(ReportField field) const;
    // The field of a name (report fields of this kind, then calculated
    // fields), without regard to case.
    std::optional<ReportField> fieldByName(std::string_view name) const;
    // Every field a view of this kind can show, calculated fields last.
    std::vector<ReportField> availableFields() const;
    // Checks a filter expression (report and calculated fields) or a
    // calculated field's expression (report fields only).
    bool checkFilterExpression(std::string_view expression, std::string& message) const;
    bool checkCalcExpression(std::string_view expression, std::string& message) const;
    // A filter expression on top of the active view's row filter (a row is
    // shown when both pass), e.g. the command-line tool's --where; empty for
    // none. False with a message (nothing changes) when it does not check.
    bool setExtraFilter(std::string expression, std::string& message);
    const std::string& extraFilter() const { return m_extraFilter; }
    // The error of the last filter or calculation that failed while the rows
    // were ordered (no rows are shown then); empty when none.
    const std::string& expressionError() const { return m_exprError; }

    // --- Sorting --------------------------------------------------------------

    // Sorts the active view on field; every view keeps its own sort.
    bool setSort(ReportField field, bool descending);
    ReportField sortField() const { return activeView().SortField; }
    bool sortDescending() const { return activeView().SortDescending; }
    std::string sortCaption() const;

    // --- Counts ---------------------------------------------------------------

    // Records loaded, before any filtering (all loaded days).
    std::size_t recordCount() const;
    // Records of the day loaded last.
    std::size_t lastDayRecordCount() const { return m_days.empty() ? 0 : m_days.back().Records.size(); }
    std::size_t dayCount() const { return m_days.size(); }
    // The daylight-saving state of the loaded day of a row.
    const DstState& rowDst(uint32_t row) const { return m_days[m_rows[row].Day].Dst; }
    // Rows built (all rows, before the row filter).
    std::size_t rowCount() const { return m_rows.size(); }
    // Rows shown in the active view.
    std::size_t countDisplayed() const { ensureOrder(); return m_order.size(); }
    // True when no row was built.
    bool empty() const { return m_rows.empty(); }

    // --- Rows and display order --------------------------------------------------

    // Row numbers in display order; with grouping, group after group.
    const std::vector<uint32_t>& displayOrder() const { ensureOrder(); return m_order; }
    // The groups of the active view (empty without grouping).
    const std::vector<ReportGroup>& groups() const { ensureOrder(); return m_groups; }
    const ReportRow& row(uint32_t row) const { return m_rows[row]; }
    const StoredAuditRecord& rowRecord(uint32_t row) const;
    // The row filter: true when the row is shown under filterNumber.
    bool rowPassesFilter(uint32_t row, int filterNumber) const;
    // The active view's row filter with the cart filter; lasts while the
    // cart filter stays.
    ViewRowFilter viewRowFilter() const;

    // A field's text as the active view shows it.
    std::string fieldText(uint32_t row, ReportField field) const;
    // A calculated field's value for a row (NULL for any other field).
    ExprValue calcValue(uint32_t row, ReportField field) const;
    // The same at a display position; empty past the end.
    std::string displayText(std::size_t position, ReportField field) const;
    // The twelve written columns; RealTime and LogTime read "hh:mm:ss".
    void columnTexts(uint32_t row, ColumnTexts& texts) const;
    // The same as views; RealTime with its date when datedRealTime is set.
    void columnViews(uint32_t row, bool datedRealTime, ColumnTexts& scratch, ColumnViews& views) const;
    // The moment a row's RealTime stands for, in milliseconds (the sort key).
    int64_t realMoment(uint32_t row) const { return rowRealMoment(m_rows[row], rowRecord(row)); }

    // The first shown row whose RealTime is at or after target: becomes the
    // current row; its display position, or -1 (nothing changes) when none.
    long findTime(DateTime target);
    long currentPosition() const { return m_current; }
    void setCurrentPosition(long position);

private:
    ReportRowAccess rowAccess() const;
    void buildRows();
    bool placeNewRows(uint32_t firstRow);
    void logViewUpdated() const;
    bool activateView(std::string_view name);
    void invalidate();
    void ensureOrder() const;
    void reorder() const;
    bool rebuildIfLoaded();
    bool categoryExists(std::string_view name) const;
    bool isKnownField(ReportField field) const;
    void failOrder() const;
    ViewExprEngine& expressionEngine() const;
    ExprRows exprRows() const;
    std::string calcText(uint32_t row, ReportField field) const;
    bool evaluateCalc(ReportField field, std::vector<ExprValue>& values) const;

    ReportKind m_kind;
    std::string m_windowName;
    std::string m_stationName;
    DateTime m_reportDate = 0;
    const GeneralDataSet* m_categories = nullptr;

    std::vector<ReportDay> m_days;
    std::vector<ReportRow> m_rows;
    ReportFilter m_filter;

    std::string m_cartFilterName{kAllCartsEntry};
    std::vector<std::string> m_masks;
    bool m_changed = false;

    std::vector<ReportViewDef> m_views;
    std::size_t m_active = 0;
    // The display order is made when first asked for after a change, so a
    // multi-day generation sorts once, not once per day.
    mutable std::vector<uint32_t> m_order;
    mutable std::vector<ReportGroup> m_groups;
    mutable bool m_orderValid = true;
    long m_current = -1;

    std::vector<CalcField> m_calcFields;
    std::string m_extraFilter;
    std::vector<std::string> m_removedViews;
    std::vector<std::string> m_removedCalcFields;
    // The SQLite engine, made when an expression is first needed.
    mutable std::unique_ptr<ViewExprEngine> m_engine;
    mutable std::string m_exprError;
};

// The rows of the active view in display order, for the report writers.
class ReportViewRowSource final : public ReportRowSource {
public:
    explicit ReportViewRowSource(const ReportModel& model) : m_model(model) {}
    std::size_t rowCount() const override { return m_model.countDisplayed(); }
    void rowTexts(std::size_t position, ColumnTexts& texts) const override;
    DateTime rowRealTime(std::size_t position) const override;
    bool rowInSecondPass(std::size_t position) const override;
    void rowViews(std::size_t position, bool datedRealTime, ColumnTexts& scratch, ColumnViews& views) const override;
    // Reading rows only reads the model once its display order is known,
    // which rowCount() makes sure of.
    bool readableByTwoThreads() const override { return true; }

private:
    const ReportModel& m_model;
};

// Selected rows, given as display positions of the active view, in the order
// given; positions past the shown rows are dropped.
class ReportSelectionRowSource final : public ReportRowSource {
public:
    ReportSelectionRowSource(const ReportModel& model, const std::vector<std::size_t>& positions);
    std::size_t rowCount() const override { return m_rows.size(); }
    void rowTexts(std::size_t position, ColumnTexts& texts) const override;
    DateTime rowRealTime(std::size_t position) const override;
    bool rowInSecondPass(std::size_t position) const override;

private:
    const ReportModel& m_model;
    std::vector<uint32_t> m_rows;
};

} // namespace tvx
