#include "core/report/ReportModel.h"

#include <exception>
#include <limits>
#include <utility>

#include "core/eventlog/EventLog.h"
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

constexpr std::size_t kMaxDays = std::numeric_limits<uint16_t>::max() + std::size_t{1};

} // namespace

TReportModel::TReportModel(TReportKind kind) : m_kind(kind), m_views(BuiltInViews(kind)) {}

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
        const std::string mask = tmplt->CartMask.Text();
        cartFilter = CategoryExists(mask) ? mask : std::string();
    }
    pSetCartFilter(cartFilter);
    m_changed = false;
    return ok;
}

// --- Views ----------------------------------------------------------------------------------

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
    if (field < rfRealTime || field > rfDateField)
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
    const TReportViewDef& view = ActiveView();
    m_order.reserve(m_rows.size());
    for (uint32_t r = 0; r < m_rows.size(); ++r)
        if (RowPassesFilter(r, view.FilterNumber))
            m_order.push_back(r);
    const TReportRowAccess access = Access();
    SortRowIndex(m_order, access, view.SortField, view.SortDescending);
    if (view.GroupField)
        GroupRowIndex(m_order, access, *view.GroupField, m_groups);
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
