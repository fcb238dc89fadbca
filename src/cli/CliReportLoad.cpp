/*
 * Builds the report of one station from its settings and audit data. The template, cart filter,
 * view and extra filter go into the model first, since they decide which rows show and whether a
 * range can be streamed. A range is then written day by day to the caller's path or gathered in
 * the model, while a single day is found, loaded, checked and filled in. Damaged files and missing
 * days are told on err and also kept in the report, which can hold them even when the exit code is
 * a failure.
 */
#include "cli/CliReportLoad.h"

#include <optional>

#include "cli/CliArchive.h"
#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "cli/ProgramData.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileCheck.h"
#include "core/engine/AuditFileDay.h"
#include "core/engine/Templates.h"
#include "core/report/MultiDayReport.h"
#include "core/report/DaysWithoutData.h"
#include "core/report/MultiDayRecordLines.h"
#include "core/report/MultiDayStream.h"
#include "core/report/ViewStore.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"
#include "core/settings/TimeZones.h"
#include "core/util/FileUtil.h"

namespace tvx::cli {

namespace {

// Names every day of the walk that gave no rows for want of data.
void tellDaysWithoutData(std::ostream& err, const std::string& stationName, const std::vector<DateTime>& days)
{
    for (const std::string& text : noAuditDataTexts(stationName, days))
        err << "tallyvox-cli: " << text << "\n";
}

// Each damaged day of a range on standard error, and its file remembered.
void noteDamagedDays(const MultiDayResult& walk, CliReport& report, std::ostream& err)
{
    for (const auto& damaged : walk.DamagedDays) {
        err << "tallyvox-cli: " << damaged.Text << "\n";
        // Keyed by file, so a second entry for the same file replaces the first text.
        report.DamagedFiles[damaged.File] = damaged.Text;
    }
}

} // namespace

int loadCliReport(const CliReportChoice& choice, CliReport& report, std::ostream& err)
{
    ProgramData data;
    std::string problem;
    if (choice.Loaded)
        data = *choice.Loaded;
    else if (!loadProgramData(choice.Home, data, problem))
        return commandFailed(err, problem);
    if (!data.SettingsNotice.empty())
        err << "tallyvox-cli: " << data.SettingsNotice << "\n";
    const std::string& settings = data.Settings;
    // Owns the day source that days points to below, so it must live until the rows are loaded.
    // Days stays null when no archive is configured.
    CliArchive archive;
    if (!openCliArchive(choice.ArchiveLocation, data.ArchiveLocation, true, archive, problem))
        return commandFailed(err, problem);
    // A followed day is the live audit file itself.
    const AuditDaySource* days = choice.WholeRecordsOnly ? nullptr : archive.Days.get();
    report.Stations = std::move(data.Stations);
    report.Categories = std::move(data.Categories);
    // Refers to the report's own list, not to a local one: the model is given its address and goes
    // back to the caller inside the report.
    GeneralDataSet& categories = report.Categories;
    // An index within the list picks the station directly, which also tells apart two stations of
    // one name; another value, such as -1, leads to a search by name.
    report.StationIndex = choice.StationIndex >= 0 && choice.StationIndex < report.Stations.count()
                              ? choice.StationIndex
                              : findStationIndex(report.Stations, choice.Station);
    if (report.StationIndex < 0)
        return commandFailed(err, "station " + choice.Station + " not found in " + settings);
    const GeneralDataRecord& station = report.Stations.row(report.StationIndex);

    AuditEngine audit;
    std::optional<TemplateRecord> tmplt;
    // The all-data entry stands for no template: tmplt stays empty and applyTemplate gets null.
    if (choice.Template != kAllDataEntry) {
        tmplt = loadNamedTemplate(choice.Template, problem);
        if (!tmplt)
            return commandFailed(err, problem);
    }
    // A category that yields no masks counts as not found, and the run stops before an audit file
    // is read.
    if (!choice.CartFilter.empty() && choice.CartFilter != kAllCartsEntry && getCategoryMasks(categories, choice.CartFilter).empty())
        return commandFailed(err, "cart category " + choice.CartFilter + " not found in " + settings);

    // The kind must be set before the views are loaded, since the path of the view store depends
    // on it.
    report.Model = ReportModel(choice.MultiDay ? ReportKind::MultiDay : ReportKind::SingleDay);
    ReportModel& model = report.Model;
    model.setWindowName("tallyvox-cli");
    model.setStationName(station.text(scName));
    model.setReportDate(choice.FirstDay);
    model.setCategories(&categories);
    model.setShowUnknown(choice.ShowUnknown);
    model.setHideXsRecID(choice.HideRecID);
    // The user-defined views first, so that a template or --view can name one.
    const std::string viewStore = viewStorePath(programFolder(), model.kind());
    std::vector<std::string> storeProblems;
    // Problems in the view store are told but do not stop the report; only a view that is asked
    // for and not found does.
    loadUserViews(model, viewStore, &storeProblems, false);
    for (const std::string& problem : storeProblems)
        err << "tallyvox-cli: " << problem << "\n";
    // The template comes before the options, so that a view given on the command line replaces the
    // template's.
    model.applyTemplate(tmplt ? &*tmplt : nullptr);
    if (!choice.CartFilter.empty())
        model.setCartFilter(choice.CartFilter);
    if (!choice.View.empty()) {
        // Tried in turn: the view's name, its title as the model looks it up, then the titles
        // without regard to case. The loop keeps the first match, since name is no longer empty
        // after it.
        std::string name = model.findView(choice.View) ? choice.View : model.viewNameOfTitle(choice.View);
        for (const ReportViewDef& v : model.views())
            if (name.empty() && compareTextNoCase(v.Title, choice.View) == 0)
                name = v.Name;
        if (name.empty() || !model.setActiveView(name))
            return commandFailed(err, "view " + choice.View + " not found (built-in views, or " + viewStore + ")");
    }
    if (!choice.Where.empty()) {
        std::string message;
        // A filter that cannot be used is a fault in the arguments, so it gives kExitUsage and not
        // kExitFailed.
        if (!model.setExtraFilter(choice.Where, message)) {
            err << "tallyvox-cli: --where: " << message << "\n";
            return kExitUsage;
        }
    }

    report.FileCode = stationFileCode(station.text(scNo));
    const std::string& fileCode = report.FileCode;
    const DateTime first = choice.FirstDay;
    if (choice.MultiDay) {
        RunProgress progress(err, choice.ShowProgress);
        MultiDayCallbacks callbacks;
        // The progress line is taken away first, or the warning would start at the end of it.
        callbacks.Warning = [&](const std::string& text) {
            progress.clear();
            err << "tallyvox-cli: " << text << "\n";
        };
        // No day is passed on, so the line shows the percentage alone and is rewritten only when
        // that changes.
        callbacks.Progress = [&](const std::string&, const std::string&, int percent) { progress.show(percent); };
        callbacks.ReadAhead = true;
        callbacks.Days = days;
        // A view in the order of the days is written day by day, holding a
        // day or two in memory whatever the range.
        if (choice.StreamPath && viewOrdersRowsByDay(model)) {
            // The rows of a view in time order are the records themselves:
            // their lines are written straight from them.
            const StreamedMultiDayReport streamed =
                viewWrittenFromRecords(model)
                    ? writeMultiDayFromRecords(audit, model, station, first, choice.LastDay, callbacks,
                                               choice.StreamPath(fileCode), choice.StreamCode, choice.StreamHeader)
                    : writeMultiDayByDays(audit, model, station, first, choice.LastDay, callbacks,
                                          choice.StreamPath(fileCode), choice.StreamCode, choice.StreamHeader);
            progress.clear();
            // When the order of the days was broken, nothing is told from this walk: the second
            // walk below meets the same days and reports them, so each is named once.
            if (!streamed.OutOfDayOrder) {
                // Damaged and missing days are told before the result is judged, so they are named
                // even when the run then fails.
                noteDamagedDays(streamed.Walk, report, err);
                report.MissingDays = daysWithoutData(streamed.Walk);
                tellDaysWithoutData(err, station.text(scName), report.MissingDays);
                if (streamed.Walk.ZoneFailed)
                    return kExitFailed;
                if (!streamed.Ok)
                    return commandFailed(err, streamed.Message);
                if (streamed.RowsWritten == 0)
                    return commandFailed(err, kMsgNoMatchingAuditData);
                // Tells the caller that the rows have already been written. The return also skips
                // the count of displayed rows at the end, so RowsWritten was tested above instead.
                report.Streamed = true;
                report.RowsWritten = streamed.RowsWritten;
                return kExitOk;
            }
            // A day held rows earlier than rows of the days before it: the
            // whole range is ordered at once instead.
            model.clear();
        }
        // Reached without a StreamPath, for a view not ordered by day, or after a stream was given
        // up; the rows of the whole range are gathered in the model.
        const MultiDayResult result = generateMultiDay(audit, model, station, first, choice.LastDay, callbacks);
        progress.clear();
        report.MissingDays = daysWithoutData(result);
        noteDamagedDays(result, report, err);
        tellDaysWithoutData(err, station.text(scName), report.MissingDays);
        if (result.ZoneFailed)
            return kExitFailed;
    } else {
        TimeZoneInformation zone;
        const std::string zoneKey = station.text(scTimeZoneName);
        // The zone is looked up for the year of the day reported, not for the current year.
        if (!getTimeZoneInfo(zoneKey, decodeDateTime(first).Year, zone))
            return commandFailed(err, std::string(kMsgNoZoneInfo) + " " + zoneKey);
        DstState state = getDstState(zone, first);
        // The station's own setting decides whether daylight saving is observed. It must be in
        // place before state is used to check and fill the records below.
        state.ObserveDST = station.boolean(scObserveDST);
        const std::string expected = auditFileNameFor(station.text(scLogPath), first, fileCode);
        const std::string guid = station.text(scGUID);
        const AuditDayFile dayFile = findAuditDay(days, guid, first, expected);
        // The name found can differ from the expected one, so the messages and the report's file
        // entries below use this one.
        const std::string& found = dayFile.Name;
        // Set although the call fails, so that the caller can tell a day without data from another
        // failure.
        if (found.empty())
            report.MissingDays = {first};
        if (found.empty())
            return commandFailed(err, "no audit file for " + station.text(scName) + " on " + formatDateTime("mm/dd/yyyy", first) +
                                 ": " + expected + (days ? " (nor in the archive)" : ""));
        AuditRecordArray records;
        std::string message;
        AuditLoadFacts facts;
        // facts is filled along with the records; dropping a cut record and the damage check both
        // depend on it.
        if (!loadAuditDay(days, audit, guid, first, dayFile, records, message, &facts))
            return commandFailed(err, message);
        report.SingleDayArchived = dayFile.Archived;
        // Done before the check and the fill, so that the end of a file still being written gives
        // neither a damage message nor a row.
        if (choice.WholeRecordsOnly)
            dropCutRecord(records, facts);
        report.SingleDayFile = found;
        report.SingleDayWholeBytes = facts.WholeBytes;
        report.SingleDayDst = state;
        // A damaged file is named; a cut one still gives its whole records.
        const AuditFileCheck check = checkAuditRecords(records, facts);
        if (check.damaged()) {
            const std::string text = auditDamageText(check, "The audit file " + found, "the report", state);
            // --show-unknown asks for the records of unknown type as rows.
            if (check.nothingReadable() && !(choice.ShowUnknown && check.Records > 0))
                return commandFailed(err, text);
            // Something can still be shown, so the damage is only a warning here and the report
            // goes on.
            err << "tallyvox-cli: " << text << "\n";
            report.DamagedFiles[found] = text;
        }
        // The name's two-digit year may stand for another century than the
        // records': the file counts only when they show the day.
        if (!auditRecordsBelongToDay(records, first, state) && !(choice.AllowNoRows && records.empty())) {
            // The file is there but holds other days, so the day counts as missing just as when no
            // file is found.
            report.MissingDays = {first};
            std::string text = noAuditDataText(station.text(scName), first);
            // The last character is taken off so that the sentence can go on with a colon.
            text.pop_back();
            return commandFailed(err, text + ": the records of " + found + " belong to other days.");
        }
        // The records are moved into the model, so every check that reads them has to come before
        // this.
        model.fillReportView(std::move(records), state);
    }
    // A filter expression that fails can also leave no rows, so its error is looked at first; it
    // fails the run even when AllowNoRows accepts an empty report.
    if (model.countDisplayed() == 0) {
        if (!model.expressionError().empty())
            return commandFailed(err, model.expressionError());
        if (!choice.AllowNoRows)
            return commandFailed(err, kMsgNoMatchingAuditData);
    }
    return kExitOk;
}

} // namespace tvx::cli
