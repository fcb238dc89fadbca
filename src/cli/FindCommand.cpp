#include "cli/FindCommand.h"

#include <algorithm>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/CliProgress.h"
#include "cli/ProgramData.h"
#include "cli/StandardOutput.h"
#include "core/report/AiredItemSearch.h"
#include "core/report/DaysWithoutData.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"
#include "core/util/EscapedText.h"
#include "core/util/Json.h"

namespace tvx::cli {

namespace {

const char* const kFindHelp =
    "Usage: tallyvox-cli find --cart MASK | --customer NO | --agency TEXT | --text TEXT\n"
    "                         --date DAY [--to DAY] [--station S]...\n"
    "                         [--template NAME] [--cart-filter NAME] [--show-unknown]\n"
    "                         [--hide-recid] [--format padded|tabbed|csv|json]\n"
    "                         [--force-range] [--home DIR]\n"
    "Lists the report rows, over one or more stations and a range of days, whose\n"
    "cart number matches MASK (four characters: ? or * any character, # any digit;\n"
    "several masks separated by commas), whose customer number is NO, whose agency\n"
    "holds TEXT, or whose description holds TEXT (any case). Each row shows the\n"
    "station, the station's local date and the row as that day's report shows it,\n"
    "in the station's own time zone; a time in the hour that comes twice when\n"
    "daylight saving ends is marked (2) in its second pass.\n"
    "Every station is searched unless --station names some (name or GUID; repeat it).\n"
    "--template and --cart-filter narrow the rows as they narrow a report.\n"
    "DAY is YYYY-MM-DD, today, yesterday or -N (N days ago), from 1970 to 2069.\n"
    "A range over 10 years needs --force-range. Every station day without audit\n"
    "data is named on standard error; a range shows its progress when standard\n"
    "error is a terminal.\n"
    "Exit status: 0 rows found, 1 none found or something is missing, 2 usage error.\n";

struct Options {
    AiredSearchBy By = AiredSearchBy::CartMask;
    int QueryCount = 0;
    std::string Value, Date, To, Template, CartFilter, Format{"padded"}, Home;
    std::vector<std::string> Stations;
    bool ShowUnknown = false, HideRecID = false, ForceRange = false;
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
        const auto query = [&](AiredSearchBy by) {
            o.By = by;
            ++o.QueryCount;
            return value(o.Value);
        };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        } else if (a == "--cart") ok = query(AiredSearchBy::CartMask);
        else if (a == "--customer") ok = query(AiredSearchBy::Customer);
        else if (a == "--agency") ok = query(AiredSearchBy::Agency);
        else if (a == "--text") ok = query(AiredSearchBy::Description);
        else if (a == "--date") ok = value(o.Date);
        else if (a == "--to") ok = value(o.To);
        else if (a == "--station") {
            std::string s;
            ok = value(s);
            o.Stations.push_back(s);
        }
        else if (a == "--template") ok = value(o.Template);
        else if (a == "--cart-filter") ok = value(o.CartFilter);
        else if (a == "--format") ok = value(o.Format);
        else if (a == "--home") ok = value(o.Home);
        else if (a == "--show-unknown") o.ShowUnknown = true;
        else if (a == "--hide-recid") o.HideRecID = true;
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

// Writes the rows as they come, in one of the four formats.
class FindOutput {
public:
    FindOutput(std::ostream& out, std::string format, std::vector<std::string> stationNames)
        : m_out(out), m_format(std::move(format)), m_names(std::move(stationNames))
    {
        for (const std::string& n : m_names)
            m_stationWidth = std::max(m_stationWidth, static_cast<int>(escapeControlCharacters(n).size()) + 2);
    }

    void begin()
    {
        if (m_format == "json") {
            m_out << "[";
            return;
        }
        ColumnTexts names;
        for (int c = 0; c < kReportColumnCount; ++c)
            names[static_cast<std::size_t>(c)] = std::string(reportFieldInfo(static_cast<ReportField>(c), ReportKind::SingleDay).Name);
        line("Station", "Date", names);
    }

    void item(const AiredItem& found, bool hideRecID)
    {
        ColumnTexts texts;
        found.columnTexts(texts, hideRecID);
        const std::string date = formatDateTime("mm/dd/yyyy", found.Day);
        if (m_format == "json") {
            m_out << (m_first ? "\n" : ",\n") << "  {\"Station\": " << jsonQuoted(m_names[found.Station])
                  << ", \"Date\": " << jsonQuoted(formatDateTime("yyyy-mm-dd", found.Day));
            for (int c = 0; c < kReportColumnCount; ++c)
                m_out << ", " << jsonQuoted(reportFieldInfo(static_cast<ReportField>(c), ReportKind::SingleDay).Name)
                      << ": " << jsonQuoted(texts[static_cast<std::size_t>(c)]);
            m_out << ", \"SecondPass\": " << (found.Row.SecondPass ? "true" : "false") << "}";
            m_first = false;
            return;
        }
        if (found.Row.SecondPass)
            texts[rfRealTime] += kSecondPassMark;
        line(m_names[found.Station], date, texts);
    }

