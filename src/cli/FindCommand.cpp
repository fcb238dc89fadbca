/*
 * Searches stations and days for aired items and writes each hit as soon as it is found. runFind
 * turns the options into one query, loads the program data, narrows the query by template and cart
 * category, and hands the stations to searchAiredItems, whose callbacks feed a FindOutput. Header
 * and rows go to out, while notices, progress and the closing tally go to err, so redirected
 * output holds the data alone. A FindOutput takes begin first, then item for each hit, then end.
 */
#include "cli/FindCommand.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/CliArchive.h"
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
#include "core/util/JsonText.h"

namespace tvx::cli {

namespace {

constexpr const char* kCommand = "find";

// Writes the rows as they come, in one of the four formats. Dates are ISO
// 8601; CSV and JSON name each station's time zone; CSV lines end in CR LF.
class FindOutput {
public:
    FindOutput(std::ostream& out, std::string format, std::vector<AiredStation> stations)
        : m_out(out), m_format(std::move(format)), m_stations(std::move(stations))
    {
        // Names are measured after escaping, because that is how the padded format prints them and
        // escaping can lengthen a name. A longest name of 12 characters gives a column of 14. The
        // loop reads the member, as the parameter has been moved from.
        for (const AiredStation& s : m_stations)
            m_stationWidth = std::max(m_stationWidth, static_cast<int>(escapeControlCharacters(s.Name).size()) + 2);
    }

    void begin()
    {
        // JSON rows carry their own keys, so only the array is opened and no header line is
        // written.
        if (m_format == "json") {
            m_out << "[";
            return;
        }
        ColumnTexts names;
        for (int c = 0; c < kReportColumnCount; ++c)
            names[static_cast<std::size_t>(c)] = std::string(reportFieldInfo(static_cast<ReportField>(c), ReportKind::SingleDay).Name);
        line("Station", "Date", "Zone", names);
    }

    void item(const AiredItem& found, bool hideRecID)
    {
        ColumnTexts texts;
        found.columnTexts(texts, hideRecID);
        // The search reports a station by its index, so m_stations must keep the order of the list
        // given to searchAiredItems.
        const AiredStation& station = m_stations[found.Station];
        const std::string date = formatDateTime("yyyy-mm-dd", found.Day);
        if (m_format == "json") {
            // An ordered_json keeps keys as they are added: Station, Date and Zone, then the
            // report columns, and SecondPass last.
            nlohmann::ordered_json row;
            row["Station"] = utf8OrLatin1(station.Name);
            row["Date"] = date;
            row["Zone"] = utf8OrLatin1(station.ZoneKey);
            for (int c = 0; c < kReportColumnCount; ++c)
                row[std::string(reportFieldInfo(static_cast<ReportField>(c), ReportKind::SingleDay).Name)] =
                    utf8OrLatin1(texts[static_cast<std::size_t>(c)]);
            row["SecondPass"] = found.Row.SecondPass;
            // The separator goes before a row, since nobody knows yet whether another will follow.
            // The first row gets a line break, later ones a comma and a line break. With no rows,
            // end closes the array on the same line, giving "[]".
            m_out << (m_first ? "\n  " : ",\n  ") << jsonText(row, -1);
            m_first = false;
            return;
        }
        // The text formats have no SecondPass column, so the mark is appended to the time instead.
        if (found.Row.SecondPass)
            texts[rfRealTime] += kSecondPassMark;
        line(station.Name, date, station.ZoneKey, texts);
    }

    void end()
    {
        if (m_format == "json")
            m_out << (m_first ? "]\n" : "\n]\n");
    }

private:
    // Lays out the header and the data rows alike, so the two cannot drift apart. The zone is
    // written in CSV only; the padded and tabbed formats drop it.
    void line(const std::string& station, const std::string& date, const std::string& zone, const ColumnTexts& texts)
    {
        std::string s;
        // A line of text shows control characters in a name escaped; CSV quotes them.
        if (m_format == "padded") {
            // The date column is 11 wide: ten characters of yyyy-mm-dd and a space. The time
            // column is widened by the length of the second pass mark, so marked and unmarked rows
            // stay aligned.
            s = padRightStr(escapeControlCharacters(station), m_stationWidth) + padRightStr(date, 11) +
                reportRowLine(rfcPadded, texts, kPaddedWidths[rfRealTime] + static_cast<int>(kSecondPassMark.size()));
            while (!s.empty() && s.back() == ' ')
                s.pop_back();
            s += '\n';
        } else if (m_format == "tabbed") {
            s = escapeControlCharacters(station) + '\t' + date + '\t' + reportRowLine(rfcTabbed, texts) + '\n';
        } else {
            s = csvQuoted(station) + ',' + csvQuoted(date) + ',' + csvQuoted(zone);
            for (const std::string& t : texts)
                s += ',' + csvQuoted(t);
            s += "\r\n";
        }
        m_out << s;
    }

