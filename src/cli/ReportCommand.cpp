#include "cli/ReportCommand.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "core/engine/CCCAudit.h"
#include "core/engine/Templates.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportFileNaming.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportModel.h"
#include "core/report/ViewStore.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx::cli {

namespace {

const char* const kReportHelp =
    "Usage: tallyvox-cli report --station NAME|GUID --date DAY [--to DAY]\n"
    "                           [--template NAME] [--cart-filter NAME] [--view NAME]\n"
    "                           [--where EXPR]\n"
    "                           [--format padded|tabbed|csv|cbsi|selector] [--header]\n"
    "                           [-o|--output FILE | --daily-dir DIR [--suppress-date]]\n"
    "                           [--show-unknown] [--hide-recid] [--home DIR]\n"
    "Writes the report file that the program's save command writes, for one day or,\n"
    "with --to, for a range of days (formats padded, tabbed and csv only).\n"
    "DAY is YYYY-MM-DD, today, yesterday or -N (N days ago).\n"
    "Stations, cart categories and templates come from the program folder (--home DIR,\n"
    "else $TALLYVOX_HOME, else the folder of this program). Without --output the file\n"
    "gets its usual name (e.g. 031524S7.RPT) in the current folder; -o - writes to\n"
    "standard output. --daily-dir writes one file per day of a range.\n"
    "--view takes the name or title of a built-in view or of a user-defined view of\n"
    "the program's view store (vxAuditViews.xml for a day, vxAuditMDViews.xml with\n"
    "--to); the rows are those the view shows, in its order. --where keeps only the\n"
    "rows for which the expression is true, on top of the view's own filter, e.g.\n"
    "  --where \"Status <> 'ok' AND CartNo GLOB '1*'\"\n"
    "It may name the report fields and the store's calculated fields (see the help\n"
    "page User-defined data views).\n"
    "Exit status: 0 written, 1 something is missing or no data, 2 usage error.\n";

struct Options {
    std::string Station, Date, To, Template{kAllDataEntry}, CartFilter, View, Where, Format{"padded"};
    std::string Output, DailyDir, Home;
    bool Header = false, SuppressDate = false, ShowUnknown = false, HideRecID = false;
};

int Usage(std::ostream& err, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n" << kReportHelp;
    return kExitUsage;
}

int Fail(std::ostream& err, const std::string& problem)
{
    err << "tallyvox-cli: " << problem << "\n";
    return kExitFailed;
}

// The format list index of a format name.
int FormatIndex(const std::string& name)
{
    static const char* const names[] = {"padded", "tabbed", "csv", "cbsi", "selector"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i])
            return i;
    return -1;
}

int FindStation(const TGeneralDataSet& stations, const std::string& nameOrGuid)
{
    const int byGuid = fFindStationByGUID(stations, nameOrGuid);
    if (byGuid >= 0)
        return byGuid;
    for (int i = 0; i < stations.Count(); ++i)
        if (CompareTextNoCase(stations.Row(i).Text(scName), nameOrGuid) == 0)
            return i;
    return -1;
}

// Writes through a temporary file when the report goes to standard output.
class OutputTarget {
public:
    explicit OutputTarget(std::string requested) : m_requested(std::move(requested))
    {
        if (m_requested == "-") {
            char name[] = "/tmp/tallyvox-report-XXXXXX";
            const int fd = ::mkstemp(name);
            if (fd >= 0)
                ::close(fd);
            m_temp = name;
        }
    }
    ~OutputTarget()
    {
        if (!m_temp.empty())
            std::remove(m_temp.c_str());
    }
    const std::string& Path() const { return m_temp.empty() ? m_requested : m_temp; }
    bool ToStdout() const { return !m_temp.empty(); }
    bool CopyTo(std::ostream& out) const
    {
        std::ifstream in(m_temp, std::ios::binary);
        out << in.rdbuf();
        return static_cast<bool>(out);
    }

private:
    std::string m_requested;
    std::string m_temp;
};

bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& problem, bool& help)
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
        else if (a == "--header") o.Header = true;
        else if (a == "--suppress-date") o.SuppressDate = true;
        else if (a == "--show-unknown") o.ShowUnknown = true;
        else if (a == "--hide-recid") o.HideRecID = true;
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

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options o;
    std::string problem;
    bool help = false;
    if (!ParseArgs(args, o, problem, help))
        return Usage(err, problem);
    if (help) {
        out << kReportHelp;
        return kExitOk;
    }
    if (o.Station.empty() || o.Date.empty())
        return Usage(err, "--station and --date are required");
    const TDateTime today = Today();
    TDateTime first = 0, last = 0;
    if (!ParseDay(o.Date, today, first))
        return Usage(err, "--date needs YYYY-MM-DD, today, yesterday or -N");
    const bool multiDay = !o.To.empty();
    if (multiDay && !ParseDay(o.To, today, last))
        return Usage(err, "--to needs YYYY-MM-DD, today, yesterday or -N");
    if (multiDay && last < first)
        return Usage(err, "--to is before --date");
    const int formatIndex = FormatIndex(o.Format);
    if (formatIndex < 0)
        return Usage(err, "--format must be padded, tabbed, csv, cbsi or selector");
    if (multiDay && formatIndex >= kMultiDayFormatCount)
        return Usage(err, "a range of days is written as padded, tabbed or csv only");
    if (!o.DailyDir.empty() && (!multiDay || !o.Output.empty()))
        return Usage(err, "--daily-dir needs --to and no --output");
    if (o.SuppressDate && o.DailyDir.empty())
        return Usage(err, "--suppress-date goes with --daily-dir");
    const TReportFormatInfo& format = fReportFormat(formatIndex, multiDay);

    if (!o.Home.empty())
        SetProgramFolder(o.Home);
    const std::string settings = SettingsPath();
    if (!std::filesystem::exists(settings))
        return Fail(err, "no settings file " + settings + " (use --home DIR)");

    TGeneralDataSet stations, categories;
    pLoadStationsInfo(stations, settings, kStationsSection, false);
    pLoadCategoryInfo(categories, settings, kCartMasksSection, false);
    categories.Sort(ccName, TGeneralSortRule::CharCodeNoCase);
    const int stationIndex = FindStation(stations, o.Station);
    if (stationIndex < 0)
        return Fail(err, "station " + o.Station + " not found in " + settings);
    const TGeneralDataRecord& station = stations.Row(stationIndex);

    TvxCCCAudit audit;
    std::optional<TTemplateRecord> tmplt;
    if (o.Template != kAllDataEntry) {
        std::optional<TTemplateArray> templates;
        std::string message;
        const std::string file = TemplateFilePath(ProgramFolder());
        if (!audit.LoadTmpltFile(templates, file, message))
            return Fail(err, message);
        const int at = FindTmplt(*templates, o.Template);
        if (at < 0)
            return Fail(err, "template " + o.Template + " not found in " + file);
        tmplt = (*templates)[static_cast<std::size_t>(at)];
    }
    if (!o.CartFilter.empty() && o.CartFilter != kAllCartsEntry && fGetCategoryMasks(categories, o.CartFilter).empty())
        return Fail(err, "cart category " + o.CartFilter + " not found in " + settings);

    TReportModel model(multiDay ? TReportKind::MultiDay : TReportKind::SingleDay);
    model.SetWindowName("tallyvox-cli");
    model.SetStationName(station.Text(scName));
    model.SetReportDate(first);
    model.SetCategories(&categories);
    model.SetShowUnknown(o.ShowUnknown);
    model.SetHideXsRecID(o.HideRecID);
    // The user-defined views first, so that a template or --view can name one.
    const std::string viewStore = ViewStorePath(ProgramFolder(), model.Kind());
    std::vector<std::string> storeProblems;
    pLoadUserViews(model, viewStore, &storeProblems, false);
    for (const std::string& problem : storeProblems)
        err << "tallyvox-cli: " << problem << "\n";
    model.pApplyTemplate(tmplt ? &*tmplt : nullptr);
    if (!o.CartFilter.empty())
        model.pSetCartFilter(o.CartFilter);
    if (!o.View.empty()) {
        std::string name = model.FindView(o.View) ? o.View : model.ViewNameOfTitle(o.View);
        for (const TReportViewDef& v : model.Views())
            if (name.empty() && CompareTextNoCase(v.Title, o.View) == 0)
                name = v.Name;
        if (name.empty() || !model.SetActiveView(name))
            return Fail(err, "view " + o.View + " not found (built-in views, or " + viewStore + ")");
    }
    if (!o.Where.empty()) {
        std::string message;
        if (!model.SetExtraFilter(o.Where, message)) {
            err << "tallyvox-cli: --where: " << message << "\n";
            return kExitUsage;
        }
    }

    const std::string fileCode = fStationFileCode(station.Text(scNo));
    if (multiDay) {
        TMultiDayCallbacks callbacks;
        callbacks.Warning = [&](const std::string& text) { err << "tallyvox-cli: " << text << "\n"; };
        const TMultiDayResult result = pGenerateMultiDay(audit, model, station, first, last, callbacks);
        if (result.ZoneFailed)
            return kExitFailed;
    } else {
        TTimeZoneInformation zone;
        const std::string zoneKey = station.Text(scTimeZoneName);
        if (!fGetTimeZoneInfo(zoneKey, DecodeDateTime(first).Year, zone))
            return Fail(err, std::string(kMsgNoZoneInfo) + " " + zoneKey);
        TDstState state = GetDstState(zone, first);
        state.ObserveDST = station.Boolean(scObserveDST);
        const std::string expected = fAuditFileName(station.Text(scLogPath), first, fileCode);
        const std::string folder = expected.substr(0, expected.find_last_of('/') + 1);
        const std::string found = FindFileNoCase(folder, expected.substr(folder.size()));
        if (found.empty())
            return Fail(err, "no audit file for " + station.Text(scName) + " on " + FormatDateTime("mm/dd/yyyy", first) +
                                 ": " + expected);
        TAuditRecordArray records;
        std::string message;
        if (!audit.LoadAuditFile(records, found, message))
            return Fail(err, message);
        model.pFillReportView(std::move(records), state);
    }
    if (model.pCountDisplayed() == 0) {
        if (!model.ExpressionError().empty())
            return Fail(err, model.ExpressionError());
        return Fail(err, kMsgNoMatchingAuditData);
    }

    TReportViewRowSource source(model);
    std::string message;
    if (!o.DailyDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.DailyDir, ec);
        if (ec)
            return Fail(err, "cannot create " + o.DailyDir + ": " + ec.message());
        int written = 0;
        for (TDateTime day = first; day <= last; day += 1) {
            const std::string name = fDailyReportFileName(o.DailyDir, day, fileCode, format.DefaultExt);
            bool wrote = false;
            if (!pSaveAdt(source, name, format.Code, day, o.SuppressDate, true, o.Header, model.WindowName(), message,
                          &wrote))
                return Fail(err, message);
            if (wrote) {
                err << name << "\n";
                ++written;
            }
        }
        err << written << " daily files written.\n";
        return kExitOk;
    }

    const OutputTarget target(o.Output.empty() ? fDefaultReportFileName(formatIndex, first, fileCode) : o.Output);
    bool ok;
    if (multiDay)
        ok = pSaveAdt(source, target.Path(), format.Code, 0, false, false, o.Header, model.WindowName(), message);
    else
        ok = pSaveReport(source, target.Path(), format.Code, o.Header, station.Text(scID), first, model.WindowName(),
                         message);
    if (!ok)
        return Fail(err, message);
    if (target.ToStdout())
        return target.CopyTo(out) ? kExitOk : kExitFailed;
    err << source.RowCount() << " rows written to " << target.Path() << "\n";
    return kExitOk;
}

} // namespace tvx::cli
