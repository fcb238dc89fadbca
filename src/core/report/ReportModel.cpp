/*
 * Holds audit records day by day and turns them into the rows a report shows. Loading fills
 * m_days, and the report filter decides which records become entries of m_rows. The active view,
 * the cart filter and the extra filter then select, sort and group row indexes into m_order. That
 * second step is lazy: changes call invalidate(), and ensureOrder() rebuilds the order when it is
 * next needed. A row number indexes m_rows, while a position indexes m_order, and the two must not
 * be mixed. The row sources at the end translate positions into rows for their callers.
 */
#include "core/report/ReportModel.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "core/eventlog/EventLog.h"
#include "core/report/ReportPrintTexts.h"
#include "core/settings/CartMasks.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kLoadReportSource = "pLoadRV";
constexpr const char* kInitTemplateSource = "InitTmplt";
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
constexpr const char* kDatasetNotAssignedMultiDayText = " Dataset not assigned.";
constexpr const char* kExprFailedText = ": Expression failed in view ";
constexpr int kCalcScreenWidth = 80;
constexpr int kCalcPrintWidth = 1200;

// A row keeps its day as a uint16_t, so the day numbers 0 to 65535 allow 65536 days.
constexpr std::size_t kMaxDays = std::numeric_limits<uint16_t>::max() + std::size_t{1};

} // namespace

ReportModel::ReportModel(ReportKind kind) : m_kind(kind), m_views(builtInViews(kind)) {}
ReportModel::~ReportModel() = default;
ReportModel::ReportModel(ReportModel&&) noexcept = default;
ReportModel& ReportModel::operator=(ReportModel&&) noexcept = default;

ReportRowAccess ReportModel::rowAccess() const
{
    return ReportRowAccess{m_rows, m_days, m_filter.HideXsRecID, realTimePatternOf(activeView(), m_kind)};
}

// There is no range check here: the caller must make sure that row is below m_rows.size(). The
// row's day and record numbers must also still fit m_days, which is why rows and days are changed
// together.
const StoredAuditRecord& ReportModel::rowRecord(uint32_t row) const
{
    const ReportRow& r = m_rows[row];
    return m_days[r.Day].Records[r.Record];
}

// --- Loading and building -----------------------------------------------------

void ReportModel::buildRows()
{
    // The order goes first, because its indexes mean nothing once m_rows is emptied, even if
    // building the new rows then throws.
    invalidate();
    m_rows.clear();
    m_rows.reserve(recordCount());
    for (std::size_t d = 0; d < m_days.size(); ++d)
        appendDayRows(m_days[d], static_cast<uint16_t>(d), m_filter, m_rows);
}

void ReportModel::logViewUpdated() const
{
    logEvent(kLogSource,
              m_windowName + kViewUpdatedText + m_stationName + " " + formatDateTime(kReportDatePattern, m_reportDate) +
                  " ]",
              llHigh);
}

// Replaces the whole report by a single day. If the records cannot be stored, the report ends up
// empty and not half loaded; if only the rows fail, the overload without arguments deals with it.
bool ReportModel::fillReportView(AuditRecordArray records, const DstState& state)
{
    try {
        m_rows.clear();
        m_days.clear();
        m_days.push_back(ReportDay{AuditRecordStore(std::move(records)), state});
    } catch (const std::exception&) {
        clear();
        return false;
    }
    return fillReportView();
}

bool ReportModel::fillReportView()
{
    try {
        buildRows();
    } catch (const std::exception&) {
        // Only the rows are dropped. The days stay loaded, so a later filter change can build the
        // rows again from them.
        m_rows.clear();
        invalidate();
        return false;
    }
    logViewUpdated();
    return true;
}

// Adds one day, after emptying the report unless append is set. On failure an appended day leaves
// the earlier days and rows in place, but without append the old report is already gone.
bool ReportModel::loadReport(AuditRecordArray records, bool append, const DstState& state)
{
    invalidate();
    if (!append) {
        m_rows.clear();
        m_days.clear();
        logEvent(kLoadReportSource, m_windowName + kReportviewClearedText, llNormal);
    }
    // The check comes before the cast below: day number 65536 would turn into 0 as a uint16_t and
    // point the new rows at the first day.
    if (m_days.size() >= kMaxDays)
        return false;
    // Both sizes are the marks to which the catch block rolls back.
    const std::size_t rowsBefore = m_rows.size();
    const std::size_t daysBefore = m_days.size();
    try {
        m_days.push_back(ReportDay{AuditRecordStore(std::move(records)), state});
        appendDayRows(m_days.back(), static_cast<uint16_t>(m_days.size() - 1), m_filter, m_rows);
    } catch (const std::exception&) {
        // Leave the report as it was before this day.
        m_rows.resize(rowsBefore);
        // The exception may come from storing the day itself, and then there is no new day to take
        // off.
        if (m_days.size() > daysBefore)
            m_days.pop_back();
        return false;
    }
    return true;
}

