#include "core/report/ReportModel.h"

#include <exception>
#include <limits>
#include <utility>

#include "core/eventlog/EventLog.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/CartMasks.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kLoadRVSource = "pLoadRV";
constexpr const char* kInitTmpltSource = "InitTmplt";
constexpr const char* kViewUpdatedText = ": Audit data view updated. [ ";
constexpr const char* kReportDatePattern = "m/d/y";
constexpr const char* kReportviewClearedText = " Reportview cleared.";
constexpr const char* kDataViewText = " Data View ";
constexpr const char* kViewMissingText = " does not exist, default used.";
constexpr const char* kAllCartsMaskText = ": Cart mask updated. [ ";
constexpr const char* kMaskUpdatedText = " Cart mask updated. [ ";
constexpr const char* kMaskNotLoadedText = ": Cart mask items combo box not loaded.";
constexpr const char* kDatasetNotAssignedText = " Dataset not assigned. [";
constexpr const char* kLoadMaskItemsName = "pLoadMaskItems";
// The multi-day window's cart mask lines.
constexpr const char* kLoadMaskItSource = "LoadMaskIt";
constexpr const char* kMaskItemsNotLoadedText = " Cart mask items combo box not loaded.";
constexpr const char* kDatasetNotAssignedMDText = " Dataset not assigned.";
constexpr const char* kExprFailedText = ": Expression failed in view ";
constexpr int kCalcScreenWidth = 80;
constexpr int kCalcPrintWidth = 1200;

constexpr std::size_t kMaxDays = std::numeric_limits<uint16_t>::max() + std::size_t{1};

} // namespace

TReportModel::TReportModel(TReportKind kind) : m_kind(kind), m_views(BuiltInViews(kind)) {}
TReportModel::~TReportModel() = default;
TReportModel::TReportModel(TReportModel&&) noexcept = default;
TReportModel& TReportModel::operator=(TReportModel&&) noexcept = default;

TReportRowAccess TReportModel::Access() const
{
    return TReportRowAccess{m_rows, m_days, m_filter.HideXsRecID, RealTimePatternOf(ActiveView(), m_kind)};
}

const TAuditRecord& TReportModel::RowRecord(uint32_t row) const
{
    const TReportRow& r = m_rows[row];
    return m_days[r.Day].Records[r.Record];
}

// --- Loading and building -----------------------------------------------------

void TReportModel::BuildRows()
{
    Invalidate();
    m_rows.clear();
    m_rows.reserve(RecordCount());
    for (std::size_t d = 0; d < m_days.size(); ++d)
        AppendDayRows(m_days[d], static_cast<uint16_t>(d), m_filter, m_rows);
}

void TReportModel::LogViewUpdated() const
{
    pLogEvent(kLogSource,
              m_windowName + kViewUpdatedText + m_stationName + " " + FormatDateTime(kReportDatePattern, m_reportDate) +
                  " ]",
              llHigh);
}

bool TReportModel::pFillReportView(TAuditRecordArray records, const TDstState& state)
{
    try {
        m_rows.clear();
        m_days.clear();
        m_days.push_back(TReportDay{std::move(records), state});
    } catch (const std::exception&) {
        pClear();
        return false;
    }
    return pFillReportView();
}

bool TReportModel::pFillReportView()
{
    try {
        BuildRows();
    } catch (const std::exception&) {
        m_rows.clear();
        Invalidate();
        return false;
    }
    LogViewUpdated();
    return true;
}

bool TReportModel::pLoadRV(TAuditRecordArray records, bool append, const TDstState& state)
{
    Invalidate();
    if (!append) {
        m_rows.clear();
        m_days.clear();
        pLogEvent(kLoadRVSource, m_windowName + kReportviewClearedText, llNormal);
    }
    if (m_days.size() >= kMaxDays)
        return false;
    const std::size_t rowsBefore = m_rows.size();
    const std::size_t daysBefore = m_days.size();
    try {
        m_days.push_back(TReportDay{std::move(records), state});
        AppendDayRows(m_days.back(), static_cast<uint16_t>(m_days.size() - 1), m_filter, m_rows);
    } catch (const std::exception&) {
        // Leave the report as it was before this day.
        m_rows.resize(rowsBefore);
        if (m_days.size() > daysBefore)
            m_days.pop_back();
        return false;
    }
    return true;
}

