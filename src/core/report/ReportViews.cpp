/*
 * Defines the built-in report views, four for each report kind: all rows or logged rows only, each
 * with or without grouping by hour or day. builtInViews assembles them through makeView and
 * viewFields, which copy the field definitions of the report kind and then set RealTime's format
 * and width per view. realTimePatternOf reads that format back from a view to decide how the times
 * are written.
 */
#include "core/report/ReportViews.h"

#include "core/report/ReportPrintTexts.h"

namespace tvx {

namespace {

constexpr const char* kTitleDefault = "Default";
constexpr const char* kTitleHourGroup = "Group By Hour";
constexpr const char* kTitleLoggedOnly = "Logged Items Only";
constexpr const char* kTitleLoggedByHour = "Logged Items by Hour";
constexpr const char* kTitleDayGroup = "Group By Day";
constexpr const char* kTitleLoggedByDay = "Logged Items by Day";

constexpr int kWideRealTimeWidth = 80;  // single-day views without grouping
// Replaces DateField's default screen width when it is the group field.
constexpr int kDateGroupWidth = 65;

// The twelve shown fields with their default widths, after an optional group field.
std::vector<ReportViewField> viewFields(ReportKind kind, std::optional<ReportField> group,
                                         std::string_view realTimeFormat, int realTimeWidth)
{
    std::vector<ReportViewField> fields;
    if (group) {
        // For a field the kind lacks, this lookup returns the single-day RealTime instead, so
        // rfDateField may be the group only in a multi-day view.
        const ReportFieldInfo& info = reportFieldInfo(*group, kind);
        ReportViewField f{*group, info.ScreenWidth, info.PrintWidth, info.Format, true};
        if (*group == rfDateField)
            f.ScreenWidth = kDateGroupWidth;
        fields.push_back(f);
    }
    // Counts through the enum values from 0, so the shown columns must stay its first ones, with
    // RealTime leading.
    for (int i = 0; i < kReportColumnCount; ++i) {
        const ReportFieldInfo& info = reportFieldInfo(static_cast<ReportField>(i), kind);
        fields.push_back({info.Field, info.ScreenWidth, info.PrintWidth, info.Format, false});
    }
    // The group field, if there is one, takes place 0 and moves RealTime to 1. The reference is
    // taken after the last push_back, which could have moved the elements.
    ReportViewField& realTime = fields[group ? 1 : 0];
    realTime.Format = realTimeFormat;
    // A width of 0 keeps the default of the field definition.
    if (realTimeWidth != 0)
        realTime.ScreenWidth = realTimeWidth;
    return fields;
}

ReportViewDef makeView(std::string_view name, const char* title, int filterNumber, ReportKind kind,
                        std::optional<ReportField> group, std::string_view realTimeFormat, int realTimeWidth)
{
    ReportViewDef view;
    view.Name = std::string(name);
    view.Title = title;
    view.FilterNumber = filterNumber;
    view.GroupField = group;
    view.ShowGroupCounts = group.has_value();
    view.Fields = viewFields(kind, group, realTimeFormat, realTimeWidth);
    return view;
}

} // namespace

std::vector<ReportViewDef> builtInViews(ReportKind kind)
{
    if (kind == ReportKind::MultiDay) {
        // Views grouped by day show only the time in each row, as the group already gives the
        // date; the others need the dated format.
        return {
            makeView(kViewDefault, kTitleDefault, kFilterAllRows, kind, std::nullopt, kDatedTimeFormat, 0),
            makeView(kViewDayGroup, kTitleDayGroup, kFilterAllRows, kind, rfDateField, kDayGroupTimeFormat, 0),
            makeView(kViewLoggedOnly, kTitleLoggedOnly, kFilterLoggedRows, kind, std::nullopt, kDatedTimeFormat, 0),
            makeView(kViewLoggedByDay, kTitleLoggedByDay, kFilterLoggedRows, kind, rfDateField,
                     kDayGroupTimeFormat, 0),
        };
    }
    return {
        makeView(kViewDefault, kTitleDefault, kFilterAllRows, kind, std::nullopt, kTimeFormat, kWideRealTimeWidth),
        makeView(kViewHourGroup, kTitleHourGroup, kFilterAllRows, kind, rfHourField, kTimeFormat, 0),
        makeView(kViewLoggedOnly, kTitleLoggedOnly, kFilterLoggedRows, kind, std::nullopt, kTimeFormat,
                 kWideRealTimeWidth),
        makeView(kViewLoggedByHour, kTitleLoggedByHour, kFilterLoggedRows, kind, rfHourField, kTimeFormat, 0),
    };
}

// Must be kept in step with the names in builtInViews. The hour views count as built in only for a
// single day, the day views only for several.
bool isBuiltInView(std::string_view name, ReportKind kind)
{
    if (name == kViewDefault || name == kViewLoggedOnly)
        return true;
    if (kind == ReportKind::MultiDay)
        return name == kViewDayGroup || name == kViewLoggedByDay;
    return name == kViewHourGroup || name == kViewLoggedByHour;
}

TimePattern realTimePatternOf(const ReportViewDef& view, ReportKind kind)
{
    if (kind == ReportKind::SingleDay)
        return TimePattern::Time;
    // A view stores a format text, so the pattern is found by comparing it with the two time-only
    // formats. Any other format, or a view without RealTime, gives the dated pattern.
    for (const ReportViewField& f : view.Fields) {
        if (f.Field == rfRealTime && (f.Format == kDayGroupTimeFormat || f.Format == kTimeFormat))
            return TimePattern::Time;
    }
    return TimePattern::DateTime;
}

std::string sortCaption(const ReportViewDef& view, ReportKind kind)
{
    return sortCaptionOf(std::string(reportFieldInfo(view.SortField, kind).Caption), view.SortDescending);
}

} // namespace tvx