// Adds records to the last loaded day, and to the display order too where that can be done without
// a full reordering. Returns false when no day is loaded or the records cannot be added. Failing
// to place the rows in the order is not a failure of the call.
bool ReportModel::appendRecords(AuditRecordArray records, ReportAppend* result)
{
    // Reset before the first return, so a failed call never leaves the counts of an earlier one.
    if (result != nullptr)
        *result = ReportAppend{};
    if (m_days.empty())
        return false;
    ReportDay& day = m_days.back();
    const std::size_t recordsBefore = day.Records.size();
    const std::size_t rowsBefore = m_rows.size();
    // Taken now, because the array is moved into the store below.
    const std::size_t added = records.size();
    try {
        day.Records.append(std::move(records));
        // Rows are made only from recordsBefore on; starting at 0 would list the day's earlier
        // records twice.
        appendDayRowsFrom(day, static_cast<uint16_t>(m_days.size() - 1), m_filter, recordsBefore, m_rows);
    } catch (const std::exception&) {
        // The rows go before the records they refer to, so no row is left pointing behind the end
        // of the store.
        m_rows.resize(rowsBefore);
        day.Records.truncate(recordsBefore);
        return false;
    }
    bool atEnd = false;
    // An order that is not valid needs no work here, as the next ensureOrder() takes in the new
    // rows with the rest.
    if (m_orderValid) {
        try {
            atEnd = placeNewRows(static_cast<uint32_t>(rowsBefore));
        } catch (const std::exception&) {
            // The merge may have stopped halfway, so the order is given up and made anew later.
            // The records and rows stay.
            invalidate();
        }
    }
    // When rows may have been put in between, the current position could mean a different row, so
    // it is cleared. New rows at the end leave the earlier positions alone.
    if (!atEnd)
        m_current = -1;
    if (result != nullptr) {
        result->Records = added;
        result->Rows = m_rows.size() - rowsBefore;
        result->ShownAtEnd = atEnd;
    }
    return true;
}

// Puts the rows from firstRow on into the valid display order as a new
// ordering of all rows would; true when they all went after the rows shown.
bool ReportModel::placeNewRows(uint32_t firstRow)
{
    const ReportViewDef& view = activeView();
    if (view.GroupField || isCalcField(view.SortField)) {
        // Groups and calculated keys are made for all rows at once.
        invalidate();
        return false;
    }
    std::vector<uint32_t> fresh;
    const bool byExpression = !view.FilterExpression.empty();
    // Only the new rows are tested. With a filter expression they are first taken unseen, because
    // the expression replaces the numbered filter and is applied to the list as a whole below.
    for (uint32_t r = firstRow; r < m_rows.size(); ++r)
        if (byExpression || rowPassesFilter(r, view.FilterNumber))
            fresh.push_back(r);
    // The message stays local and is dropped. reorder() runs the same expressions again and keeps
    // its own error in m_exprError.
    std::string error;
    if ((byExpression && !fresh.empty() &&
         !expressionEngine().filter(exprRows(), view.FilterExpression, fresh, error)) ||
        (!m_extraFilter.empty() && !fresh.empty() &&
         !expressionEngine().filter(exprRows(), m_extraFilter, fresh, error))) {
        // A new ordering shows the failure as it would for every row.
        invalidate();
        return false;
    }
    const ReportRowAccess access = rowAccess();
    // The new rows must be sorted by the same field and direction as m_order before the two are
    // merged.
    sortRowIndex(fresh, access, view.SortField, view.SortDescending);
    return mergeRowIndex(m_order, fresh, access, view.SortField, view.SortDescending);
}

// Drops the records and rows and asks for their memory back with shrink_to_fit. Filters, views and
// calculated fields are kept for the next load.
void ReportModel::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_days.clear();
    m_days.shrink_to_fit();
    invalidate();
}

void ReportModel::takeFiltersOf(const ReportModel& other)
{
    m_filter = other.m_filter;
    m_categories = other.m_categories;
    m_masks = other.m_masks;
    m_cartFilterName = other.m_cartFilterName;
    m_extraFilter = other.m_extraFilter;
    // The view is looked up by name, because the same view can have a different index in the two
    // models. If this model has no view of that name, its own active view stays.
    for (std::size_t i = 0; i < m_views.size(); ++i)
        if (m_views[i].Name == other.activeView().Name)
            m_active = i;
    // The report filter works while rows are built, so loaded days need new rows after m_filter
    // has changed.
    if (!m_days.empty())
        buildRows();
    invalidate();
}

