#pragma once
// Data views: named layouts of the report. The built-in views of both report
// kinds are fixed here as data; the program adds the user-defined ones.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportRows.h"

namespace tvx {

inline constexpr std::string_view kViewDefault = "rvDefault";
inline constexpr std::string_view kViewHourGroup = "rvHourGroup";
inline constexpr std::string_view kViewLoggedOnly = "rvLoggedOnly";
inline constexpr std::string_view kViewLoggedByHour = "rvLoggedByHour";
inline constexpr std::string_view kViewDayGroup = "rvDayGroup";
inline constexpr std::string_view kViewLoggedByDay = "rvLoggedByDay";

// Row filter numbers a view may carry.
inline constexpr int kFilterAllRows = 0;     // cart filter only
inline constexpr int kFilterLoggedRows = 1;  // rows with a LogTime, then the cart filter

struct ReportViewField {
    ReportField Field = rfRealTime;
    int ScreenWidth = kComponentDefaultWidth;  // pixels
    int PrintWidth = kComponentDefaultWidth;   // twips
    std::string_view Format;                   // date-time fields: the display pattern
    bool GroupBy = false;
};

struct ReportViewDef {
    std::string Name;
    std::string Title;
    int FilterNumber = kFilterAllRows;
    // A filter expression of the view's own, evaluated by the program's view
    // component; while the active view has one, the cart filter is disabled.
    std::string FilterExpression;
    std::optional<ReportField> GroupField;  // HourField or DateField
    bool ShowGroupCounts = false;
    std::vector<ReportViewField> Fields;
    ReportField SortField = rfRealTime;
    bool SortDescending = false;
};

// The built-in views of a report kind, the default view first.
std::vector<ReportViewDef> builtInViews(ReportKind kind);
bool isBuiltInView(std::string_view name, ReportKind kind);

// How RealTime reads in a view: with the date in multi-day reports, except in
// the views grouped by day.
TimePattern realTimePatternOf(const ReportViewDef& view, ReportKind kind);

// The caption of the view's sort field, with " (Descending)" when descending.
std::string sortCaption(const ReportViewDef& view, ReportKind kind);

} // namespace tvx
