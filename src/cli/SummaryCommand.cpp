/*
 * Counts up a loaded report and writes the figures as text, JSON or CSV. runSummary turns the
 * options into a CliReportChoice, loads the report, lets summarizeReport work out the figures once
 * and passes them to one writer. The summary refers to rows by their index in the report's model,
 * so the text and JSON writers need that model alongside it. Category figures are held by
 * position: entry c of each category array belongs to s.Categories[c], for the total, the days and
 * the hours alike.
 */
#include "cli/SummaryCommand.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/CliProgress.h"
#include "cli/CliReportLoad.h"
#include "core/report/ReportSummary.h"
#include "core/settings/Stations.h"
#include "core/report/ReportWriters.h"
#include "core/util/JsonText.h"

namespace tvx::cli {

namespace {

constexpr const char* kCommand = "summary";

std::string isoDate(DateTime day) { return formatDateTime("yyyy-mm-dd", day); }

std::string statusName(std::size_t code)
{
    return statusToStr(static_cast<int>(code));
}

// A row's RealTime as people read it, with the mark of the repeated hour's second pass.
std::string rowTime(const ReportModel& model, uint32_t row, TimePattern pattern)
{
    // The repeated hour has the same clock times twice, so without the mark two rows an hour apart
    // could read the same.
    std::string text = formatRowTime(model.row(row).RealTime, pattern);
    if (model.row(row).SecondPass)
        text += kSecondPassMark;
    return text;
}

std::string periodTime(DateTime value, bool secondPass, bool dayEnd)
{
    // The value is not used when the period lasts to the end of the day. Midnight as a clock time
    // would read 00:00:00, before the start; this way a period reads 23:10:00 - 24:00:00.
    if (dayEnd)
        return "24:00:00";
    std::string text = formatRowTime(value, TimePattern::Time);
    if (secondPass)
        text += kSecondPassMark;
    return text;
}

// Hour 1 gives "01", and its second pass "01 (2)". That is six characters, exactly the width of
// the hour column in writeText, so a longer mark would push the columns out of line.
std::string hourLabel(const SummaryHour& hour)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%s", hour.Hour, hour.SecondPass ? " (2)" : "");
    return buf;
}

// Rounds to one decimal and drops it when it is zero: 12.34 gives "12.3", and 12.0 or 12.04 gives
// "12". The JSON writer parses this text, so it must stay a plain number without a unit.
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
    // A text that is too long is returned whole: it moves the rest of its line to the right but
    // loses nothing. The width counts bytes, so a UTF-8 letter of two bytes takes two places.
    if (text.size() >= width)
        return text;
    return right ? std::string(width - text.size(), ' ') + text : text + std::string(width - text.size(), ' ');
}

// Serves the total only; the days of a range get the shorter table in writeText. The lengths are
// in hundredths of a second, hence the division by 100 before formatDuration.
void writeFiguresText(std::ostream& out, const ReportSummary& s, const SummaryFigures& f)
{
    out << "Rows: " << f.Rows << " (ok " << f.OkRows << ", problems " << f.ProblemRows << ", other " << f.OtherRows
        << ")\n";
    out << "By cart category:\n";
    for (std::size_t c = 0; c < s.Categories.size(); ++c)
        out << "  " << padded(s.Categories[c], 20, false) << padded(std::to_string(f.CategoryRows[c]), 8, true)
            << " rows  " << padded(formatDuration(f.CategoryLength[c] / 100), 10, true) << " on air\n";
    out << "By status:\n";
    // The index is the status code itself, so codes without rows are passed over but never
    // renumbered.
    for (std::size_t code = 0; code < f.StatusRows.size(); ++code)
        if (f.StatusRows[code] > 0)
            out << "  " << padded(statusName(code), 20, false) << padded(std::to_string(f.StatusRows[code]), 8, true)
                << (statusKindOf(static_cast<unsigned>(code)) == StatusKind::Problem ? "  problem" : "") << "\n";
    const LatenessFigures& l = f.Lateness;
    out << "Lateness (RealTime - LogTime, " << l.Rows << " rows with a log time): ";
    // Without a row that has a log time there is no median or worst value to show, and zeros would
    // read as perfectly on time.
    if (l.Rows == 0)
        out << "none\n";
    else
        out << "median " << seconds(l.MedianSecs) << " s, 95th percentile " << l.Percentile95Secs << " s, worst "
            << l.WorstSecs << " s, " << l.LateRows << " more than " << kLateThresholdSecs << " s late\n";
    // When the report leaves out the automation rows, a count of 0 would claim that the automation
    // stayed on, so the text says unknown.
    if (!s.AutomationShown)
        out << "Automation off: unknown (the report leaves out AutoOff or AutoOn)\n";
    else
        out << "Automation off: " << f.AutomationOffPeriods << (f.AutomationOffPeriods == 1 ? " period, " : " periods, ")
            << formatDuration(f.AutomationOffSecs) << "\n";
}

