/*
 * Checks the options of a report, loads its rows and hands them to the writer that fits. runReport
 * first refuses combinations that cannot be written, then fills one CliReportChoice, which goes to
 * the batch run for many stations or to loadCliReport for one. A loaded report takes the first
 * path that applies: already streamed, followed, PDF, one file a day, or a single file. Each path
 * returns, so the later ones rely on the tests before them. Row counts and file names go to err,
 * which keeps them out of a report on standard output.
 */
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

constexpr const char* kCommand = "report";

// The format list index of a format name.
int formatIndexOf(const std::string& name)
{
    // The position here is the index given to reportFormat(), so the order must match that list;
    // the static_assert checks the count but not the order. "csv" gives 2, and a name not in the
    // list, "pdf" included, gives -1.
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

} // namespace

int runReport(const ReportOptions& o, std::ostream& out, std::ostream& err)
{
    std::string problem;
    DateTime first = 0, last = 0;
    if (!parseDayRange(o.Date, o.To, first, last, problem, o.ForceRange))
        return usageError(err, kCommand, problem);
    // Giving --to is what makes the report a range; the two dates are not compared here.
    const bool multiDay = !o.To.empty();
    const bool pdf = o.Format == "pdf";
    if (pdf && !pdfSupported())
        return commandFailed(err, kMsgNoPdfInThisBuild);
    if (!pdf && (o.TitleGiven || o.Orientation != "landscape" || !o.PageSize.empty()))
        return usageError(err, kCommand, "--orientation, --page-size and --title go with --format pdf");
    if (pdf && !o.DailyDir.empty())
        return usageError(err, kCommand, "--format pdf writes one file; --daily-dir is not for it");
    // PDF has no entry in the format list. Index 0 only keeps the reportFormat() lookup below
    // valid, and the PDF path does not use the entry it finds.
    const int formatIndex = pdf ? 0 : formatIndexOf(o.Format);
    if (formatIndex < 0)
        return usageError(err, kCommand, "--format must be padded, tabbed, csv, cbsi, selector, xlsx or pdf");
    if (multiDay && !pdf && !reportFormatOffered(formatIndex, true))
        return usageError(err, kCommand, "a range of days is written as padded, tabbed, csv, xlsx or pdf");
    if (!o.DailyDir.empty() && (!multiDay || !o.Output.empty()))
        return usageError(err, kCommand, "--daily-dir needs --to and no --output");
    if (o.SuppressDate && o.DailyDir.empty())
        return usageError(err, kCommand, "--suppress-date goes with --daily-dir");
    if (o.Follow) {
        if (const std::string follow = followUsageProblem(multiDay, o.Format, o.Output, !o.DailyDir.empty());
            !follow.empty())
            return usageError(err, kCommand, follow);
    }
    const ReportFormatInfo& format = reportFormat(formatIndex, multiDay);
    CliReportChoice choice;
    choice.Home = o.Home;
    choice.Station = o.Station;
    choice.Template = o.Template.empty() ? std::string(kAllDataEntry) : o.Template;
    choice.CartFilter = o.CartFilter;
    choice.View = o.View;
    choice.Where = o.Where;
    choice.ArchiveLocation = o.Archive;
    choice.ShowUnknown = o.ShowUnknown;
    choice.HideRecID = o.HideRecID;
    choice.FirstDay = first;
    choice.LastDay = multiDay ? last : first;
    choice.MultiDay = multiDay;
    // The batch gets the choice as it stands here, without the follow, progress and stream
    // settings that are made further down for a single station.
    if (namesManyStations(o.Station)) {
        if (pdf)
            return usageError(err, kCommand, "--format pdf writes one station at a time");
        if (o.Follow)
            return usageError(err, kCommand, "--follow follows one station at a time");
        if (o.Output == "-")
            return usageError(err, kCommand, "many stations are written to a folder, not to standard output");
        BatchReportRequest request;
        request.Report = choice;
        request.Header = o.Header;
        request.SuppressDate = o.SuppressDate;
        request.FormatIndex = formatIndex;
        request.FormatName = o.Format;
        request.Daily = !o.DailyDir.empty();
        // For many stations --output names a folder, not a file; with neither option given the
        // files go to the current folder.
        request.OutputFolder = request.Daily ? o.DailyDir : o.Output.empty() ? "." : o.Output;
        return runBatchReport(request, out, err);
    }

    // Following may start before the day has any rows and while a record is still being appended,
    // so an empty day is accepted and, below, only whole records are asked for.
    choice.AllowNoRows = o.Follow;
    choice.ShowProgress = multiDay && standardErrorIsTerminal();
    choice.WholeRecordsOnly = o.Follow;
    std::string streamPath;
    // A range written as text to one target can go out while it is being loaded. PDF, daily files
    // and the workbook are left out here and are written from the loaded model.
    if (multiDay && !pdf && o.DailyDir.empty() && format.Code != rfcWorkbook) {
        // The default file name needs the station's file code, which is not known here yet, so the
        // loader is given a function to call with it. The function holds references to locals of
        // runReport and must not be kept beyond this call; streamPath keeps the name for the
        // message below.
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
    // Setting StreamPath only offers streaming, and Streamed tells whether it was used. The rows
    // are then written already, so the paths below must not write them again.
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
        // Kept apart from the text, so that an empty --title still counts as given.
        info.HasCustomTitle = o.TitleGiven;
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
        request.PageSize = o.PageSize;
        // For 5 March 2024 and the file code KX the default name is 030524KX.PDF, or 030524KXM.PDF
        // for a range starting that day.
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
        // A folder that already exists is no error, though the call then returns false; that is
        // why ec is tested and not the result.
        std::filesystem::create_directories(o.DailyDir, ec);
        if (ec)
            return commandFailed(err, "cannot create " + o.DailyDir + ": " + ec.message());
        int written = 0;
        // A DateTime counts days, so adding 1 gives the next day. The last day is included: 1 to 3
        // March makes three calls, all on the same source.
        for (DateTime day = first; day <= last; day += 1) {
            const std::string name = dailyReportFileName(o.DailyDir, day, fileCode, format.DefaultExt);
            // saveAudit can succeed without writing a file; wrote then stays false and the day is
            // neither listed nor counted. An error ends the run, and the files of earlier days
            // stay.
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
    // A range goes out in one call, with 0 in place of a day and the texts for the days that have
    // no audit data. A single day passes the station's ID and its date instead.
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
