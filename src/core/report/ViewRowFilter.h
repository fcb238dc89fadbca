#pragma once
// The row filter of a view, applied to the rows the report filter built: the
// logged rows only (filter number 1), then the cart filter. A row with a
// cart number shows when it matches one of the masks (or there are none); a
// row without one is hidden by a chosen cart filter only when its status
// says the cart was missing. Filter numbers other than 0 and 1 show every
// row. The report model and the writer that formats records straight into a
// file decide alike through it.

#include <string>
#include <string_view>
#include <vector>

namespace tvx {

class ViewRowFilter {
public:
    // masks is the cart filter's list (kept by the caller, outlives this);
    // cartFilterChosen is false for "--- (All Carts) ---".
    ViewRowFilter(int filterNumber, const std::vector<std::string>& masks, bool cartFilterChosen)
        : m_filterNumber(filterNumber), m_masks(masks), m_cartFilterChosen(cartFilterChosen)
    {
    }

    // Every row shows without a look at it.
    bool showsEveryRow() const;
    // logged: the row has a LogTime; cartNo: its CartNo column's text.
    bool shows(bool logged, std::string_view cartNo, unsigned status) const;

private:
    int m_filterNumber;
    const std::vector<std::string>& m_masks;
    bool m_cartFilterChosen;
};

} // namespace tvx