void writeProblemsText(std::ostream& out, const ReportModel& model, const std::vector<uint32_t>& problems,
                       TimePattern pattern)
{
    // Each number is a row index of this model; with another model, or after its rows change, it
    // would name a different row.
    for (const uint32_t r : problems)
        out << "  " << rowTime(model, r, pattern) << "  " << padded(model.fieldText(r, rfAction), 10, false) << " "
            << padded(model.fieldText(r, rfCartNo), 8, false) << " " << padded(model.fieldText(r, rfStatus), 15, false)
            << " " << model.fieldText(r, rfDesc) << "\n";
}

void writeText(std::ostream& out, const CliReport& report, const ReportSummary& s, const SummaryOptions& o,
               const CliReportChoice& choice)
{
    const ReportModel& model = report.Model;
    const bool multiDay = choice.MultiDay;
    out << "Summary of " << report.station().text(scName) << ", " << isoDate(choice.FirstDay);
    if (multiDay)
        out << " to " << isoDate(choice.LastDay);
    out << "\nTemplate: " << (o.Template.empty() ? std::string(kAllDataEntry) : o.Template) << "; cart filter: " << model.cartFilterName() << "\n\n";
    writeFiguresText(out, s, s.Total);

    if (multiDay) {
        // The widths below follow this heading: a date of 10 characters, a space and 6 for the
        // rows end in column 17, where "Rows" ends.
        out << "\nDay          Rows  Problems  Late  Auto off\n";
        for (const DaySummary& day : s.Days) {
            out << isoDate(day.Date) << " ";
            // A day without an audit file is told apart from a day with no rows, which gets a line
            // of zeros.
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
        // In a range, days without rows are left out here because the table above has them
        // already. A single day has no such table, so its hours are printed even when they are all
        // zero.
        if (day.Missing || (multiDay && day.Figures.Rows == 0))
            continue;
        out << "\n" << isoDate(day.Date) << (day.OutsideRange ? " (outside the range)" : "") << "\nHour    Rows";
        // A column is as wide as its name but at least 6, and the rows below use the same formula:
        // "News" gets 6 places, "Commercials" gets 11. Change both together.
        for (const std::string& name : s.Categories)
            out << " " << padded(name, std::max<std::size_t>(name.size(), 6), true);
        out << "  Problems\n";
        for (const SummaryHour& hour : day.Hours) {
            out << padded(hourLabel(hour), 6, false);
            // The skipped hour of the spring clock change gets a note only when it is empty. If
            // rows were logged in it they are printed like those of other hours, so the hours
            // still add up to the day.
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

using Json = nlohmann::ordered_json;

// A count of seconds as the text shows it: one decimal, none when whole.
Json secondsValue(double value)
{
    // Parsing the text keeps both outputs alike: 12.0 becomes the integer 12, and 12.34 becomes
    // 12.3. The value must be finite, as the text of a NaN or an infinity is not JSON and parse()
    // would throw.
    return Json::parse(seconds(value));
}

// Used for the total and for each day, so both have the same keys. Names go through utf8OrLatin1
// because JSON strings must be UTF-8.
Json figuresJson(const ReportSummary& s, const SummaryFigures& f)
{
    Json figures;
    figures["rows"] = f.Rows;
    figures["ok"] = f.OkRows;
    figures["problems"] = f.ProblemRows;
    figures["other"] = f.OtherRows;
    figures["categories"] = Json::array();
    // The array is set before the loop, so that a report without categories has an empty list and
    // not a missing key. A length of 12340 hundredths is written as 123.4 seconds.
    for (std::size_t c = 0; c < s.Categories.size(); ++c)
        figures["categories"].push_back({{"name", utf8OrLatin1(s.Categories[c])},
                                         {"rows", f.CategoryRows[c]},
                                         {"onAirSeconds", secondsValue(static_cast<double>(f.CategoryLength[c]) / 100.0)}});
    figures["statuses"] = Json::array();
    for (std::size_t code = 0; code < f.StatusRows.size(); ++code)
        if (f.StatusRows[code] > 0) {
            const StatusKind kind = statusKindOf(static_cast<unsigned>(code));
            figures["statuses"].push_back(
                {{"status", statusName(code)},
                 {"rows", f.StatusRows[code]},
                 {"kind", kind == StatusKind::Ok ? "ok" : kind == StatusKind::Problem ? "problem" : "other"}});
        }
    const LatenessFigures& l = f.Lateness;
    // The numbers are written even when no row has a log time; a reader has to look at "rows"
    // first, where the text says none.
    figures["lateness"] = {{"rows", l.Rows},
                           {"medianSeconds", secondsValue(l.MedianSecs)},
                           {"percentile95Seconds", l.Percentile95Secs},
                           {"worstSeconds", l.WorstSecs},
                           {"lateRows", l.LateRows}};
    // Written whether or not the report shows the automation rows; "automationShown" in the head
    // tells if these two figures mean anything.
    figures["automationOffSeconds"] = f.AutomationOffSecs;
    figures["automationOffPeriods"] = f.AutomationOffPeriods;
    return figures;
}

Json dayJson(const ReportModel& model, const ReportSummary& s, const DaySummary& day)
{
    Json json;
    json["date"] = isoDate(day.Date);
    // A missing day keeps the same keys as the others, so a reader tests this flag instead of
    // looking for absent figures.
    json["missing"] = day.Missing;
    json["outsideRange"] = day.OutsideRange;
    json["figures"] = figuresJson(s, day.Figures);
    json["hours"] = Json::array();
    // "categories" is a bare list of counts here, without names: its order is that of "categories"
    // in the head.
    for (const SummaryHour& hour : day.Hours)
        json["hours"].push_back({{"hour", hour.Hour},
                                 {"secondPass", hour.SecondPass},
                                 {"skipped", hour.Skipped},
                                 {"rows", hour.Rows},
                                 {"problems", hour.Problems},
                                 {"categories", hour.CategoryRows}});
    json["automationOff"] = Json::array();
    for (const AutomationOffPeriod& period : day.AutomationOff)
        json["automationOff"].push_back({{"start", periodTime(period.Start, period.StartSecondPass, false)},
                                         {"end", periodTime(period.End, period.EndSecondPass, period.ToDayEnd)},
                                         {"seconds", period.DurationSecs},
                                         {"fromDayStart", period.FromDayStart},
                                         {"toDayEnd", period.ToDayEnd}});
    json["problemRows"] = Json::array();
    for (const uint32_t r : day.ProblemRows)
        json["problemRows"].push_back({{"realTime", rowTime(model, r, TimePattern::Time)},
                                       {"action", utf8OrLatin1(model.fieldText(r, rfAction))},
                                       {"cartNo", utf8OrLatin1(model.fieldText(r, rfCartNo))},
                                       {"description", utf8OrLatin1(model.fieldText(r, rfDesc))},
                                       {"status", utf8OrLatin1(model.fieldText(r, rfStatus))}});
    return json;
}

// The summary as one JSON object; each day on a line of its own.
void writeJson(std::ostream& out, const CliReport& report, const ReportSummary& s, const SummaryOptions& o)
{
    const ReportModel& model = report.Model;
    Json head;
    head["station"] = utf8OrLatin1(report.station().text(scName));
    head["zone"] = utf8OrLatin1(report.station().text(scTimeZoneName));
    head["template"] = utf8OrLatin1(o.Template.empty() ? std::string(kAllDataEntry) : o.Template);
    head["cartFilter"] = utf8OrLatin1(model.cartFilterName());
    head["categories"] = Json::array();
    for (const std::string& name : s.Categories)
        head["categories"].push_back(utf8OrLatin1(name));
    head["automationShown"] = s.AutomationShown;
    head["total"] = figuresJson(s, s.Total);
    // This has to stay the last key. The ordered type writes keys as they were added, and the cut
    // below relies on the text ending with the empty array and the closing brace, in compact form
    // without spaces.
    head["days"] = Json::array();
    std::string text = jsonText(head, -1);
    text.resize(text.size() - 3); // the empty days array and the object's end: "[]}"
    out << text << "[";
    // The days are turned into text one by one, so the whole document is never held in memory. The
    // comma comes before each day but the first; with no days the result is an empty array, still
    // valid JSON.
    for (std::size_t d = 0; d < s.Days.size(); ++d)
        out << (d ? ",\n" : "\n") << jsonText(dayJson(model, s, s.Days[d]), -1);
    out << "\n]}\n";
}

// ---- CSV -------------------------------------------------------------------------------------------

void writeCsv(std::ostream& out, const CliReport& report, const ReportSummary& s)
{
    const std::string zone = csvQuoted(report.station().text(scTimeZoneName));
    out << "\"Date\",\"Zone\",\"Hour\",\"SecondPass\",\"Skipped\",\"Missing\",\"Rows\"";
    for (const std::string& name : s.Categories)
        out << "," << csvQuoted(name);
    out << ",\"Problems\"\r\n";
    // One line for each hour of each day, with the date and zone repeated so that a line can be
    // read alone. The second pass of an hour has a line of its own, told apart by SecondPass.
    // Lines end in CR LF, like the heading.
    for (const DaySummary& day : s.Days)
        for (const SummaryHour& hour : day.Hours) {
            out << isoDate(day.Date) << "," << zone << "," << hour.Hour << "," << (hour.SecondPass ? 1 : 0) << ","
                << (hour.Skipped ? 1 : 0) << "," << (day.Missing ? 1 : 0) << "," << hour.Rows;
            // Same order as the names in the heading; a count for each category is needed, or
            // Problems would slip into another column.
            for (const std::size_t n : hour.CategoryRows)
                out << "," << n;
            out << "," << hour.Problems << "\r\n";
        }
}

} // namespace

// Returns a usage error for bad dates, the loader's own code when loading fails, and otherwise
// success or failure by the state of out.
int runSummary(const SummaryOptions& o, std::ostream& out, std::ostream& err)
{
    std::string problem;
    CliReportChoice choice;
    if (!parseDayRange(o.Date, o.To, choice.FirstDay, choice.LastDay, problem, o.ForceRange))
        return usageError(err, kCommand, problem);
    choice.MultiDay = !o.To.empty();
    choice.ShowProgress = choice.MultiDay && standardErrorIsTerminal();
    choice.Home = o.Home;
    choice.Station = o.Station;
    choice.Template = o.Template.empty() ? std::string(kAllDataEntry) : o.Template;
    choice.CartFilter = o.CartFilter;
    choice.ShowUnknown = o.ShowUnknown;
    choice.ArchiveLocation = o.Archive;

    CliReport report;
    if (const int rc = loadCliReport(choice, report, err); rc != kExitOk)
        return rc;

    SummaryRange range;
    range.FirstDay = choice.FirstDay;
    range.LastDay = choice.LastDay;
    // Passed on so that the summary can mark days without an audit file, which the rows alone do
    // not show.
    range.MissingDays = report.MissingDays;
    range.DstOfDay = stationDstOfDay(report.station());
    const ReportSummary summary = summarizeReport(report.Model, report.Categories, range);

    if (o.Format == "json")
        writeJson(out, report, summary, o);
    else if (o.Format == "csv")
        writeCsv(out, report, summary);
    else
        writeText(out, report, summary, o, choice);
    // A failed write may show only when the buffer is emptied, so the flush has to come before the
    // stream is tested.
    out.flush();
    return out ? kExitOk : kExitFailed;
}

} // namespace tvx::cli