void TReportModel::pClear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_days.clear();
    m_days.shrink_to_fit();
    Invalidate();
}

bool TReportModel::SetDstState(std::size_t day, const TDstState& state)
{
    if (day >= m_days.size())
        return false;
    m_days[day].Dst = state;
    return true;
}

bool TReportModel::RebuildIfLoaded()
{
    if (m_days.empty())
        return true;
    return pFillReportView();
}

// --- Report filter -------------------------------------------------------------

bool TReportModel::SetFilterSets(TTxnTypeSet txnTypes, TStatusSet statusTypes, TChannelSet channels)
{
    m_filter.TxnTypes = txnTypes;
    m_filter.StatusTypes = statusTypes;
    m_filter.Channels = channels;
    m_changed = true;
    return RebuildIfLoaded();
}

bool TReportModel::SetShowUnknown(bool on)
{
    m_filter.ShowUnknown = on;
    return RebuildIfLoaded();
}

bool TReportModel::SetHideXsRecID(bool on)
{
    m_filter.HideXsRecID = on;
    return RebuildIfLoaded();
}

// --- Cart filter -------------------------------------------------------------------

void TReportModel::pLoadMaskItems(const std::string& name)
{
    m_masks.clear();
    Invalidate();
    const bool multiDay = m_kind == TReportKind::MultiDay;
    if (name == kAllCartsEntry) {
        if (multiDay)
            pLogEvent(kLoadMaskItSource, m_windowName + kMaskUpdatedText + name + " ]", llNormal);
        else
            pLogEvent(kLogSource, m_windowName + kAllCartsMaskText + name + " ]", llDebug);
        return;
    }
    if (m_categories == nullptr) {
        if (multiDay)
            pLogEvent(kLoadMaskItSource, m_windowName + kMaskItemsNotLoadedText + kDatasetNotAssignedMDText, llNormal);
        else
            pLogEvent(kLogSource,
                      m_windowName + kMaskNotLoadedText + kDatasetNotAssignedText + kLoadMaskItemsName + "]", llDebug);
        return;
    }
    try {
        m_masks = CommaTextToList(fGetCategoryMasks(*m_categories, name));
    } catch (const std::exception&) {
        m_masks.clear();
    }
    if (multiDay)
        pLogEvent(kLoadMaskItSource, m_windowName + kMaskUpdatedText + name + " ]", llNormal);
    else
        pLogEvent(kLogSource, m_windowName + kMaskUpdatedText + name + " ]", llDebug);
}

bool TReportModel::pSetCartFilter(const std::string& name)
{
    pLoadMaskItems(name);
    m_cartFilterName = name;
    m_changed = true;
    return true;
}

bool TReportModel::CategoryExists(std::string_view name) const
{
    if (m_categories == nullptr)
        return false;
    for (const TGeneralDataRecord& row : m_categories->Rows())
        if (row.Text(ccName) == name)
            return true;
    return false;
}

// --- Templates ------------------------------------------------------------------------

bool TReportModel::pApplyTemplate(const TTemplateRecord* tmplt)
{
    if (tmplt != nullptr) {
        m_filter.TxnTypes = tmplt->TxnTypes;
        m_filter.StatusTypes = tmplt->StatusTypes;
        m_filter.Channels = tmplt->Channels;
    } else {
        m_filter.TxnTypes = AllTxnTypes();
        m_filter.StatusTypes = AllStatusTypes();
        m_filter.Channels = AllChannels();
    }
    bool ok = true;
    if (!m_days.empty())
        ok = pFillReportView();

    std::string cartFilter(kAllCartsEntry);
    const std::string view = tmplt != nullptr ? tmplt->DataView.Text() : std::string();
    if (view.empty() || !ActivateView(view)) {
        if (!view.empty())
            pLogEvent(kInitTmpltSource, m_windowName + kDataViewText + view + kViewMissingText,
                      m_kind == TReportKind::MultiDay ? llNormal : llDebug);
        ActivateView(kViewDefault);
    }
    if (tmplt != nullptr && m_categories != nullptr && m_categories->Count() > 0 && !tmplt->CartMask.Empty()) {
        // The entry of that name; none is selected when the category is gone.
        // A template saved with the all-carts entry selected keeps it.
        const std::string mask = tmplt->CartMask.Text();
        cartFilter = (mask == kAllCartsEntry || CategoryExists(mask)) ? mask : std::string();
    }
    pSetCartFilter(cartFilter);
    m_changed = false;
    return ok;
}