// Removes the first days and renumbers the rows that stay. With count 2, rows of day 0 and 1 go
// and a row of day 5 becomes one of day 3. A count above the number of days removes them all.
void ReportModel::dropLeadingDays(std::size_t count)
{
    count = std::min(count, m_days.size());
    if (count == 0)
        return;
    invalidate();
    m_days.erase(m_days.begin(), m_days.begin() + static_cast<std::ptrdiff_t>(count));
    std::size_t kept = 0;
    for (const ReportRow& row : m_rows) {
        if (row.Day < count)
            continue;
        // A copy is changed and written back in place. The write index never overtakes the row
        // being read, so unread rows are not overwritten.
        ReportRow moved = row;
        moved.Day = static_cast<uint16_t>(row.Day - count);
        m_rows[kept++] = moved;
    }
    m_rows.resize(kept);
}

// Stores the new state for the day and nothing more: rows already built and their order are left
// as they are.
bool ReportModel::setDstState(std::size_t day, const DstState& state)
{
    if (day >= m_days.size())
        return false;
    m_days[day].Dst = state;
    return true;
}

bool ReportModel::rebuildIfLoaded()
{
    // With nothing loaded there is nothing to do, which counts as success. The new filter is used
    // by the next load.
    if (m_days.empty())
        return true;
    return fillReportView();
}

// --- Report filter -------------------------------------------------------------

bool ReportModel::setFilterSets(TransactionTypeSet txnTypes, StatusSet statusTypes, ChannelSet channels)
{
    m_filter.TransactionTypes = txnTypes;
    m_filter.StatusTypes = statusTypes;
    m_filter.Channels = channels;
    // Set before the rebuild, so the filter counts as changed even when the rows cannot be built.
    m_changed = true;
    return rebuildIfLoaded();
}

// This and setHideXsRecID leave m_changed alone. applyTemplate takes neither setting from a
// template.
bool ReportModel::setShowUnknown(bool on)
{
    m_filter.ShowUnknown = on;
    return rebuildIfLoaded();
}

bool ReportModel::setHideXsRecID(bool on)
{
    m_filter.HideXsRecID = on;
    return rebuildIfLoaded();
}

// --- Cart filter -------------------------------------------------------------------

void ReportModel::loadMaskItems(const std::string& name)
{
    // Emptied first, so each early return below leaves no masks of the previous cart filter
    // behind.
    m_masks.clear();
    invalidate();
    const bool multiDay = m_kind == ReportKind::MultiDay;
    if (name == kAllCartsEntry) {
        if (multiDay)
            logEvent(kLoadMaskItSource, m_windowName + kMaskUpdatedText + name + " ]", llNormal);
        else
            logEvent(kLogSource, m_windowName + kAllCartsMaskText + name + " ]", llDebug);
        return;
    }
    if (m_categories == nullptr) {
        if (multiDay)
            logEvent(kLoadMaskItSource, m_windowName + kMaskItemsNotLoadedText + kDatasetNotAssignedMultiDayText, llNormal);
        else
            logEvent(kLogSource,
                      m_windowName + kMaskNotLoadedText + kDatasetNotAssignedText + kLoadMaskItemsName + "]", llDebug);
        return;
    }
    try {
        m_masks = commaTextToList(getCategoryMasks(*m_categories, name));
    } catch (const std::exception&) {
        // A failed lookup leaves an empty list, and the name is still logged and kept by
        // setCartFilter.
        m_masks.clear();
    }
    if (multiDay)
        logEvent(kLoadMaskItSource, m_windowName + kMaskUpdatedText + name + " ]", llNormal);
    else
        logEvent(kLogSource, m_windowName + kMaskUpdatedText + name + " ]", llDebug);
}

// No rows are rebuilt, since masks are applied when the display order is made and not when rows
// are built. loadMaskItems has already dropped that order.
bool ReportModel::setCartFilter(const std::string& name)
{
    loadMaskItems(name);
    m_cartFilterName = name;
    m_changed = true;
    return true;
}

bool ReportModel::categoryExists(std::string_view name) const
{
    if (m_categories == nullptr)
        return false;
    // The comparison is exact, including upper and lower case.
    for (const GeneralDataRecord& row : m_categories->rows())
        if (row.text(ccName) == name)
            return true;
    return false;
}

// --- Templates ------------------------------------------------------------------------

