#include "cli/SummaryCommand.h"

#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/CliProgress.h"
#include "cli/CliReportLoad.h"
#include "core/report/ReportSummary.h"
#include "core/settings/Stations.h"
#include "core/util/Json.h"

namespace tvx::cli {

namespace {

const char* const kSummaryHelp =
    "Usage: tallyvox-cli summary --station NAME|GUID --date DAY [--to DAY]\n"
    "                            [--template NAME] [--cart-filter NAME]\n"
    "                            [--format text|json|csv] [--show-unknown]\n"
    "                            [--force-range] [--home DIR]\n"
    "The day at a glance: rows per hour and cart category, rows per status, time\n"
    "on air per category, lateness (RealTime - LogTime: median, 95th percentile,\n"
    "worst, rows more than 60 s late), automation-off periods and the rows with a\n"
    "problem, for one day or, with --to, for every day of a range and in total.\n"
    "The rows are those of the report (the same template and cart filter), so the\n"
    "counts agree with 'tallyvox-cli report' and with the program's Summary.\n"
    "DAY is YYYY-MM-DD, today, yesterday or -N (N days ago), from 1970 to 2069.\n"
    "A range over 10 years needs --force-range.\n"
    "--format csv writes the table of hours: one line per hour of each day.\n"
    "Exit status: 0 written, 1 something is missing or no data, 2 usage error.\n";

struct Options {
    std::string Station, Date, To, Template{kAllDataEntry}, CartFilter, Format{"text"}, Home;
    bool ShowUnknown = false, ForceRange = false;
};

bool parseArgs(const std::vector<std::string>& args, Options& o, std::string& problem, bool& help)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                problem = a + " needs a value";
                return false;
            }
            target = args[++i];
            return true;
        };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        } else if (a == "--station") ok = value(o.Station);
        else if (a == "--date") ok = value(o.Date);
        else if (a == "--to") ok = value(o.To);
        else if (a == "--template") ok = value(o.Template);
        else if (a == "--cart-filter") ok = value(o.CartFilter);
        else if (a == "--format") ok = value(o.Format);
        else if (a == "--home") ok = value(o.Home);
        else if (a == "--show-unknown") o.ShowUnknown = true;
        else if (a == kForceRangeOption) o.ForceRange = true;
        else {
            problem = "unknown argument " + a;
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}

std::string isoDate(DateTime day) { return formatDateTime("yyyy-mm-dd", day); }

std::string statusName(std::size_t code)
{
    return statusToStr(static_cast<int>(code));
}

// A row's RealTime as people read it, with the mark of the repeated hour's second pass.
std::string rowTime(const ReportModel& model, uint32_t row, TimePattern pattern)
{
    std::string text = formatRowTime(model.row(row).RealTime, pattern);
    if (model.row(row).SecondPass)
        text += kSecondPassMark;
    return text;
}

std::string periodTime(DateTime value, bool secondPass, bool dayEnd)
{
    if (dayEnd)
        return "24:00:00";
    std::string text = formatRowTime(value, TimePattern::Time);
    if (secondPass)
        text += kSecondPassMark;
    return text;
}

std::string hourLabel(const SummaryHour& hour)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%s", hour.Hour, hour.SecondPass ? " (2)" : "");
    return buf;
}

std::string seconds(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    std::string text = buf;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}

// ---- text ------------------------------------------------------------------------------------------

std::string padded(const std::string& text, std::size_t width, bool right)
{
    if (text.size() >= width)
        return text;
    return right ? std::string(width - text.size(), ' ') + text : text + std::string(width - text.size(), ' ');
}

