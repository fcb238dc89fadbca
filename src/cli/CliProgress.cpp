/*
 * Rewrites one terminal line by returning to its start, and remembers the widest text so far to
 * blank out what is left of it.
 */
#include "cli/CliProgress.h"

#include <algorithm>
#include <unistd.h>

namespace tvx::cli {

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void RunProgress::show(int percent, DateTime day)
{
    if (!m_shown || (percent == m_percent && dateOf(day) == m_day))
        return;
    m_percent = percent;
    m_day = dateOf(day);
    std::string line = "tallyvox-cli: ";
    if (day > 0)
        line += formatDateTime("mm/dd/yyyy", day) + ", ";
    line += std::to_string(percent) + "% done";
    // Measured before the padding; '\r' erases nothing, so blanks must cover a longer earlier
    // line.
    const std::size_t width = line.size();
    if (width < m_width)
        line.append(m_width - width, ' ');
    m_err << '\r' << line << std::flush;
    m_width = std::max(width, m_width);
}

void RunProgress::clear()
{
    if (m_width == 0)
        return;
    m_err << '\r' << std::string(m_width, ' ') << '\r' << std::flush;
    m_width = 0;
    // With -1 in both, the next show() writes even an unchanged percentage.
    m_percent = -1;
    m_day = -1;
}

} // namespace tvx::cli
