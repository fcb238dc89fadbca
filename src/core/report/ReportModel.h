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
#include "core/settings/GeneralDataSet.h"

namespace tvx {

// The first entries of the cart filter list and of the template list.
inline constexpr std::string_view kAllCartsEntry = "--- (All Carts) ---";
inline constexpr std::string_view kAllDataEntry = "--- (All Data) ---";

class TReportModel final {
public:
    explicit TReportModel(TReportKind kind = TReportKind::SingleDay);
    ~TReportModel();
    TReportModel(TReportModel&&) noexcept;
    TReportModel& operator=(TReportModel&&) noexcept;

    TReportKind Kind() const { return m_kind; }

    // Names used in the log lines.
    void SetWindowName(std::string name) { m_windowName = std::move(name); }
    void SetStationName(std::string name) { m_stationName = std::move(name); }
    void SetReportDate(TDateTime date) { m_reportDate = date; }
    const std::string& WindowName() const { return m_windowName; }

    // The process-wide cart category list (may be null: not loaded). Not owned.
    void SetCategories(const TGeneralDataSet* categories) { m_categories = categories; }

    // --- Loading and building ---------------------------------------------

    // Replaces the loaded records with one day's and rebuilds the rows.
    bool pFillReportView(TAuditRecordArray records, const TDstState& state);
    // Rebuilds all rows from the records already loaded, each day with its own
    // daylight-saving state; then logs "Audit data view updated".
    bool pFillReportView();
    // Adds one day's records and their rows (multi-day generation). Without
    // append the report is cleared first.
    bool pLoadRV(TAuditRecordArray records, bool append, const TDstState& state);
    // Drops every record and row.
    void pClear();
    // Replaces a loaded day's daylight-saving state (a time-zone change); the
    // caller rebuilds. False when the day is not loaded.
    bool SetDstState(std::size_t day, const TDstState& state);

    // --- Report filter (a change rebuilds the rows when records are loaded) --

    const TReportFilter& Filter() const { return m_filter; }
    // The sets chosen by hand: marks the report changed since its template.
    bool SetFilterSets(TTxnTypeSet txnTypes, TStatusSet statusTypes, TChannelSet channels);
    bool SetShowUnknown(bool on);
    bool SetHideXsRecID(bool on);

    // --- Cart filter ------------------------------------------------------

    // Sets the mask list for a cart filter name and logs the change.
    void pLoadMaskItems(const std::string& name);
    // A cart filter name chosen: masks, re-filter, changed since template.
    bool pSetCartFilter(const std::string& name);
    const std::string& CartFilterName() const { return m_cartFilterName; }
    const std::vector<std::string>& CartMasks() const { return m_masks; }
    // False while the active view filters with an expression of its own.
    bool CartFilterEnabled() const { return ActiveView().FilterExpression.empty(); }

    // --- Templates ----------------------------------------------------------

    // Applies a template, or "--- (All Data) ---" when tmplt is null.
    bool pApplyTemplate(const TTemplateRecord* tmplt);
    bool ChangedSinceTemplate() const { return m_changed; }
    void SetChangedSinceTemplate(bool changed) { m_changed = changed; }

    // --- Views ----------------------------------------------------------------