bool ReportModel::applyTemplate(const TemplateRecord* tmplt)
{
    // Without a template every type, status and channel is let through.
    if (tmplt != nullptr) {
        m_filter.TransactionTypes = tmplt->TransactionTypes;
        m_filter.StatusTypes = tmplt->StatusTypes;
        m_filter.Channels = tmplt->Channels;
    } else {
        m_filter.TransactionTypes = allTransactionTypes();
        m_filter.StatusTypes = allStatusTypes();
        m_filter.Channels = allChannels();
    }
    bool ok = true;
    // The rows are built once, after the three sets are in place. The view and the cart filter
    // below only affect the display order, so they need no second build.
    if (!m_days.empty())
        ok = fillReportView();

    std::string cartFilter(kAllCartsEntry);
    const std::string view = tmplt != nullptr ? tmplt->DataView.text() : std::string();
    // Both an empty and an unknown view name lead to the default view, but only the unknown one is
    // logged.
    if (view.empty() || !activateView(view)) {
        if (!view.empty())
            logEvent(kInitTemplateSource, m_windowName + kDataViewText + view + kViewMissingText,
                      m_kind == ReportKind::MultiDay ? llNormal : llDebug);
        activateView(kViewDefault);
    }
    // With no categories loaded, the template's mask is passed over and the all-carts entry set
    // above stays.
    if (tmplt != nullptr && m_categories != nullptr && m_categories->count() > 0 && !tmplt->CartMask.empty()) {
        // The entry of that name; none is selected when the category is gone.
        // A template saved with the all-carts entry selected keeps it.
        const std::string mask = tmplt->CartMask.text();
        cartFilter = (mask == kAllCartsEntry || categoryExists(mask)) ? mask : std::string();
    }
    setCartFilter(cartFilter);
    // This must come last, because setCartFilter sets the flag. A freshly applied template counts
    // as unchanged.
    m_changed = false;
    return ok;
}

// --- Views ----------------------------------------------------------------------------------

bool ReportModel::addView(ReportViewDef view, std::string& message)
{
    // Tested before checkView, which looks at the view alone and does not know whether its name is
    // taken.
    if (findView(view.Name) != nullptr) {
        message = "A view named " + view.Name + " exists already.";
        return false;
    }
    if (!checkView(view, message))
        return false;
    // The other overload refuses empty and taken names, but both have been ruled out by now. What
    // remains is a failed allocation, hence the message.
    if (!addView(std::move(view))) {
        message = "Out of memory.";
        return false;
    }
    return true;
}

// The view is found by its name, so this cannot rename one. It is overwritten at its own index,
// which keeps m_active right.
bool ReportModel::replaceView(ReportViewDef view, std::string& message)
{
    if (isBuiltInView(view.Name, m_kind)) {
        message = "A built-in view cannot be changed.";
        return false;
    }
    if (!checkView(view, message))
        return false;
    for (ReportViewDef& v : m_views) {
        if (v.Name == view.Name) {
            v = std::move(view);
            invalidate();
            return true;
        }
    }
    message = "No view is named " + view.Name + ".";
    return false;
}

// The pointer leads into m_views, so adding or removing a view can make it invalid; it is meant
// for use at once.
const ReportViewDef* ReportModel::findView(std::string_view name) const
{
    for (const ReportViewDef& v : m_views)
        if (v.Name == name)
            return &v;
    return nullptr;
}

std::vector<ReportViewDef> ReportModel::userViews() const
{
    std::vector<ReportViewDef> views;
    for (const ReportViewDef& v : m_views)
        if (!isBuiltInView(v.Name, m_kind))
            views.push_back(v);
    return views;
}

bool ReportModel::isRemovedViewName(std::string_view name) const
{
    for (const std::string& n : m_removedViews)
        if (n == name)
            return true;
    return false;
}

bool ReportModel::addView(ReportViewDef view)
{
    if (view.Name.empty())
        return false;
    for (const ReportViewDef& v : m_views)
        if (v.Name == view.Name)
            return false;
    try {
        // Adding at the end keeps the index in m_active and the current order valid, so no
        // invalidate() is needed.
        m_views.push_back(std::move(view));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool ReportModel::removeView(std::string_view name)
{
    if (isBuiltInView(name, m_kind))
        return false;
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (m_views[i].Name != name)
            continue;
        // Erasing moves the later views down by one, so the active view is remembered by name. If
        // view 5 is active and view 2 is removed, it is found again at index 4. If the removed
        // view was the active one, the search fails and the default view takes over.
        const std::string activeName = activeView().Name;
        m_removedViews.push_back(m_views[i].Name);
        m_views.erase(m_views.begin() + static_cast<std::ptrdiff_t>(i));
        if (!activateView(activeName))
            activateView(kViewDefault);
        return true;
    }
    return false;
}

// Switches the view without setting m_changed, which applyTemplate and removeView rely on.
// setActiveView is the variant that records a change. An unknown name leaves the active view and
// the order alone.
bool ReportModel::activateView(std::string_view name)
{
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (m_views[i].Name == name) {
            m_active = i;
            invalidate();
            return true;
        }
    }
    return false;
}

bool ReportModel::setActiveView(std::string_view name)
{
    if (!activateView(name))
        return false;
    m_changed = true;
    return true;
}

// Titles are not checked for being unique, so the first view with the title wins. An empty result
// means there is none.
std::string ReportModel::viewNameOfTitle(std::string_view title) const
{
    for (const ReportViewDef& v : m_views)
        if (v.Title == title)
            return v.Name;
    return {};
}