// --- Views ----------------------------------------------------------------------------------

bool TReportModel::AddView(TReportViewDef view, std::string& message)
{
    if (FindView(view.Name) != nullptr) {
        message = "A view named " + view.Name + " exists already.";
        return false;
    }
    if (!CheckView(view, message))
        return false;
    if (!AddView(std::move(view))) {
        message = "Out of memory.";
        return false;
    }
    return true;
}

bool TReportModel::ReplaceView(TReportViewDef view, std::string& message)
{
    if (IsBuiltInView(view.Name, m_kind)) {
        message = "A built-in view cannot be changed.";
        return false;
    }
    if (!CheckView(view, message))
        return false;
    for (TReportViewDef& v : m_views) {
        if (v.Name == view.Name) {
            v = std::move(view);
            Invalidate();
            return true;
        }
    }
    message = "No view is named " + view.Name + ".";
    return false;
}

const TReportViewDef* TReportModel::FindView(std::string_view name) const
{
    for (const TReportViewDef& v : m_views)
        if (v.Name == name)
            return &v;
    return nullptr;
}

std::vector<TReportViewDef> TReportModel::UserViews() const
{
    std::vector<TReportViewDef> views;
    for (const TReportViewDef& v : m_views)
        if (!IsBuiltInView(v.Name, m_kind))
            views.push_back(v);
    return views;
}

bool TReportModel::IsRemovedViewName(std::string_view name) const
{
    for (const std::string& n : m_removedViews)
        if (n == name)
            return true;
    return false;
}

bool TReportModel::AddView(TReportViewDef view)
{
    if (view.Name.empty())
        return false;
    for (const TReportViewDef& v : m_views)
        if (v.Name == view.Name)
            return false;
    try {
        m_views.push_back(std::move(view));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool TReportModel::RemoveView(std::string_view name)
{
    if (IsBuiltInView(name, m_kind))
        return false;
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (m_views[i].Name != name)
            continue;
        const std::string activeName = ActiveView().Name;
        m_removedViews.push_back(m_views[i].Name);
        m_views.erase(m_views.begin() + static_cast<std::ptrdiff_t>(i));
        if (!ActivateView(activeName))
            ActivateView(kViewDefault);
        return true;
    }
    return false;
}

bool TReportModel::ActivateView(std::string_view name)
{
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (m_views[i].Name == name) {
            m_active = i;
            Invalidate();
            return true;
        }
    }
    return false;
}

bool TReportModel::SetActiveView(std::string_view name)
{
    if (!ActivateView(name))
        return false;
    m_changed = true;
    return true;
}

std::string TReportModel::ViewNameOfTitle(std::string_view title) const
{
    for (const TReportViewDef& v : m_views)
        if (v.Title == title)
            return v.Name;
    return {};
}

// --- Sorting and the display order ---------------------------------------------------------------

bool TReportModel::SetSort(TReportField field, bool descending)
{
    if (!IsKnownField(field))
        return false;
    m_views[m_active].SortField = field;
    m_views[m_active].SortDescending = descending;
    Invalidate();
    return true;
}

void TReportModel::Invalidate()
{
    m_orderValid = false;
    m_current = -1;
}

void TReportModel::EnsureOrder() const
{
    if (m_orderValid)
        return;
    try {
        Reorder();
    } catch (const std::exception&) {
        m_order.clear();
        m_groups.clear();
    }
    m_orderValid = true;
}

void TReportModel::Reorder() const
{
    m_order.clear();
    m_groups.clear();
    m_exprError.clear();
    const TReportViewDef& view = ActiveView();
    m_order.reserve(m_rows.size());
    // A view's filter expression takes the place of its filter number and the
    // cart filter.
    const bool byExpression = !view.FilterExpression.empty();
    for (uint32_t r = 0; r < m_rows.size(); ++r)
        if (byExpression || RowPassesFilter(r, view.FilterNumber))
            m_order.push_back(r);
    if (byExpression && !m_order.empty() &&
        !Engine().Filter(ExprRows(), view.FilterExpression, m_order, m_exprError)) {
        FailOrder();
        return;
    }
    if (!m_extraFilter.empty() && !m_order.empty() &&
        !Engine().Filter(ExprRows(), m_extraFilter, m_order, m_exprError)) {
        FailOrder();
        return;
    }
    const TReportRowAccess access = Access();
    std::vector<TExprValue> values;
    if (IsCalcField(view.SortField)) {
        if (!EvaluateCalc(view.SortField, values)) {
            FailOrder();
            return;
        }
        SortRowIndexByValues(m_order, std::move(values), view.SortDescending);
    } else {
        SortRowIndex(m_order, access, view.SortField, view.SortDescending);
    }
    if (view.GroupField && IsCalcField(*view.GroupField)) {
        if (!EvaluateCalc(*view.GroupField, values)) {
            FailOrder();
            return;
        }
        GroupRowIndexByValues(m_order, std::move(values), m_groups);
    } else if (view.GroupField) {
        GroupRowIndex(m_order, access, *view.GroupField, m_groups);
    }
}

