/*
 * Decides which rows a view shows: showsEveryRow answers from the settings alone, and shows tests
 * one row when that is not enough.
 */
#include "core/report/ViewRowFilter.h"

#include "core/engine/AuditRecord.h"
#include "core/report/ReportViews.h"
#include "core/settings/CartMasks.h"

namespace tvx {

bool ViewRowFilter::showsEveryRow() const
{
    if (m_filterNumber != kFilterAllRows && m_filterNumber != kFilterLoggedRows)
        return true;
    // Empty masks alone do not suffice: a chosen cart filter without masks still hides rows whose
    // cart was missing.
    return m_filterNumber == kFilterAllRows && m_masks.empty() && !m_cartFilterChosen;
}

bool ViewRowFilter::shows(bool logged, std::string_view cartNo, unsigned status) const
{
    if (m_filterNumber != kFilterAllRows && m_filterNumber != kFilterLoggedRows)
        return true;
    if (m_filterNumber == kFilterLoggedRows && !logged)
        return false;
    if (!cartNo.empty())
        return m_masks.empty() || matchCartMaskList(cartNo.substr(0, kCartMaskLength), m_masks);
    return !(m_cartFilterChosen && status == stCartMissing);
}

} // namespace tvx