// --- Sorting and the display order ---------------------------------------------------------------

bool ReportModel::setSort(ReportField field, bool descending)
{
    if (!isKnownField(field))
        return false;
    // The sort is written into the view's own definition, so it is still there after switching to
    // another view and back.
    m_views[m_active].SortField = field;
    m_views[m_active].SortDescending = descending;
    invalidate();
    return true;
}

// The current position is dropped along with the order, since it counts places in m_order. The old
// m_order stays in memory until the next reorder(), so it must be read only after ensureOrder().
void ReportModel::invalidate()
{
    m_orderValid = false;
    m_current = -1;
}

void ReportModel::ensureOrder() const
{
    if (m_orderValid)
        return;
    try {
        reorder();
    } catch (const std::exception&) {
        m_order.clear();
        m_groups.clear();
    }
    // Set after a failure as well: the empty order then stands until the next invalidate(), and
    // the failing work is not repeated on every access.
    m_orderValid = true;
}

// Works in a fixed sequence: select rows, sort them, then find the groups in the sorted list. A
// failed expression ends it with an empty order through failOrder().
void ReportModel::reorder() const
{
    m_order.clear();
    m_groups.clear();
    m_exprError.clear();
    const ReportViewDef& view = activeView();
    m_order.reserve(m_rows.size());
    // A view's filter expression takes the place of its filter number and the
    // cart filter.
    const bool byExpression = !view.FilterExpression.empty();
    // All rows with all carts: every row passes without a look at its record.
    const bool everyRow = byExpression || viewRowFilter().showsEveryRow();
    for (uint32_t r = 0; r < m_rows.size(); ++r)
        if (everyRow || rowPassesFilter(r, view.FilterNumber))
            m_order.push_back(r);
    // The filter takes m_order both as its input and as its result. An empty list is not handed
    // over, so the expression is not evaluated without rows.
    if (byExpression && !m_order.empty() &&
        !expressionEngine().filter(exprRows(), view.FilterExpression, m_order, m_exprError)) {
        failOrder();
        return;
    }
    // Narrows what the view has left, whether the view filters by number or by expression.
    if (!m_extraFilter.empty() && !m_order.empty() &&
        !expressionEngine().filter(exprRows(), m_extraFilter, m_order, m_exprError)) {
        failOrder();
        return;
    }
    const ReportRowAccess access = rowAccess();
    std::vector<ExprValue> values;
    if (isCalcField(view.SortField)) {
        if (!evaluateCalc(view.SortField, values)) {
            failOrder();
            return;
        }
        sortRowIndexByValues(m_order, std::move(values), view.SortDescending);
    } else {
        sortRowIndex(m_order, access, view.SortField, view.SortDescending);
    }
    if (view.GroupField && isCalcField(*view.GroupField)) {
        // Evaluated after the sort, because grouping needs the values for m_order as it now
        // stands. The values used for sorting have been moved away.
        if (!evaluateCalc(*view.GroupField, values)) {
            failOrder();
            return;
        }
        groupRowIndexByValues(m_order, std::move(values), m_groups);
    } else if (view.GroupField) {
        groupRowIndex(m_order, access, *view.GroupField, m_groups);
    }
}

// Shows no rows rather than wrongly filtered or sorted ones. m_exprError is kept, and is cleared
// only at the next reorder().
void ReportModel::failOrder() const
{
    m_order.clear();
    m_groups.clear();
    logEvent(kLogSource, m_windowName + kExprFailedText + activeView().Name + ": " + m_exprError, llNormal);
}

bool ReportModel::rowPassesFilter(uint32_t row, int filterNumber) const
{
    const ViewRowFilter filter(filterNumber, m_masks, m_cartFilterName != kAllCartsEntry);
    // Returns before the record is looked up, as the filter needs neither the cart number nor the
    // status.
    if (filter.showsEveryRow())
        return true;
    const ReportRow& r = m_rows[row];
    const StoredAuditRecord& record = rowRecord(row);
    std::string scratch; // not used by CartNo, which is a view into the record
    const std::string_view cartNo = rowFieldView(r, record, rfCartNo, false, TimePattern::Time, scratch);
    // The first argument tells whether the row has a log time of at least 1.0, so 0.0 and 0.5 both
    // give false.
    return filter.shows(r.LogTime >= 1.0, cartNo, record.Status);
}

ViewRowFilter ReportModel::viewRowFilter() const
{
    return ViewRowFilter(activeView().FilterNumber, m_masks, m_cartFilterName != kAllCartsEntry);
}

// --- Texts -----------------------------------------------------------------------------------------------