void TReportModel::FailOrder() const
{
    m_order.clear();
    m_groups.clear();
    pLogEvent(kLogSource, m_windowName + kExprFailedText + ActiveView().Name + ": " + m_exprError, llNormal);
}

bool TReportModel::RowPassesFilter(uint32_t row, int filterNumber) const
{
    if (filterNumber != kFilterAllRows && filterNumber != kFilterLoggedRows)
        return true;
    const TReportRow& r = m_rows[row];
    if (filterNumber == kFilterLoggedRows && !(r.LogTime >= 1.0))
        return false;
    const TAuditRecord& record = RowRecord(row);
    std::string scratch; // not used by CartNo, which is a view into the record
    const std::string_view cartNo = RowFieldView(r, record, rfCartNo, false, TTimePattern::Time, scratch);
    if (!cartNo.empty())
        return m_masks.empty() || fMatchCartMaskList(cartNo.substr(0, kCartMaskLength), m_masks);
    const unsigned status = record.Status;
    return !(m_cartFilterName != kAllCartsEntry && status == stCartMissing);
}

// --- Texts -----------------------------------------------------------------------------------------------

std::string TReportModel::FieldText(uint32_t row, TReportField field) const
{
    if (row >= m_rows.size())
        return {};
    if (IsCalcField(field))
        return CalcText(row, field);
    std::string scratch;
    const std::string_view text = RowFieldView(m_rows[row], RowRecord(row), field, m_filter.HideXsRecID,
                                               RealTimePatternOf(ActiveView(), m_kind), scratch);
    return std::string(text);
}

std::string TReportModel::DisplayText(std::size_t position, TReportField field) const
{
    EnsureOrder();
    if (position >= m_order.size())
        return {};
    return FieldText(m_order[position], field);
}

void TReportModel::ColumnTexts(uint32_t row, TColumnTexts& texts) const
{
    if (row >= m_rows.size()) {
        for (std::string& t : texts)
            t.clear();
        return;
    }
    const TReportRow& r = m_rows[row];
    const TAuditRecord& record = RowRecord(row);
    std::string scratch;
    for (int i = 0; i < kReportColumnCount; ++i)
        texts[static_cast<std::size_t>(i)].assign(RowFieldView(r, record, static_cast<TReportField>(i),
                                                               m_filter.HideXsRecID, TTimePattern::Time, scratch));
}

std::size_t TReportModel::RecordCount() const
{
    std::size_t n = 0;
    for (const TReportDay& d : m_days)
        n += d.Records.size();
    return n;
}

long TReportModel::pFindTime(TDateTime target)
{
    EnsureOrder();
    for (std::size_t p = 0; p < m_order.size(); ++p) {
        if (m_rows[m_order[p]].RealTime >= target) {
            m_current = static_cast<long>(p);
            return m_current;
        }
    }
    return -1;
}

void TReportModel::SetCurrentPosition(long position)
{
    EnsureOrder();
    m_current = position >= 0 && static_cast<std::size_t>(position) < m_order.size() ? position : -1;
}

// --- Fields, calculated fields and expressions ---------------------------------------------------------

TViewExprEngine& TReportModel::Engine() const
{
    if (!m_engine) {
        m_engine = std::make_unique<TViewExprEngine>();
        m_engine->SetCalcFields(m_calcFields);
    }
    return *m_engine;
}

TExprRows TReportModel::ExprRows() const
{
    return TExprRows{&m_rows, &m_days, m_filter.HideXsRecID};
}