void writeFiguresText(std::ostream& out, const ReportSummary& s, const SummaryFigures& f)
{
    out << "Rows: " << f.Rows << " (ok " << f.OkRows << ", problems " << f.ProblemRows << ", other " << f.OtherRows
        << ")\n";
    out << "By cart category:\n";
    for (std::size_t c = 0; c < s.Categories.size(); ++c)
        out << "  " << padded(s.Categories[c], 20, false) << padded(std::to_string(f.CategoryRows[c]), 8, true)
            << " rows  " << padded(formatDuration(f.CategoryLength[c] / 100), 10, true) << " on air\n";
    out << "By status:\n";
    for (std::size_t code = 0; code < f.StatusRows.size(); ++code)
        if (f.StatusRows[code] > 0)
            out << "  " << padded(statusName(code), 20, false) << padded(std::to_string(f.StatusRows[code]), 8, true)
                << (statusKindOf(static_cast<unsigned>(code)) == StatusKind::Problem ? "  problem" : "") << "\n";
    const LatenessFigures& l = f.Lateness;
    out << "Lateness (RealTime - LogTime, " << l.Rows << " rows with a log time): ";
    if (l.Rows == 0)
        out << "none\n";
    else
        out << "median " << seconds(l.MedianSecs) << " s, 95th percentile " << l.Percentile95Secs << " s, worst "
            << l.WorstSecs << " s, " << l.LateRows << " more than " << kLateThresholdSecs << " s late\n";
    if (!s.AutomationShown)
        out << "Automation off: unknown (the report leaves out AutoOff or AutoOn)\n";
    else
        out << "Automation off: " << f.AutomationOffPeriods << (f.AutomationOffPeriods == 1 ? " period, " : " periods, ")
            << formatDuration(f.AutomationOffSecs) << "\n";
}

void writeProblemsText(std::ostream& out, const ReportModel& model, const std::vector<uint32_t>& problems,
                       TimePattern pattern)
{
    for (const uint32_t r : problems)
        out << "  " << rowTime(model, r, pattern) << "  " << padded(model.fieldText(r, rfAction), 10, false) << " "
            << padded(model.fieldText(r, rfCartNo), 8, false) << " " << padded(model.fieldText(r, rfStatus), 15, false)
            << " " << model.fieldText(r, rfDesc) << "\n";
}

void writeText(std::ostream& out, const CliReport& report, const ReportSummary& s, const Options& o,
               const CliReportChoice& choice)
{
    const ReportModel& model = report.Model;
    const bool multiDay = choice.MultiDay;
    out << "Summary of " << report.station().text(scName) << ", " << isoDate(choice.FirstDay);
    if (multiDay)
        out << " to " << isoDate(choice.LastDay);
    out << "\nTemplate: " << o.Template << "; cart filter: " << model.cartFilterName() << "\n\n";
    writeFiguresText(out, s, s.Total);

    if (multiDay) {
        out << "\nDay          Rows  Problems  Late  Auto off\n";
        for (const DaySummary& day : s.Days) {
            out << isoDate(day.Date) << " ";
            if (day.Missing) {
                out << "  no audit file\n";
                continue;
            }
            out << padded(std::to_string(day.Figures.Rows), 6, true) << padded(std::to_string(day.Figures.ProblemRows), 10, true)
                << padded(std::to_string(day.Figures.Lateness.LateRows), 6, true) << "  "
                << (s.AutomationShown ? formatDuration(day.Figures.AutomationOffSecs) : "?")
                << (day.OutsideRange ? "  (outside the range)" : "") << "\n";
        }
    }
    for (const DaySummary& day : s.Days) {
        if (day.Missing || (multiDay && day.Figures.Rows == 0))
            continue;
        out << "\n" << isoDate(day.Date) << (day.OutsideRange ? " (outside the range)" : "") << "\nHour    Rows";
        for (const std::string& name : s.Categories)
            out << " " << padded(name, std::max<std::size_t>(name.size(), 6), true);
        out << "  Problems\n";
        for (const SummaryHour& hour : day.Hours) {
            out << padded(hourLabel(hour), 6, false);
            if (hour.Skipped && hour.Rows == 0) {
                out << "  skipped (clocks went forward)\n";
                continue;
            }
            out << padded(std::to_string(hour.Rows), 6, true);
            for (std::size_t c = 0; c < s.Categories.size(); ++c)
                out << " " << padded(std::to_string(hour.CategoryRows[c]), std::max<std::size_t>(s.Categories[c].size(), 6), true);
            out << padded(std::to_string(hour.Problems), 10, true) << "\n";
        }
        if (!day.AutomationOff.empty()) {
            out << "Automation off:\n";
            for (const AutomationOffPeriod& p : day.AutomationOff)
                out << "  " << periodTime(p.Start, p.StartSecondPass, false) << " - "
                    << periodTime(p.End, p.EndSecondPass, p.ToDayEnd) << "  " << formatDuration(p.DurationSecs)
                    << (p.FromDayStart ? "  (off since the day began)" : "") << "\n";
        }
        if (!day.ProblemRows.empty()) {
            out << "Problems (" << day.ProblemRows.size() << "):\n";
            writeProblemsText(out, model, day.ProblemRows, TimePattern::Time);
        }
    }
}