    const std::vector<TReportViewDef>& Views() const { return m_views; }
    // Adds a user-defined view; false when the name is taken or empty.
    bool AddView(TReportViewDef view);
    // The same with a message: also false when the view does not check
    // (CheckView). Nothing is added then.
    bool AddView(TReportViewDef view, std::string& message);
    // Replaces the user-defined view of the same name (the view editor's
    // result); false with a message when it does not check or is built in.
    bool ReplaceView(TReportViewDef view, std::string& message);
    // The view of a name; null when none.
    const TReportViewDef* FindView(std::string_view name) const;
    // The user-defined views, in list order.
    std::vector<TReportViewDef> UserViews() const;
    // Names of the user-defined views removed and of the calculated fields
    // dropped since the model was made (a store saved later leaves them out
    // while keeping what other windows added meanwhile).
    const std::vector<std::string>& RemovedViewNames() const { return m_removedViews; }
    const std::vector<std::string>& RemovedCalcFieldNames() const { return m_removedCalcFields; }
    bool IsRemovedViewName(std::string_view name) const;
    // A view can be shown: a name of at most 30 characters, a title, fields
    // of this report kind or calculated fields, a group field among them, a
    // sort field of the report, and a filter expression that checks.
    bool CheckView(const TReportViewDef& view, std::string& message) const;
    // Removes a user-defined view; built-in views stay. The default view
    // becomes active when the active one goes.
    bool RemoveView(std::string_view name);
    // Activates a view by name, chosen by hand (marks the report changed);
    // false when no view has that name.
    bool SetActiveView(std::string_view name);
    const TReportViewDef& ActiveView() const { return m_views[m_active]; }
    // The view name for a title; empty when none.
    std::string ViewNameOfTitle(std::string_view title) const;

    // --- Fields, calculated fields and expressions ------------------------------

    // The calculated fields, each known to the views as CalcFieldId(index).
    const std::vector<TCalcField>& CalcFields() const { return m_calcFields; }
    // Replaces the calculated fields after checking every one (a valid unique
    // name, a caption, an expression that checks). The views follow by name:
    // a field that is gone leaves every view that showed it, sorted or grouped
    // on it. False with a message (nothing changes) when one does not check.
    bool SetCalcFields(std::vector<TCalcField> fields, std::string& message);
    // A field's definition; a calculated field's name, caption and expression
    // (as the hint) point into this model and last until the fields change.
    TReportFieldInfo FieldInfo(TReportField field) const;
    // The field of a name (report fields of this kind, then calculated
    // fields), without regard to case.
    std::optional<TReportField> FieldByName(std::string_view name) const;
    // Every field a view of this kind can show, calculated fields last.
    std::vector<TReportField> AvailableFields() const;
    // Checks a filter expression (report and calculated fields) or a
    // calculated field's expression (report fields only).
    bool CheckFilterExpression(std::string_view expression, std::string& message) const;
    bool CheckCalcExpression(std::string_view expression, std::string& message) const;
    // A filter expression on top of the active view's row filter (a row is
    // shown when both pass), e.g. the command-line tool's --where; empty for
    // none. False with a message (nothing changes) when it does not check.
    bool SetExtraFilter(std::string expression, std::string& message);
    const std::string& ExtraFilter() const { return m_extraFilter; }
    // The error of the last filter or calculation that failed while the rows
    // were ordered (no rows are shown then); empty when none.
    const std::string& ExpressionError() const { return m_exprError; }

    // --- Sorting --------------------------------------------------------------

    // Sorts the active view on field; every view keeps its own sort.
    bool SetSort(TReportField field, bool descending);
    TReportField SortField() const { return ActiveView().SortField; }
    bool SortDescending() const { return ActiveView().SortDescending; }
    std::string SortCaption() const;

    // --- Counts ---------------------------------------------------------------

    // Records loaded, before any filtering (all loaded days).
    std::size_t RecordCount() const;
    // Records of the day loaded last.
    std::size_t LastDayRecordCount() const { return m_days.empty() ? 0 : m_days.back().Records.size(); }
    std::size_t DayCount() const { return m_days.size(); }
    // Rows built (all rows, before the row filter).
    std::size_t RowCount() const { return m_rows.size(); }
    // Rows shown in the active view.
    std::size_t pCountDisplayed() const { EnsureOrder(); return m_order.size(); }
    // True when no row was built.
    bool Empty() const { return m_rows.empty(); }

    // --- Rows and display order --------------------------------------------------

    // Row numbers in display order; with grouping, group after group.
    const std::vector<uint32_t>& DisplayOrder() const { EnsureOrder(); return m_order; }
    // The groups of the active view (empty without grouping).
    const std::vector<TReportGroup>& Groups() const { EnsureOrder(); return m_groups; }
    const TReportRow& Row(uint32_t row) const { return m_rows[row]; }
    const TAuditRecord& RowRecord(uint32_t row) const;
    // The row filter: true when the row is shown under filterNumber.
    bool RowPassesFilter(uint32_t row, int filterNumber) const;