std::string ReportModel::fieldText(uint32_t row, ReportField field) const
{
    // The row is an index into m_rows and not a place on the screen. With the order {4, 2, 7},
    // displayText turns position 1 into row 2 before it calls this.
    if (row >= m_rows.size())
        return {};
    if (isCalcField(field))
        return calcText(row, field);
    std::string scratch;
    const std::string_view text = rowFieldView(m_rows[row], rowRecord(row), field, m_filter.HideXsRecID,
                                               realTimePatternOf(activeView(), m_kind), scratch);
    // The text is copied because the view may point into scratch, which ends with this function.
    return std::string(text);
}

std::string ReportModel::displayText(std::size_t position, ReportField field) const
{
    ensureOrder();
    if (position >= m_order.size())
        return {};
    return fieldText(m_order[position], field);
}

void ReportModel::columnTexts(uint32_t row, ColumnTexts& texts) const
{
    // An unknown row empties the texts, so a caller that reuses the same object does not show the
    // previous row again.
    if (row >= m_rows.size()) {
        for (std::string& t : texts)
            t.clear();
        return;
    }
    const ReportRow& r = m_rows[row];
    const StoredAuditRecord& record = rowRecord(row);
    std::string scratch;
    // The column number is used directly as the field's id, so the fields of the first
    // kReportColumnCount ids must stay the report's columns. Real times get the plain time pattern
    // here, whatever the active view uses.
    for (int i = 0; i < kReportColumnCount; ++i)
        texts[static_cast<std::size_t>(i)].assign(rowFieldView(r, record, static_cast<ReportField>(i),
                                                               m_filter.HideXsRecID, TimePattern::Time, scratch));
}

// The views may point into scratch or into the record itself, so they hold only until scratch is
// reused or the records change.
void ReportModel::columnViews(uint32_t row, bool datedRealTime, ColumnTexts& scratch, ColumnViews& views) const
{
    if (row >= m_rows.size()) {
        views.fill({});
        return;
    }
    rowColumnViews(m_rows[row], rowRecord(row), m_filter.HideXsRecID,
                   datedRealTime ? TimePattern::DateTime : TimePattern::Time, scratch, views);
}

// Counts stored records, including those the report filter has kept out of m_rows.
std::size_t ReportModel::recordCount() const
{
    std::size_t n = 0;
    for (const ReportDay& d : m_days)
        n += d.Records.size();
    return n;
}

// Finds the first position in display order whose real time is at or after the target. In a view
// not sorted by time this need not be the nearest row in time. Without a match the current
// position stays as it was.
long ReportModel::findTime(DateTime target)
{
    ensureOrder();
    for (std::size_t p = 0; p < m_order.size(); ++p) {
        if (m_rows[m_order[p]].RealTime >= target) {
            m_current = static_cast<long>(p);
            return m_current;
        }
    }
    return -1;
}

void ReportModel::setCurrentPosition(long position)
{
    // The order must exist before the position is checked against its size; anything outside it,
    // such as -5, is stored as -1.
    ensureOrder();
    m_current = position >= 0 && static_cast<std::size_t>(position) < m_order.size() ? position : -1;
}

// --- Fields, calculated fields and expressions ---------------------------------------------------------

ViewExprEngine& ReportModel::expressionEngine() const
{
    // Created on first use, so a report without expressions does not pay for it. It gets the
    // calculated fields here, and setCalcFields hands it later changes.
    if (!m_engine) {
        m_engine = std::make_unique<ViewExprEngine>();
        m_engine->setCalcFields(m_calcFields);
    }
    return *m_engine;
}

// Made anew for each use, as it holds pointers to this model's own rows and days.
ExprRows ReportModel::exprRows() const
{
    return ExprRows{&m_rows, &m_days, m_filter.HideXsRecID};
}

bool ReportModel::isKnownField(ReportField field) const
{
    // Calculated fields are numbered from rfCalcFirst by their place in m_calcFields. With two of
    // them, rfCalcFirst + 1 is known and rfCalcFirst + 2 is not.
    if (isCalcField(field))
        return static_cast<std::size_t>(field - rfCalcFirst) < m_calcFields.size();
    return field >= rfRealTime && static_cast<std::size_t>(field) < reportFieldInfos(m_kind).size();
}

ReportFieldInfo ReportModel::fieldInfo(ReportField field) const
{
    if (!isCalcField(field) || !isKnownField(field))
        return reportFieldInfo(field, m_kind);
    const CalcField& calc = m_calcFields[static_cast<std::size_t>(field - rfCalcFirst)];
    // The caption is passed as a view into m_calcFields, so the result must not be kept beyond the
    // next change of the calculated fields.
    return ReportFieldInfo{field,
                            calc.Name,
                            calc.Caption.empty() ? std::string_view(calc.Name) : std::string_view(calc.Caption),
                            FieldType::Text,
                            {},
                            kCalcScreenWidth,
                            kCalcPrintWidth,
                            FieldAlign::Left,
                            calc.Expression};
}