// ---- JSON ------------------------------------------------------------------------------------------

const char* boolText(bool b) { return b ? "true" : "false"; }

void writeFiguresJson(std::ostream& out, const ReportSummary& s, const SummaryFigures& f)
{
    out << "{\"rows\":" << f.Rows << ",\"ok\":" << f.OkRows << ",\"problems\":" << f.ProblemRows
        << ",\"other\":" << f.OtherRows << ",\"categories\":[";
    for (std::size_t c = 0; c < s.Categories.size(); ++c)
        out << (c ? "," : "") << "{\"name\":" << jsonQuoted(s.Categories[c]) << ",\"rows\":" << f.CategoryRows[c]
            << ",\"onAirSeconds\":" << seconds(static_cast<double>(f.CategoryLength[c]) / 100.0) << "}";
    out << "],\"statuses\":[";
    bool first = true;
    for (std::size_t code = 0; code < f.StatusRows.size(); ++code)
        if (f.StatusRows[code] > 0) {
            const StatusKind kind = statusKindOf(static_cast<unsigned>(code));
            out << (first ? "" : ",") << "{\"status\":" << jsonQuoted(statusName(code))
                << ",\"rows\":" << f.StatusRows[code]
                << ",\"kind\":\"" << (kind == StatusKind::Ok ? "ok" : kind == StatusKind::Problem ? "problem" : "other")
                << "\"}";
            first = false;
        }
    const LatenessFigures& l = f.Lateness;
    out << "],\"lateness\":{\"rows\":" << l.Rows << ",\"medianSeconds\":" << seconds(l.MedianSecs)
        << ",\"percentile95Seconds\":" << l.Percentile95Secs << ",\"worstSeconds\":" << l.WorstSecs
        << ",\"lateRows\":" << l.LateRows << "},\"automationOffSeconds\":" << f.AutomationOffSecs
        << ",\"automationOffPeriods\":" << f.AutomationOffPeriods << "}";
}

void writeJson(std::ostream& out, const CliReport& report, const ReportSummary& s, const Options& o)
{
    const ReportModel& model = report.Model;
    out << "{\"station\":" << jsonQuoted(report.station().text(scName)) << ",\"template\":" << jsonQuoted(o.Template)
        << ",\"cartFilter\":" << jsonQuoted(model.cartFilterName()) << ",\"categories\":[";
    for (std::size_t c = 0; c < s.Categories.size(); ++c)
        out << (c ? "," : "") << jsonQuoted(s.Categories[c]);
    out << "],\"automationShown\":" << boolText(s.AutomationShown) << ",\"total\":";
    writeFiguresJson(out, s, s.Total);
    out << ",\"days\":[";
    for (std::size_t d = 0; d < s.Days.size(); ++d) {
        const DaySummary& day = s.Days[d];
        out << (d ? ",\n" : "\n") << "{\"date\":\"" << isoDate(day.Date) << "\",\"missing\":" << boolText(day.Missing)
            << ",\"outsideRange\":" << boolText(day.OutsideRange) << ",\"figures\":";
        writeFiguresJson(out, s, day.Figures);
        out << ",\"hours\":[";
        for (std::size_t h = 0; h < day.Hours.size(); ++h) {
            const SummaryHour& hour = day.Hours[h];
            out << (h ? "," : "") << "{\"hour\":" << hour.Hour << ",\"secondPass\":" << boolText(hour.SecondPass)
                << ",\"skipped\":" << boolText(hour.Skipped) << ",\"rows\":" << hour.Rows
                << ",\"problems\":" << hour.Problems << ",\"categories\":[";
            for (std::size_t c = 0; c < hour.CategoryRows.size(); ++c)
                out << (c ? "," : "") << hour.CategoryRows[c];
            out << "]}";
        }
        out << "],\"automationOff\":[";
        for (std::size_t p = 0; p < day.AutomationOff.size(); ++p) {
            const AutomationOffPeriod& period = day.AutomationOff[p];
            out << (p ? "," : "") << "{\"start\":"
                << jsonQuoted(periodTime(period.Start, period.StartSecondPass, false))
                << ",\"end\":" << jsonQuoted(periodTime(period.End, period.EndSecondPass, period.ToDayEnd))
                << ",\"seconds\":" << period.DurationSecs << ",\"fromDayStart\":" << boolText(period.FromDayStart)
                << ",\"toDayEnd\":" << boolText(period.ToDayEnd) << "}";
        }
        out << "],\"problemRows\":[";
        for (std::size_t p = 0; p < day.ProblemRows.size(); ++p) {
            const uint32_t r = day.ProblemRows[p];
            out << (p ? "," : "") << "{\"realTime\":" << jsonQuoted(rowTime(model, r, TimePattern::Time))
                << ",\"action\":" << jsonQuoted(model.fieldText(r, rfAction))
                << ",\"cartNo\":" << jsonQuoted(model.fieldText(r, rfCartNo))
                << ",\"description\":" << jsonQuoted(model.fieldText(r, rfDesc))
                << ",\"status\":" << jsonQuoted(model.fieldText(r, rfStatus))
                << "}";
        }
        out << "]}";
    }
    out << "\n]}\n";
}

