/*
 * Writes one day's report and then goes on writing rows as records are added to its audit file,
 * until SIGINT or SIGTERM. followReport prints the loaded model, then polls an AuditFileTail:
 * appended records join the same model and only their rows are printed, while a file that was
 * replaced, shortened or removed is read whole and the day printed again. The signal handler and
 * the polling loop share nothing but g_interrupted.
 */
#include "cli/FollowCommand.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <vector>

#include "cli/CliCommands.h"
#include "core/engine/AuditFileTail.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"

namespace tvx::cli {

namespace {

// A volatile sig_atomic_t is a type the language lets a signal handler write while other code
// reads it.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void noteInterrupt(int)
{
    // Only the flag is set here, since stream output is not allowed in a signal handler; the loop
    // does the rest.
    g_interrupted = 1;
}

// SIGINT and SIGTERM end the following; the handlers before are put back.
class InterruptCatcher final {
public:
    InterruptCatcher()
    {
        // Cleared first, so a signal caught by an earlier catcher does not end this run at once.
        g_interrupted = 0;
        struct sigaction action{};
        action.sa_handler = noteInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no restart: a sleep ends at once
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~InterruptCatcher()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    // A copy would put the old handlers back a second time, so copying is ruled out.
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
    bool interrupted() const { return g_interrupted != 0; }

private:
    struct sigaction m_oldInt{};
    struct sigaction m_oldTerm{};
};

void sleepMs(int ms)
{
    // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    ::nanosleep(&t, nullptr); // an interrupt ends it early
}

// Writes the rows at the display positions of model whose row numbers are
// firstRow or later, in display order; all rows for firstRow 0.
bool writeRows(const ReportModel& model, uint32_t firstRow, int code, std::ostream& out)
{
    ColumnTexts texts;
    ColumnViews views;
    std::string line;
    for (uint32_t row : model.displayOrder()) {
        // Compares the row number, not the display position, so new rows are found wherever the
        // display order puts them. The whole order is walked on each call.
        if (row < firstRow)
            continue;
        model.columnViews(row, false, texts, views);
        line.clear();
        appendReportRow(line, code, views);
        line.append(kReportLineEnd);
        out << line;
    }
    // Flushed so that a reader on a pipe sees the rows at once, and so that a failed write shows
    // in the result.
    out.flush();
    return static_cast<bool>(out);
}

bool writeDay(const CliReport& report, int code, bool header, std::ostream& out)
{
    // The header line of these formats holds neither call letters nor a date.
    for (const std::string& line : reportFileHeaderLines(code, header, report.station().text(scID), 0))
        out << line << kReportLineEnd;
    return writeRows(report.Model, 0, code, out);
}

} // namespace

// Returns the first clash with following as a usage message, or an empty string when there is
// none.
std::string followUsageProblem(bool multiDay, const std::string& format, const std::string& output, bool dailyDir)
{
    if (multiDay || dailyDir)
        return "--follow follows a single day: no --to or --daily-dir";
    if (format != "padded" && format != "tabbed" && format != "csv")
        return "--follow writes padded, tabbed or csv rows";
    if (!output.empty() && output != "-")
        return "--follow writes to standard output";
    return {};
}

// Expects a report already loaded for a single day. An interrupt is the normal end and gives
// kExitOk; a failed write, a failed start of the tail or lack of memory gives a failure status.
int followReport(CliReport& report, int code, bool header, std::ostream& out, std::ostream& err, int pollMs)
{
    // Set up before the first output, so a signal during it is noted and the loop is never
    // entered.
    const InterruptCatcher interrupt;
    if (!writeDay(report, code, header, out))
        return kExitFailed;
    AuditFileTail tail(report.SingleDayFile);
    std::string message;
    // Following starts from the byte count kept in the report, not from the file's present end, so
    // records added while the day was being printed are not skipped.
    if (!tail.follow(report.SingleDayWholeBytes, message))
        return commandFailed(err, message);
    bool reloadPending = false;
    bool removedTold = false;
    bool more = false;
    while (!interrupt.interrupted()) {
        if (!more)
            sleepMs(pollMs);
        more = false;
        // A signal cuts the sleep short; checking again here avoids one more read and its output.
        if (interrupt.interrupted())
            break;
        AuditTailRead read = reloadPending ? tail.readAll() : tail.readAppended();
        if (read.Change == AuditTailChange::Replaced || read.Change == AuditTailChange::Shrunk) {
            err << "tallyvox-cli: " << report.SingleDayFile
                << (read.Change == AuditTailChange::Shrunk ? " got shorter" : " was replaced")
                << "; the day is written anew\n";
            // The second read takes the place of the first, and the switch below acts on it.
            // Should the file change again in between, the last case leaves the reload to the next
            // poll.
            read = tail.readAll();
        }
        switch (read.Change) {
        case AuditTailChange::None:
            break;
        case AuditTailChange::Appended: {
            // Taken before the append: with 120 rows in the model, the new ones are numbered from
            // 120.
            const auto firstRow = static_cast<uint32_t>(report.Model.rowCount());
            if (!report.Model.appendRecords(std::move(read.Records)))
                return commandFailed(err, "out of memory following " + report.SingleDayFile);
            if (!writeRows(report.Model, firstRow, code, out))
                return kExitFailed;
            more = read.More; // the rest of a long append comes at once
            break;
        }
        case AuditTailChange::Removed:
            // Told once; the day is read anew when the file is back.
            if (!removedTold)
                err << "tallyvox-cli: " << read.Message << "\n" << std::flush;
            removedTold = true;
            // From now on each poll reads the whole file, until one read comes back as Reloaded.
            reloadPending = true;
            break;
        case AuditTailChange::Reloaded:
            if (removedTold)
                err << "tallyvox-cli: " << report.SingleDayFile << " is back; the day is written anew\n";
            // Reset so that a later removal is told again.
            removedTold = false;
            reloadPending = false;
            report.Model.fillReportView(std::move(read.Records), report.SingleDayDst);
            if (!writeDay(report, code, header, out))
                return kExitFailed;
            break;
        case AuditTailChange::Replaced:
        case AuditTailChange::Shrunk:
        case AuditTailChange::Failed:
            reloadPending = true; // not readable now: the next poll tries again
            break;
        }
    }
    return kExitOk;
}

} // namespace tvx::cli