    void end()
    {
        if (m_format == "json")
            m_out << (m_first ? "]\n" : "\n]\n");
    }

private:
    void line(const std::string& station, const std::string& date, const ColumnTexts& texts)
    {
        std::string s;
        // A line of text shows control characters in a name escaped; CSV quotes them.
        if (m_format == "padded") {
            s = padRightStr(escapeControlCharacters(station), m_stationWidth) + padRightStr(date, 11) +
                reportRowLine(rfcPadded, texts, kPaddedWidths[rfRealTime] + static_cast<int>(kSecondPassMark.size()));
            while (!s.empty() && s.back() == ' ')
                s.pop_back();
        } else if (m_format == "tabbed") {
            s = escapeControlCharacters(station) + '\t' + date + '\t' + reportRowLine(rfcTabbed, texts);
        } else {
            s = csvQuoted(station) + ',' + csvQuoted(date);
            for (const std::string& t : texts)
                s += ',' + csvQuoted(t);
        }
        m_out << s << '\n';
    }

    std::ostream& m_out;
    std::string m_format;
    std::vector<std::string> m_names;
    int m_stationWidth = 9;
    bool m_first = true;
};

} // namespace

int runFind(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options o;
    std::string problem;
    bool help = false;
    if (!parseArgs(args, o, problem, help))
        return usageError(err, kFindHelp, problem);
    if (help) {
        out << kFindHelp;
        return kExitOk;
    }
    if (o.QueryCount != 1)
        return usageError(err, kFindHelp, "give one of --cart, --customer, --agency and --text");
    if (o.Date.empty())
        return usageError(err, kFindHelp, "--date is required");
    if (o.Format != "padded" && o.Format != "tabbed" && o.Format != "csv" && o.Format != "json")
        return usageError(err, kFindHelp, "--format must be padded, tabbed, csv or json");
    AiredQuery query;
    query.By = o.By;
    query.Value = o.Value;
    if (!parseDayRange(o.Date, o.To, query.FirstDay, query.LastDay, problem, o.ForceRange))
        return usageError(err, kFindHelp, problem);
    std::string message;
    if (!checkAiredQuery(query, message))
        return usageError(err, kFindHelp, message);

    ProgramData data;
    if (!loadProgramData(o.Home, data, problem))
        return commandFailed(err, problem);
    if (!data.SettingsNotice.empty())
        err << "tallyvox-cli: " << data.SettingsNotice << "\n";
    std::vector<int> chosen;
    if (!chooseStations(data.Stations, o.Stations, chosen, problem))
        return commandFailed(err, problem);
    std::optional<TemplateRecord> tmplt;
    if (!o.Template.empty() && o.Template != kAllDataEntry) {
        tmplt = loadNamedTemplate(o.Template, problem);
        if (!tmplt)
            return commandFailed(err, problem);
    }
    applyTemplateToQuery(query, tmplt ? &*tmplt : nullptr, &data.Categories);
    if (!o.CartFilter.empty() && !setQueryCartFilter(query, o.CartFilter, &data.Categories))
        return commandFailed(err, "cart category " + o.CartFilter + " not found in " + data.Settings);
    query.Filter.ShowUnknown = o.ShowUnknown;

    std::vector<AiredStation> stations;
    std::vector<std::string> names;
    for (int i : chosen) {
        stations.push_back(airedStationOf(data.Stations.row(i)));
        names.push_back(stations.back().Name);
    }
    FindOutput output(out, o.Format, names);
    output.begin();
    AiredSearchCallbacks callbacks;
    // The progress line stands below the rows written so far: the rows go
    // out before it is drawn, and it goes before each row.
    const bool showProgress = !o.To.empty() && standardErrorIsTerminal();
    RunProgress progress(err, showProgress);
    callbacks.Found = [&](const AiredItem& item) {
        progress.clear();
        output.item(item, o.HideRecID);
        return static_cast<bool>(out);
    };
    callbacks.Problem = [&](const std::string& text) {
        progress.clear();
        err << "tallyvox-cli: " << text << "\n";
    };
    callbacks.Progress = [&](DateTime day, int percent) {
        if (showProgress)
            out.flush();
        progress.show(percent, day);
        return true;
    };
    AiredSearchResult result;
    const bool searched = searchAiredItems(stations, query, callbacks, result, message);
    progress.clear();
    if (!searched)
        return commandFailed(err, message);
    output.end();
    out.flush();
    for (std::size_t s = 0; s < stations.size(); ++s)
        for (const std::string& text : noAuditDataTexts(names[s], result.DaysWithoutData[s]))
            err << "tallyvox-cli: " << text << "\n";
    if (standardOutputFailed(out, err))
        return kExitFailed;

    err << result.Found << (result.Found == 1 ? " row" : " rows") << " found in " << result.FilesRead
        << (result.FilesRead == 1 ? " audit file" : " audit files");
    if (stations.size() > 1) {
        err << " (";
        for (std::size_t s = 0; s < stations.size(); ++s)
            err << (s ? ", " : "") << names[s] << ": " << result.FoundPerStation[s];
        err << ")";
    }
    if (result.MissingFiles > 0)
        err << "; " << result.MissingFiles << (result.MissingFiles == 1 ? " station day" : " station days")
            << " without an audit file";
    err << ".\n";
    return result.Found > 0 ? kExitOk : kExitFailed;
}

} // namespace tvx::cli