// Ignores case and searches the built-in fields first, so a built-in field wins over a calculated
// one with the same name.
std::optional<ReportField> ReportModel::fieldByName(std::string_view name) const
{
    for (const ReportFieldInfo& info : reportFieldInfos(m_kind))
        if (compareTextNoCase(info.Name, name) == 0)
            return info.Field;
    for (std::size_t i = 0; i < m_calcFields.size(); ++i)
        if (compareTextNoCase(m_calcFields[i].Name, name) == 0)
            return calcFieldId(i);
    return std::nullopt;
}

std::vector<ReportField> ReportModel::availableFields() const
{
    std::vector<ReportField> fields;
    for (const ReportFieldInfo& info : reportFieldInfos(m_kind))
        fields.push_back(info.Field);
    for (std::size_t i = 0; i < m_calcFields.size(); ++i)
        fields.push_back(calcFieldId(i));
    return fields;
}

bool ReportModel::checkFilterExpression(std::string_view expression, std::string& message) const
{
    return expressionEngine().checkFilter(expression, message);
}

bool ReportModel::checkCalcExpression(std::string_view expression, std::string& message) const
{
    return expressionEngine().checkCalc(expression, message);
}

// Stops at the first problem and describes it in message. Whether the name is already taken is
// left to the callers.
bool ReportModel::checkView(const ReportViewDef& view, std::string& message) const
{
    // The limit is in bytes, so a name with accented letters in UTF-8 reaches it sooner. Templates
    // refer to a view by this name.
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
    for (const ReportViewField& f : view.Fields) {
        if (!isKnownField(f.Field)) {
            message = "The view shows a field this report does not have.";
            return false;
        }
    }
    if (view.GroupField && !isKnownField(*view.GroupField)) {
        message = "The view is grouped on a field this report does not have.";
        return false;
    }
    if (!isKnownField(view.SortField)) {
        message = "The view is sorted on a field this report does not have.";
        return false;
    }
    if (view.FilterNumber != kFilterAllRows && view.FilterNumber != kFilterLoggedRows) {
        message = "Unknown row filter number.";
        return false;
    }
    if (!view.FilterExpression.empty() && !checkFilterExpression(view.FilterExpression, message))
        return false;
    return true;
}

// Replaces the whole set of calculated fields. The new fields are checked before anything is
// changed, so a refused set leaves fields and views as they were. After that, the views are moved
// over to the new ids.
bool ReportModel::setCalcFields(std::vector<CalcField> fields, std::string& message)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        CalcField& f = fields[i];
        if (!isValidCalcFieldName(f.Name, message))
            return false;
        // Comparing with the earlier fields only is enough to test each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            if (compareTextNoCase(fields[j].Name, f.Name) == 0) {
                message = "Two calculated fields are named " + f.Name + ".";
                return false;
            }
        }
        if (f.Caption.empty())
            f.Caption = f.Name;
        std::string problem;
        if (!checkCalcExpression(f.Expression, problem)) {
            message = f.Name + ": " + problem;
            return false;
        }
    }
    // The new id of each old calculated field, by name; none when it is gone.
    std::vector<std::optional<ReportField>> moved(m_calcFields.size());
    // Ids depend on the place in the list, so a field can get a new one just by being moved. Old
    // fields A, B, C and new fields C, A give A the second id and C the first; B has none and is
    // noted as removed.
    for (std::size_t i = 0; i < m_calcFields.size(); ++i) {
        for (std::size_t j = 0; j < fields.size(); ++j)
            if (compareTextNoCase(m_calcFields[i].Name, fields[j].Name) == 0)
                moved[i] = calcFieldId(j);
        if (!moved[i])
            m_removedCalcFields.push_back(m_calcFields[i].Name);
    }
    // Built-in fields keep their id, and a calculated field gets its new one. An empty result
    // tells the caller to drop the field.
    const auto follow = [&](ReportField f) -> std::optional<ReportField> {
        if (!isCalcField(f))
            return f;
        const auto i = static_cast<std::size_t>(f - rfCalcFirst);
        return i < moved.size() ? moved[i] : std::nullopt;
    };
    // Views whose filter names a field that is gone no longer filter.
    ViewExprEngine& engine = expressionEngine();
    // The engine needs the new set before the loop, because checkFilter below must judge the
    // filters against the new fields.
    engine.setCalcFields(fields);
    for (ReportViewDef& v : m_views) {
        std::vector<ReportViewField> kept;
        for (ReportViewField vf : v.Fields) {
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
            // A view must have a sort field, so one that loses its own goes back to ascending real
            // time.
            v.SortField = rfRealTime;
            v.SortDescending = false;
        }
        std::string problem;
        if (!v.FilterExpression.empty() && !engine.checkFilter(v.FilterExpression, problem)) {
            logEvent(kLogSource, m_windowName + kExprFailedText + v.Name + ": " + problem, llNormal);
            v.FilterExpression.clear();
        }
    }
    std::string problem;
    if (!m_extraFilter.empty() && !engine.checkFilter(m_extraFilter, problem))
        m_extraFilter.clear();
    // Replaced only now, because the mapping above still reads the old names from m_calcFields.
    m_calcFields = std::move(fields);
    invalidate();
    return true;
}

