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
constexpr int kDateGroupWidth = 65;

// The twelve shown fields with their default widths, after an optional group field.
std::vector<TReportViewField> ViewFields(TReportKind kind, std::optional<TReportField> group,
                                         std::string_view realTimeFormat, int realTimeWidth)
{
    std::vector<TReportViewField> fields;
    if (group) {
        const TReportFieldInfo& info = ReportFieldInfo(*group, kind);
        TReportViewField f{*group, info.ScreenWidth, info.PrintWidth, info.Format, true};
        if (*group == rfDateField)
            f.ScreenWidth = kDateGroupWidth;
        fields.push_back(f);
    }
    for (int i = 0; i < kReportColumnCount; ++i) {
        const TReportFieldInfo& info = ReportFieldInfo(static_cast<TReportField>(i), kind);
        fields.push_back({info.Field, info.ScreenWidth, info.PrintWidth, info.Format, false});
    }
    TReportViewField& realTime = fields[group ? 1 : 0];
    realTime.Format = realTimeFormat;
    if (realTimeWidth != 0)
        realTime.ScreenWidth = realTimeWidth;
    return fields;
}

TReportViewDef MakeView(std::string_view name, const char* title, int filterNumber, TReportKind kind,
                        std::optional<TReportField> group, std::string_view realTimeFormat, int realTimeWidth)
{
    TReportViewDef view;
    view.Name = std::string(name);
    view.Title = title;
    view.FilterNumber = filterNumber;
    view.GroupField = group;
    view.ShowGroupCounts = group.has_value();
    view.Fields = ViewFields(kind, group, realTimeFormat, realTimeWidth);
    return view;
}

} // namespace

std::vector<TReportViewDef> BuiltInViews(TReportKind kind)
{
    if (kind == TReportKind::MultiDay) {
        return {
            MakeView(kViewDefault, kTitleDefault, kFilterAllRows, kind, std::nullopt, kDatedTimeFormat, 0),
            MakeView(kViewDayGroup, kTitleDayGroup, kFilterAllRows, kind, rfDateField, kDayGroupTimeFormat, 0),
            MakeView(kViewLoggedOnly, kTitleLoggedOnly, kFilterLoggedRows, kind, std::nullopt, kDatedTimeFormat, 0),
            MakeView(kViewLoggedByDay, kTitleLoggedByDay, kFilterLoggedRows, kind, rfDateField,
                     kDayGroupTimeFormat, 0),
        };
    }
    return {
        MakeView(kViewDefault, kTitleDefault, kFilterAllRows, kind, std::nullopt, kTimeFormat, kWideRealTimeWidth),
        MakeView(kViewHourGroup, kTitleHourGroup, kFilterAllRows, kind, rfHourField, kTimeFormat, 0),
        MakeView(kViewLoggedOnly, kTitleLoggedOnly, kFilterLoggedRows, kind, std::nullopt, kTimeFormat,
                 kWideRealTimeWidth),
        MakeView(kViewLoggedByHour, kTitleLoggedByHour, kFilterLoggedRows, kind, rfHourField, kTimeFormat, 0),
    };
}

bool IsBuiltInView(std::string_view name, TReportKind kind)
{
    if (name == kViewDefault || name == kViewLoggedOnly)
        return true;
    if (kind == TReportKind::MultiDay)
        return name == kViewDayGroup || name == kViewLoggedByDay;
    return name == kViewHourGroup || name == kViewLoggedByHour;
}

TTimePattern RealTimePatternOf(const TReportViewDef& view, TReportKind kind)
{
    if (kind == TReportKind::SingleDay)
        return TTimePattern::Time;
    for (const TReportViewField& f : view.Fields) {
        if (f.Field == rfRealTime && (f.Format == kDayGroupTimeFormat || f.Format == kTimeFormat))
            return TTimePattern::Time;
    }
    return TTimePattern::DateTime;
}

std::string SortCaption(const TReportViewDef& view, TReportKind kind)
{
    return fSortCaption(std::string(ReportFieldInfo(view.SortField, kind).Caption), view.SortDescending);
}

} // namespace tvx
