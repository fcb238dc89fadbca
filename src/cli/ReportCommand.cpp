#include "cli/ReportCommand.h"

#include <filesystem>
#include <iterator>

#include "cli/BatchReport.h"
#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/CliProgress.h"
#include "cli/CliReportLoad.h"
#include "cli/FollowCommand.h"
#include "cli/PdfOutput.h"
#include "cli/StandardOutput.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileCheck.h"
#include "core/engine/Templates.h"
#include "core/report/DaysWithoutData.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportFileNaming.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportWriters.h"
#include "core/report/ViewStore.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx::cli {

namespace {

const char* const kReportHelp =
    "Usage: tallyvox-cli report --station NAME|GUID|all|PATTERN --date DAY [--to DAY]\n"
    "                           [--template NAME] [--cart-filter NAME] [--view NAME]\n"
    "                           [--where EXPR]\n"
    "                           [--format padded|tabbed|csv|cbsi|selector|xlsx|pdf]\n"
    "                           [--header]\n"
    "                           [--orientation landscape|portrait] [--title TEXT]\n"
    "                           [-o|--output FILE | --daily-dir DIR [--suppress-date]]\n"
    "                           [--show-unknown] [--hide-recid] [--follow] [--force-range]\n"
    "                           [--home DIR]\n"
    "Writes the report file that the program's save command writes, for one day or,\n"
    "with --to, for a range of days (formats padded, tabbed, csv and xlsx only).\n"
    "DAY is YYYY-MM-DD, today, yesterday or -N (N days ago), from 1970 to 2069.\n"
    "A range over 10 years needs --force-range. Every day of a range without audit\n"
    "data (no audit file, an empty or unreadable one, or one of other days) is named\n"
    "on standard error (\"No audit data for STATION on MM/DD/YYYY.\"), and under\n"
    "the totals of a workbook; a range shows its progress when standard error is a\n"
    "terminal.\n"
    "Stations, cart categories and templates come from the program folder (--home DIR,\n"
    "else $TALLYVOX_HOME, else the folder of this program when a file 'portable' stands\n"
    "beside it, else $XDG_DATA_HOME/Tallyvox). Without --output the file\n"
    "gets its usual name (e.g. 031524S7.RPT) in the current folder; -o - writes to\n"
    "standard output. --daily-dir writes one file per day of a range.\n"
    "--format pdf writes the printed report (the program's print layout, Letter\n"
    "pages, landscape unless --orientation portrait) for a day or a range; --title\n"
    "prints a title of your own in place of the station's. No display is needed.\n"
    "--view takes the name or title of a built-in view or of a user-defined view of\n"
    "the program's view store (vxAuditViews.xml for a day, vxAuditMDViews.xml with\n"
    "--to); the rows are those the view shows, in its order. --where keeps only the\n"
    "rows for which the expression is true, on top of the view's own filter, e.g.\n"
    "  --where \"Status <> 'ok' AND CartNo GLOB '1*'\"\n"
    "It may name the report fields and the store's calculated fields (see the help\n"
    "page User-defined data views).\n"
    "--follow (one day; padded, tabbed or csv) writes the day's rows to standard output,\n"
    "then the rows of the records appended to its audit file as they come, until\n"
    "interrupted (Ctrl+C or SIGTERM; exit status 0).\n"
    "--format xlsx writes an Excel workbook: a sheet per day and a Totals sheet.\n"
    "--station all, or a pattern of the stations' names (* ? [..], any case, e.g.\n"
    "'K*'), writes the report of every station that matches, two at a time, each\n"
    "into a folder named after the station under the folder -o DIR or --daily-dir\n"
    "DIR (default: the current folder), with the usual file names, and writes\n"
    "manifest.json there: every report with its station, days, format, template,\n"
    "filters, time zone rules, rows and SHA-256, and every audit file read with\n"
    "its size, time and SHA-256 (check them with tallyvox-cli verify). A station\n"
    "that fails is named on standard error and the others go on; the exit status\n"
    "is then 1. Not for --format pdf or --follow.\n"
    "Exit status: 0 written, 1 something is missing or no data (or a station\n"
    "failed), 2 usage error.\n";

struct Options {
    std::string Station, Date, To, Template{kAllDataEntry}, CartFilter, View, Where, Format{"padded"};
    std::string Output, DailyDir, Home, Orientation{"landscape"}, Title;
    bool Header = false, SuppressDate = false, ShowUnknown = false, HideRecID = false, HasTitle = false;
    bool Follow = false, ForceRange = false;
};

// The format list index of a format name.
int formatIndexOf(const std::string& name)
{
    static const char* const names[] = {"padded", "tabbed", "csv", "cbsi", "selector", "xlsx"};
    static_assert(std::size(names) == kReportFormatCount);
    for (int i = 0; i < kReportFormatCount; ++i)
        if (name == names[i])
            return i;
    return -1;
}

// The target the core writers are given: "-" is standard output, written in place.
std::string outputPath(const std::string& requested)
{
    return requested == "-" ? std::string(kStandardOutputPath) : requested;
}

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
        else if (a == "--view") ok = value(o.View);
        else if (a == "--where") ok = value(o.Where);
        else if (a == "--format") ok = value(o.Format);
        else if (a == "-o" || a == "--output") ok = value(o.Output);
        else if (a == "--daily-dir") ok = value(o.DailyDir);
        else if (a == "--home") ok = value(o.Home);
        else if (a == "--orientation") ok = value(o.Orientation);
        else if (a == "--title") {
            ok = value(o.Title);
            o.HasTitle = true;
        }
        else if (a == "--header") o.Header = true;
        else if (a == "--suppress-date") o.SuppressDate = true;
        else if (a == "--show-unknown") o.ShowUnknown = true;
        else if (a == "--hide-recid") o.HideRecID = true;
        else if (a == "--follow") o.Follow = true;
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

} // namespace

int runReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options o;
    std::string problem;
    bool help = false;
    if (!parseArgs(args, o, problem, help))
        return usageError(err, kReportHelp, problem);
    if (help) {
        out << kReportHelp;
        return kExitOk;
    }
    if (o.Station.empty() || o.Date.empty())
        return usageError(err, kReportHelp, "--station and --date are required");
    DateTime first = 0, last = 0;
    if (!parseDayRange(o.Date, o.To, first, last, problem, o.ForceRange))
        return usageError(err, kReportHelp, problem);
    const bool multiDay = !o.To.empty();
    const bool pdf = o.Format == "pdf";
    if (pdf && !pdfSupported())
        return commandFailed(err, kMsgNoPdfInThisBuild);
    if (o.Orientation != "landscape" && o.Orientation != "portrait")
        return usageError(err, kReportHelp, "--orientation must be landscape or portrait");
    if (!pdf && (o.HasTitle || o.Orientation != "landscape"))
        return usageError(err, kReportHelp, "--orientation and --title go with --format pdf");
    if (pdf && !o.DailyDir.empty())
        return usageError(err, kReportHelp, "--format pdf writes one file; --daily-dir is not for it");
    const int formatIndex = pdf ? 0 : formatIndexOf(o.Format);
    if (formatIndex < 0)
        return usageError(err, kReportHelp, "--format must be padded, tabbed, csv, cbsi, selector, xlsx or pdf");
    if (multiDay && !reportFormatOffered(formatIndex, true))
        return usageError(err, kReportHelp, "a range of days is written as padded, tabbed, csv or xlsx only");
    if (!o.DailyDir.empty() && (!multiDay || !o.Output.empty()))
        return usageError(err, kReportHelp, "--daily-dir needs --to and no --output");
    if (o.SuppressDate && o.DailyDir.empty())
        return usageError(err, kReportHelp, "--suppress-date goes with --daily-dir");
    if (o.Follow) {
        if (const std::string follow = followUsageProblem(multiDay, o.Format, o.Output, !o.DailyDir.empty());
            !follow.empty())
            return usageError(err, kReportHelp, follow);
    }
    const ReportFormatInfo& format = reportFormat(formatIndex, multiDay);
    CliReportChoice choice;
    choice.Home = o.Home;
    choice.Station = o.Station;
    choice.Template = o.Template;
    choice.CartFilter = o.CartFilter;
    choice.View = o.View;
    choice.Where = o.Where;
    choice.ShowUnknown = o.ShowUnknown;
    choice.HideRecID = o.HideRecID;
    choice.FirstDay = first;
    choice.LastDay = multiDay ? last : first;
    choice.MultiDay = multiDay;
    if (namesManyStations(o.Station)) {
        if (pdf)
            return usageError(err, kReportHelp, "--format pdf writes one station at a time");
        if (o.Follow)
            return usageError(err, kReportHelp, "--follow follows one station at a time");
        if (o.Output == "-")
            return usageError(err, kReportHelp, "many stations are written to a folder, not to standard output");
        BatchReportRequest request;
        request.Report = choice;
        request.Header = o.Header;
        request.SuppressDate = o.SuppressDate;
        request.FormatIndex = formatIndex;
        request.FormatName = o.Format;
        request.Daily = !o.DailyDir.empty();
        request.OutputFolder = request.Daily ? o.DailyDir : o.Output.empty() ? "." : o.Output;
        return runBatchReport(request, out, err);
    }

    choice.AllowNoRows = o.Follow;
    choice.ShowProgress = multiDay && standardErrorIsTerminal();
    choice.WholeRecordsOnly = o.Follow;
    std::string streamPath;
    if (multiDay && !pdf && o.DailyDir.empty() && format.Code != rfcWorkbook) {
        choice.StreamPath = [&](const std::string& fileCode) {
            streamPath = o.Output.empty() ? defaultReportFileName(formatIndex, first, fileCode) : outputPath(o.Output);
            return streamPath;
        };
        choice.StreamCode = format.Code;
        choice.StreamHeader = o.Header;
    }
    // The core writers write standard output itself: nothing may wait in out.
    if (o.Output == "-" && standardOutputFailed(out, err))
        return kExitFailed;
    CliReport report;
    if (const int rc = loadCliReport(choice, report, err); rc != kExitOk)
        return rc;
    if (report.Streamed) {
        if (o.Output != "-")
            err << report.RowsWritten << " rows written to " << streamPath << "\n";
        return kExitOk;
    }
    if (o.Follow)
        return followReport(report, format.Code, o.Header, out, err);
    const GeneralDataRecord& station = report.station();
    const ReportModel& model = report.Model;
    const std::string& fileCode = report.FileCode;
    const std::string& singleDayFile = report.SingleDayFile;

    if (pdf) {
        PdfRequest request;
        ReportPrintInfo& info = request.Info;
        info.MultiDay = multiDay;
        info.StationName = station.text(scName);
        info.ReportDate = first;
        info.FirstDay = first;
        info.LastDay = multiDay ? last : first;
        info.HasCustomTitle = o.HasTitle;
        info.CustomTitle = o.Title;
        info.ViewTitle = model.activeView().Title;
        info.SortCaption = model.sortCaption();
        info.TransactionTypes = model.filter().TransactionTypes;
        info.Statuses = model.filter().StatusTypes;
        info.Channels = model.filter().Channels;
        info.CartFilterName = model.cartFilterName();
        info.AuditFilePath = singleDayFile;
        info.Now = currentDateTime();
        request.Landscape = o.Orientation == "landscape";
        const std::string target = o.Output.empty()
                                       ? formatDateTime("mmddyy", first) + fileCode + (multiDay ? "M.PDF" : ".PDF")
                                       : outputPath(o.Output);
        int pages = 0;
        if (!writePdfReport(model, request, target, pages, problem))
            return commandFailed(err, problem);
        if (o.Output != "-")
            err << model.countDisplayed() << " rows on " << pages << (pages == 1 ? " page" : " pages")
                << " written to " << target << "\n";
        return kExitOk;
    }

    ReportViewRowSource source(model);
    std::string message;
    if (!o.DailyDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.DailyDir, ec);
        if (ec)
            return commandFailed(err, "cannot create " + o.DailyDir + ": " + ec.message());
        int written = 0;
        for (DateTime day = first; day <= last; day += 1) {
            const std::string name = dailyReportFileName(o.DailyDir, day, fileCode, format.DefaultExt);
            bool wrote = false;
            if (!saveAudit(source, name, format.Code, day, o.SuppressDate, true, o.Header, model.windowName(), message,
                          &wrote))
                return commandFailed(err, message);
            if (wrote) {
                err << name << "\n";
                ++written;
            }
        }
        err << written << " daily files written.\n";
        return kExitOk;
    }

    const std::string target =
        o.Output.empty() ? defaultReportFileName(formatIndex, first, fileCode) : outputPath(o.Output);
    bool ok;
    if (multiDay)
        ok = saveAudit(source, target, format.Code, 0, false, false, o.Header, model.windowName(), message,
                       nullptr, noAuditDataTexts(station.text(scName), report.MissingDays));
    else
        ok = saveReport(source, target, format.Code, o.Header, station.text(scID), first, model.windowName(),
                         message);
    if (!ok)
        return commandFailed(err, message);
    if (o.Output != "-")
        err << source.rowCount() << " rows written to " << target << "\n";
    return kExitOk;
}

} // namespace tvx::cli