bool TReportModel::IsKnownField(TReportField field) const
{
    if (IsCalcField(field))
        return static_cast<std::size_t>(field - rfCalcFirst) < m_calcFields.size();
    return field >= rfRealTime && static_cast<std::size_t>(field) < ReportFieldInfos(m_kind).size();
}

TReportFieldInfo TReportModel::FieldInfo(TReportField field) const
{
    if (!IsCalcField(field) || !IsKnownField(field))
        return ReportFieldInfo(field, m_kind);
    const TCalcField& calc = m_calcFields[static_cast<std::size_t>(field - rfCalcFirst)];
    return TReportFieldInfo{field,
                            calc.Name,
                            calc.Caption.empty() ? std::string_view(calc.Name) : std::string_view(calc.Caption),
                            TFieldType::Text,
                            {},
                            kCalcScreenWidth,
                            kCalcPrintWidth,
                            TFieldAlign::Left,
                            calc.Expression};
}

std::optional<TReportField> TReportModel::FieldByName(std::string_view name) const
{
    for (const TReportFieldInfo& info : ReportFieldInfos(m_kind))
        if (CompareTextNoCase(info.Name, name) == 0)
            return info.Field;
    for (std::size_t i = 0; i < m_calcFields.size(); ++i)
        if (CompareTextNoCase(m_calcFields[i].Name, name) == 0)
            return CalcFieldId(i);
    return std::nullopt;
}

std::vector<TReportField> TReportModel::AvailableFields() const
{
    std::vector<TReportField> fields;
    for (const TReportFieldInfo& info : ReportFieldInfos(m_kind))
        fields.push_back(info.Field);
    for (std::size_t i = 0; i < m_calcFields.size(); ++i)
        fields.push_back(CalcFieldId(i));
    return fields;
}

bool TReportModel::CheckFilterExpression(std::string_view expression, std::string& message) const
{
    return Engine().CheckFilter(expression, message);
}

bool TReportModel::CheckCalcExpression(std::string_view expression, std::string& message) const
{
    return Engine().CheckCalc(expression, message);
}

bool TReportModel::CheckView(const TReportViewDef& view, std::string& message) const
{
    if (view.Name.empty() || view.Name.size() > kTemplateDataViewMax) {
        message = "A view's name must have 1 to " + std::to_string(kTemplateDataViewMax) + " characters.";
        return false;
    }
    if (view.Title.empty()) {
        message = "A view needs a title.";
        return false;
    }
    if (view.Fields.empty()) {
        message = "A view needs at least one field.";
        return false;
    }
    for (const TReportViewField& f : view.Fields) {
        if (!IsKnownField(f.Field)) {
            message = "The view shows a field this report does not have.";
            return false;
        }
    }
    if (view.GroupField && !IsKnownField(*view.GroupField)) {
        message = "The view is grouped on a field this report does not have.";
        return false;
    }
    if (!IsKnownField(view.SortField)) {
        message = "The view is sorted on a field this report does not have.";
        return false;
    }
    if (view.FilterNumber != kFilterAllRows && view.FilterNumber != kFilterLoggedRows) {
        message = "Unknown row filter number.";
        return false;
    }
    if (!view.FilterExpression.empty() && !CheckFilterExpression(view.FilterExpression, message))
        return false;
    return true;
}