// ---- CSV -------------------------------------------------------------------------------------------

std::string csv(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void writeCsv(std::ostream& out, const ReportSummary& s)
{
    out << "Date,Hour,SecondPass,Skipped,Missing,Rows";
    for (const std::string& name : s.Categories)
        out << "," << csv(name);
    out << ",Problems\n";
    for (const DaySummary& day : s.Days)
        for (const SummaryHour& hour : day.Hours) {
            out << isoDate(day.Date) << "," << hour.Hour << "," << (hour.SecondPass ? 1 : 0) << ","
                << (hour.Skipped ? 1 : 0) << "," << (day.Missing ? 1 : 0) << "," << hour.Rows;
            for (const std::size_t n : hour.CategoryRows)
                out << "," << n;
            out << "," << hour.Problems << "\n";
        }
}

} // namespace

int runSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options o;
    std::string problem;
    bool help = false;
    if (!parseArgs(args, o, problem, help))
        return usageError(err, kSummaryHelp, problem);
    if (help) {
        out << kSummaryHelp;
        return kExitOk;
    }
    if (o.Station.empty() || o.Date.empty())
        return usageError(err, kSummaryHelp, "--station and --date are required");
    if (o.Format != "text" && o.Format != "json" && o.Format != "csv")
        return usageError(err, kSummaryHelp, "--format must be text, json or csv");
    CliReportChoice choice;
    if (!parseDayRange(o.Date, o.To, choice.FirstDay, choice.LastDay, problem, o.ForceRange))
        return usageError(err, kSummaryHelp, problem);
    choice.MultiDay = !o.To.empty();
    choice.ShowProgress = choice.MultiDay && standardErrorIsTerminal();
    choice.Home = o.Home;
    choice.Station = o.Station;
    choice.Template = o.Template;
    choice.CartFilter = o.CartFilter;
    choice.ShowUnknown = o.ShowUnknown;

    CliReport report;
    if (const int rc = loadCliReport(choice, report, err); rc != kExitOk)
        return rc;

    SummaryRange range;
    range.FirstDay = choice.FirstDay;
    range.LastDay = choice.LastDay;
    range.MissingDays = report.MissingDays;
    range.DstOfDay = stationDstOfDay(report.station());
    const ReportSummary summary = summarizeReport(report.Model, report.Categories, range);

    if (o.Format == "json")
        writeJson(out, report, summary, o);
    else if (o.Format == "csv")
        writeCsv(out, summary);
    else
        writeText(out, report, summary, o, choice);
    out.flush();
    return out ? kExitOk : kExitFailed;
}

} // namespace tvx::cli