    std::ostream& m_out;
    std::string m_format;
    std::vector<AiredStation> m_stations;
    // At least 9: the seven letters of the heading "Station" and two spaces.
    int m_stationWidth = 9;
    bool m_first = true;
};

} // namespace

// Returns kExitOk only when at least one row was found; a search that ran well but found nothing
// returns kExitFailed, so scripts can test the status. Mistakes in the search option, the days or
// the query are reported before any program data is loaded.
int runFind(const FindOptions& o, std::ostream& out, std::ostream& err)
{
    std::string problem;
    AiredQuery query;
    int queries = 0;
    for (const auto& [by, value] : {std::pair{AiredSearchBy::CartMask, &o.Cart}, {AiredSearchBy::Customer, &o.Customer},
                                    {AiredSearchBy::Agency, &o.Agency}, {AiredSearchBy::Description, &o.Text}})
        if (!value->empty()) {
            query.By = by;
            query.Value = *value;
            ++queries;
        }
    // Both no search option and more than one end here, so the query below always holds exactly
    // one kind of search.
    if (queries != 1)
        return usageError(err, kCommand, "give one of --cart, --customer, --agency and --text");
    if (!parseDayRange(o.Date, o.To, query.FirstDay, query.LastDay, problem, o.ForceRange))
        return usageError(err, kCommand, problem);
    std::string message;
    if (!checkAiredQuery(query, message))
        return usageError(err, kCommand, message);

    ProgramData data;
    if (!loadProgramData(o.Home, data, problem))
        return commandFailed(err, problem);
    if (!data.SettingsNotice.empty())
        err << "tallyvox-cli: " << data.SettingsNotice << "\n";
    std::vector<int> chosen;
    if (!chooseStations(data.Stations, o.Stations, chosen, problem))
        return commandFailed(err, problem);
    std::optional<TemplateRecord> tmplt;
    // Naming kAllDataEntry counts as naming no template: tmplt stays empty and a null pointer is
    // passed on.
    if (!o.Template.empty() && o.Template != kAllDataEntry) {
        tmplt = loadNamedTemplate(o.Template, problem);
        if (!tmplt)
            return commandFailed(err, problem);
    }
    applyTemplateToQuery(query, tmplt ? &*tmplt : nullptr, &data.Categories);
    // The cart filter is set after the template, so it acts on the query as the template left it.
    // ShowUnknown is assigned after both and has the last word.
    if (!o.CartFilter.empty() && !setQueryCartFilter(query, o.CartFilter, &data.Categories))
        return commandFailed(err, "cart category " + o.CartFilter + " not found in " + data.Settings);
    query.Filter.ShowUnknown = o.ShowUnknown;

    std::vector<AiredStation> stations;
    std::vector<std::string> names;
    for (int i : chosen) {
        stations.push_back(airedStationOf(data.Stations.row(i)));
        names.push_back(stations.back().Name);
    }
    CliArchive archive;
    if (!openCliArchive(o.Archive, data.ArchiveLocation, true, archive, problem))
        return commandFailed(err, problem);
    // The stations borrow a plain pointer from archive, so archive must outlive the search.
    for (AiredStation& station : stations)
        station.Days = archive.Days.get();
    FindOutput output(out, o.Format, stations);
    output.begin();
    // The callbacks capture output, progress and the streams by reference; all of them live until
    // searchAiredItems has returned.
    AiredSearchCallbacks callbacks;
    // The progress line stands below the rows written so far: the rows go
    // out before it is drawn, and it goes before each row.
    const bool showProgress = !o.To.empty() && standardErrorIsTerminal();
    RunProgress progress(err, showProgress);
    callbacks.Found = [&](const AiredItem& item) {
        progress.clear();
        output.item(item, o.HideRecID);
        // Tells the search whether out still accepts data, for example after the reader of a pipe
        // has gone.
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
    // Flushed before the closing messages, so the rows come ahead of them on a terminal and a late
    // write error shows in the check below.
    out.flush();
    // DaysWithoutData and FoundPerStation run parallel to stations and names, one entry per
    // station in the same order.
    for (std::size_t s = 0; s < stations.size(); ++s)
        for (const std::string& text : noAuditDataTexts(names[s], result.DaysWithoutData[s]))
            err << "tallyvox-cli: " << text << "\n";
    if (standardOutputFailed(out, err))
        return kExitFailed;

    // A full tally reads like "12 rows found in 7 audit files (North: 5, South: 7); 1 station day
    // without an audit file." The part in brackets appears only for more than one station.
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