    // A field's text as the active view shows it.
    std::string FieldText(uint32_t row, TReportField field) const;
    // A calculated field's value for a row (NULL for any other field).
    TExprValue CalcValue(uint32_t row, TReportField field) const;
    // The same at a display position; empty past the end.
    std::string DisplayText(std::size_t position, TReportField field) const;
    // The twelve written columns; RealTime and LogTime read "hh:mm:ss".
    void ColumnTexts(uint32_t row, TColumnTexts& texts) const;
    // The moment a row's RealTime stands for, in milliseconds (the sort key).
    int64_t RealMoment(uint32_t row) const { return RowRealMoment(m_rows[row], RowRecord(row)); }

    // The first shown row whose RealTime is at or after target: becomes the
    // current row; its display position, or -1 (nothing changes) when none.
    long pFindTime(TDateTime target);
    long CurrentPosition() const { return m_current; }
    void SetCurrentPosition(long position);

private:
    TReportRowAccess Access() const;
    void BuildRows();
    void LogViewUpdated() const;
    bool ActivateView(std::string_view name);
    void Invalidate();
    void EnsureOrder() const;
    void Reorder() const;
    bool RebuildIfLoaded();
    bool CategoryExists(std::string_view name) const;
    bool IsKnownField(TReportField field) const;
    void FailOrder() const;
    TViewExprEngine& Engine() const;
    TExprRows ExprRows() const;
    std::string CalcText(uint32_t row, TReportField field) const;
    bool EvaluateCalc(TReportField field, std::vector<TExprValue>& values) const;

    TReportKind m_kind;
    std::string m_windowName;
    std::string m_stationName;
    TDateTime m_reportDate = 0;
    const TGeneralDataSet* m_categories = nullptr;

    std::vector<TReportDay> m_days;
    std::vector<TReportRow> m_rows;
    TReportFilter m_filter;

    std::string m_cartFilterName{kAllCartsEntry};
    std::vector<std::string> m_masks;
    bool m_changed = false;

    std::vector<TReportViewDef> m_views;
    std::size_t m_active = 0;
    // The display order is made when first asked for after a change, so a
    // multi-day generation sorts once, not once per day.
    mutable std::vector<uint32_t> m_order;
    mutable std::vector<TReportGroup> m_groups;
    mutable bool m_orderValid = true;
    long m_current = -1;

    std::vector<TCalcField> m_calcFields;
    std::string m_extraFilter;
    std::vector<std::string> m_removedViews;
    std::vector<std::string> m_removedCalcFields;
    // The SQLite engine, made when an expression is first needed.
    mutable std::unique_ptr<TViewExprEngine> m_engine;
    mutable std::string m_exprError;
};

// The rows of the active view in display order, for the report writers.
class TReportViewRowSource final : public TReportRowSource {
public:
    explicit TReportViewRowSource(const TReportModel& model) : m_model(model) {}
    std::size_t RowCount() const override { return m_model.pCountDisplayed(); }
    void RowTexts(std::size_t position, TColumnTexts& texts) const override;
    TDateTime RowRealTime(std::size_t position) const override;

private:
    const TReportModel& m_model;
};

// Selected rows, given as display positions of the active view, in the order
// given; positions past the shown rows are dropped.
class TReportSelectionRowSource final : public TReportRowSource {
public:
    TReportSelectionRowSource(const TReportModel& model, const std::vector<std::size_t>& positions);
    std::size_t RowCount() const override { return m_rows.size(); }
    void RowTexts(std::size_t position, TColumnTexts& texts) const override;
    TDateTime RowRealTime(std::size_t position) const override;

private:
    const TReportModel& m_model;
    std::vector<uint32_t> m_rows;
};

} // namespace tvx