bool ReportModel::setExtraFilter(std::string expression, std::string& message)
{
    // An empty expression is accepted unchecked and switches the extra filter off. A refused one
    // leaves the previous filter in force.
    if (!expression.empty() && !checkFilterExpression(expression, message))
        return false;
    m_extraFilter = std::move(expression);
    invalidate();
    return true;
}

std::string ReportModel::calcText(uint32_t row, ReportField field) const
{
    return calcValue(row, field).displayText();
}

ExprValue ReportModel::calcValue(uint32_t row, ReportField field) const
{
    const auto i = static_cast<std::size_t>(field - rfCalcFirst);
    // For a built-in field the subtraction above gives no usable index, so isCalcField is tested
    // before the index is used.
    if (!isCalcField(field) || i >= m_calcFields.size() || row >= m_rows.size())
        return {};
    return expressionEngine().evaluateRow(exprRows(), m_calcFields[i].Expression, row);
}

// Evaluates the field for the rows in m_order as it stands, so the filters must have run first. A
// failure leaves its text in m_exprError for failOrder().
bool ReportModel::evaluateCalc(ReportField field, std::vector<ExprValue>& values) const
{
    const auto i = static_cast<std::size_t>(field - rfCalcFirst);
    if (i >= m_calcFields.size()) {
        m_exprError = "Unknown calculated field.";
        return false;
    }
    return expressionEngine().evaluate(exprRows(), m_calcFields[i].Expression, m_order, values, m_exprError);
}

std::string ReportModel::sortCaption() const
{
    return sortCaptionOf(std::string(fieldInfo(sortField()).Caption), sortDescending());
}

// --- Row sources ------------------------------------------------------------------------------------------

void ReportViewRowSource::rowTexts(std::size_t position, ColumnTexts& texts) const
{
    const std::vector<uint32_t>& order = m_model.displayOrder();
    // The largest uint32_t stands for no row. columnTexts finds it beyond m_rows and returns empty
    // texts, so a position past the end gives a blank line.
    m_model.columnTexts(position < order.size() ? order[position] : std::numeric_limits<uint32_t>::max(), texts);
}

void ReportViewRowSource::rowViews(std::size_t position, bool datedRealTime, ColumnTexts& scratch,
                                   ColumnViews& views) const
{
    const std::vector<uint32_t>& order = m_model.displayOrder();
    m_model.columnViews(position < order.size() ? order[position] : std::numeric_limits<uint32_t>::max(),
                        datedRealTime, scratch, views);
}

DateTime ReportViewRowSource::rowRealTime(std::size_t position) const
{
    const std::vector<uint32_t>& order = m_model.displayOrder();
    return position < order.size() ? m_model.row(order[position]).RealTime : 0.0;
}

bool ReportViewRowSource::rowInSecondPass(std::size_t position) const
{
    const std::vector<uint32_t>& order = m_model.displayOrder();
    return position < order.size() && m_model.row(order[position]).SecondPass;
}

// Turns the positions into row indexes once, so a later change of the sort does not alter the
// selection. Rebuilding the rows does renumber them, and the selection must then be made again.
ReportSelectionRowSource::ReportSelectionRowSource(const ReportModel& model,
                                                     const std::vector<std::size_t>& positions)
    : m_model(model)
{
    const std::vector<uint32_t>& order = model.displayOrder();
    try {
        m_rows.reserve(positions.size());
        // Positions beyond the order are skipped and the rest close up: {1, 99, 3} over five rows
        // gives a selection of two.
        for (std::size_t p : positions)
            if (p < order.size())
                m_rows.push_back(order[p]);
    } catch (const std::exception&) {
        // A selection that cannot be stored whole becomes empty, so a part of it is never taken
        // for the complete one.
        m_rows.clear();
    }
}

void ReportSelectionRowSource::rowTexts(std::size_t position, ColumnTexts& texts) const
{
    m_model.columnTexts(position < m_rows.size() ? m_rows[position] : std::numeric_limits<uint32_t>::max(), texts);
}

DateTime ReportSelectionRowSource::rowRealTime(std::size_t position) const
{
    return position < m_rows.size() ? m_model.row(m_rows[position]).RealTime : 0.0;
}

bool ReportSelectionRowSource::rowInSecondPass(std::size_t position) const
{
    return position < m_rows.size() && m_model.row(m_rows[position]).SecondPass;
}

} // namespace tvx