bool TReportModel::SetCalcFields(std::vector<TCalcField> fields, std::string& message)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        TCalcField& f = fields[i];
        if (!IsValidCalcFieldName(f.Name, message))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (CompareTextNoCase(fields[j].Name, f.Name) == 0) {
                message = "Two calculated fields are named " + f.Name + ".";
                return false;
            }
        }
        if (f.Caption.empty())
            f.Caption = f.Name;
        std::string problem;
        if (!CheckCalcExpression(f.Expression, problem)) {
            message = f.Name + ": " + problem;
            return false;
        }
    }
    // The new id of each old calculated field, by name; none when it is gone.
    std::vector<std::optional<TReportField>> moved(m_calcFields.size());
    for (std::size_t i = 0; i < m_calcFields.size(); ++i) {
        for (std::size_t j = 0; j < fields.size(); ++j)
            if (CompareTextNoCase(m_calcFields[i].Name, fields[j].Name) == 0)
                moved[i] = CalcFieldId(j);
        if (!moved[i])
            m_removedCalcFields.push_back(m_calcFields[i].Name);
    }
    const auto follow = [&](TReportField f) -> std::optional<TReportField> {
        if (!IsCalcField(f))
            return f;
        const auto i = static_cast<std::size_t>(f - rfCalcFirst);
        return i < moved.size() ? moved[i] : std::nullopt;
    };
    // Views whose filter names a field that is gone no longer filter.
    TViewExprEngine& engine = Engine();
    engine.SetCalcFields(fields);
    for (TReportViewDef& v : m_views) {
        std::vector<TReportViewField> kept;
        for (TReportViewField vf : v.Fields) {
            if (const auto to = follow(vf.Field)) {
                vf.Field = *to;
                kept.push_back(vf);
            }
        }
        v.Fields = std::move(kept);
        if (v.GroupField) {
            v.GroupField = follow(*v.GroupField);
            if (!v.GroupField)
                v.ShowGroupCounts = false;
        }
        if (const auto sort = follow(v.SortField)) {
            v.SortField = *sort;
        } else {
            v.SortField = rfRealTime;
            v.SortDescending = false;
        }
        std::string problem;
        if (!v.FilterExpression.empty() && !engine.CheckFilter(v.FilterExpression, problem)) {
            pLogEvent(kLogSource, m_windowName + kExprFailedText + v.Name + ": " + problem, llNormal);
            v.FilterExpression.clear();
        }
    }
    std::string problem;
    if (!m_extraFilter.empty() && !engine.CheckFilter(m_extraFilter, problem))
        m_extraFilter.clear();
    m_calcFields = std::move(fields);
    Invalidate();
    return true;
}

bool TReportModel::SetExtraFilter(std::string expression, std::string& message)
{
    if (!expression.empty() && !CheckFilterExpression(expression, message))
        return false;
    m_extraFilter = std::move(expression);
    Invalidate();
    return true;
}

std::string TReportModel::CalcText(uint32_t row, TReportField field) const
{
    return CalcValue(row, field).DisplayText();
}

TExprValue TReportModel::CalcValue(uint32_t row, TReportField field) const
{
    const auto i = static_cast<std::size_t>(field - rfCalcFirst);
    if (!IsCalcField(field) || i >= m_calcFields.size() || row >= m_rows.size())
        return {};
    return Engine().EvaluateRow(ExprRows(), m_calcFields[i].Expression, row);
}

bool TReportModel::EvaluateCalc(TReportField field, std::vector<TExprValue>& values) const
{
    const auto i = static_cast<std::size_t>(field - rfCalcFirst);
    if (i >= m_calcFields.size()) {
        m_exprError = "Unknown calculated field.";
        return false;
    }
    return Engine().Evaluate(ExprRows(), m_calcFields[i].Expression, m_order, values, m_exprError);
}

std::string TReportModel::SortCaption() const
{
    return fSortCaption(std::string(FieldInfo(SortField()).Caption), SortDescending());
}

// --- Row sources ------------------------------------------------------------------------------------------

void TReportViewRowSource::RowTexts(std::size_t position, TColumnTexts& texts) const
{
    const std::vector<uint32_t>& order = m_model.DisplayOrder();
    m_model.ColumnTexts(position < order.size() ? order[position] : std::numeric_limits<uint32_t>::max(), texts);
}

TDateTime TReportViewRowSource::RowRealTime(std::size_t position) const
{
    const std::vector<uint32_t>& order = m_model.DisplayOrder();
    return position < order.size() ? m_model.Row(order[position]).RealTime : 0.0;
}

TReportSelectionRowSource::TReportSelectionRowSource(const TReportModel& model,
                                                     const std::vector<std::size_t>& positions)
    : m_model(model)
{
    const std::vector<uint32_t>& order = model.DisplayOrder();
    try {
        m_rows.reserve(positions.size());
        for (std::size_t p : positions)
            if (p < order.size())
                m_rows.push_back(order[p]);
    } catch (const std::exception&) {
        m_rows.clear();
    }
}

void TReportSelectionRowSource::RowTexts(std::size_t position, TColumnTexts& texts) const
{
    m_model.ColumnTexts(position < m_rows.size() ? m_rows[position] : std::numeric_limits<uint32_t>::max(), texts);
}

TDateTime TReportSelectionRowSource::RowRealTime(std::size_t position) const
{
    return position < m_rows.size() ? m_model.Row(m_rows[position]).RealTime : 0.0;
}

} // namespace tvx
