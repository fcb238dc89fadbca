#pragma once
// Progress of a long run on standard error, for a person watching a
// terminal: one line rewritten in place. Never shown when standard error is
// a file or a pipe, so logs of nightly jobs stay clean.

#include <ostream>
#include <string>

#include "core/util/DateTime.h"

namespace tvx::cli {

// Whether this process's standard error is a terminal.
bool standardErrorIsTerminal();

class RunProgress final {
public:
    // Shows nothing unless shown is set (standardErrorIsTerminal() for a range).
    RunProgress(std::ostream& err, bool shown) : m_err(err), m_shown(shown) {}
    ~RunProgress() { clear(); }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // "tallyvox-cli: 12/15/2026, 37% done", written when the percentage
    // or the day changes.
    void show(int percent, DateTime day = 0);
    // Takes the line away, before another message or at the end.
    void clear();

private:
    std::ostream& m_err;
    bool m_shown;
    int m_percent = -1;
    DateTime m_day = -1;
    std::size_t m_width = 0; // of the line on screen; 0 when none
};

} // namespace tvx::cli
