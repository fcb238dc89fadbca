/*
 * Turns customer or agency, days and stations into an affidavit file, PDF or CSV by the ending of
 * the output name. Option checks come first, so a wrong call ends before program data is loaded.
 * Then the station list and archive are opened, airings are collected into one Affidavit, and a
 * writer saves it. Messages and progress go to the error stream; the output stream parameter has
 * no name because nothing is printed there.
 */
#include "cli/AffidavitCommand.h"

#include "cli/CliArchive.h"
#include "cli/CliCommands.h"
#include "cli/CliDays.h"
#include "cli/CliProgress.h"
#include "cli/PdfOutput.h"
#include "cli/ProgramData.h"
#include "core/report/Affidavit.h"
#include "core/report/DaysWithoutData.h"

namespace tvx::cli {

namespace {

constexpr const char* kCommand = "affidavit";

// Only text is folded to lower case, so end has to be given in lower case already. "Spots.PDF"
// with ".pdf" compares from index 9 - 4 = 5.
bool endsWithNoCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

} // namespace

int runAffidavit(const AffidavitOptions& o, std::ostream&, std::ostream& err)
{
    // The two tests are equal when both names are missing and when both are given, so one
    // comparison refuses both cases.
    if (o.Customer.empty() == o.Agency.empty())
        return usageError(err, kCommand, "give one of --customer and --agency");
    const AiredSearchBy by = o.Customer.empty() ? AiredSearchBy::Agency : AiredSearchBy::Customer;
    const std::string& value = o.Customer.empty() ? o.Agency : o.Customer;
    const std::string& output = o.Output;
    const bool pdf = endsWithNoCase(output, ".pdf");
    if (!pdf && !endsWithNoCase(output, ".csv"))
        return usageError(err, kCommand, "-o needs a file name ending in .pdf or .csv");
    DateTime first = 0, last = 0;
    std::string problem;
    if (!parseDayRange(o.Date, o.To, first, last, problem, o.ForceRange))
        return usageError(err, kCommand, problem);
    if (!pdf && !o.PageSize.empty())
        return usageError(err, kCommand, "--page-size goes with a PDF affidavit");
    if (pdf && !pdfSupported())
        return commandFailed(err, kMsgNoPdfInThisBuild);

    ProgramData data;
    if (!loadProgramData(o.Home, data, problem))
        return commandFailed(err, problem);
    if (!data.SettingsNotice.empty())
        err << "tallyvox-cli: " << data.SettingsNotice << "\n";
    std::vector<int> chosen;
    if (!chooseStations(data.Stations, o.Stations, chosen, problem))
        return commandFailed(err, problem);
    std::vector<AiredStation> stations;
    // The stations below keep a pointer obtained from archive.Days, so archive has to live until
    // buildAffidavit has returned.
    CliArchive archive;
    if (!openCliArchive(o.Archive, data.ArchiveLocation, true, archive, problem))
        return commandFailed(err, problem);
    for (int i : chosen) {
        stations.push_back(airedStationOf(data.Stations.row(i)));
        stations.back().Days = archive.Days.get();
    }

    Affidavit affidavit;
    // Declared outside the block so that progress is destroyed before the messages below go to the
    // same stream.
    bool built;
    {
        RunProgress progress(err, standardErrorIsTerminal());
        built = buildAffidavit(stations, by, value, first, last, affidavit, problem, [&](DateTime day, int percent) {
            progress.show(percent, day);
            return true;
        });
    }
    // A build that fails is answered as a usage error, unlike a failed load or write.
    if (!built)
        return usageError(err, kCommand, problem);
    for (const std::string& text : affidavit.Problems)
        err << "tallyvox-cli: " << text << "\n";
    for (const AffidavitStation& station : affidavit.Stations)
        for (const std::string& text : noAuditDataTexts(station.Name, station.DaysWithoutData))
            err << "tallyvox-cli: " << text << "\n";
    // Tested before the writers run, so a period without airings leaves no new file behind.
    if (affidavit.lineCount() == 0)
        return commandFailed(err, "nothing of " + affidavit.subject() + " aired from " + affidavit.periodText() + ".");

    if (pdf) {
        int pages = 0;
        if (!writePdfAffidavit(affidavit, currentDateTime(), output, o.PageSize, pages, problem))
            return commandFailed(err, problem);
        err << affidavit.lineCount() << " airings on " << pages << (pages == 1 ? " page" : " pages")
            << " written to " << output << "\n";
    } else {
        if (!writeAffidavitCsv(affidavit, output, problem))
            return commandFailed(err, problem);
        err << affidavit.lineCount() << " airings written to " << output << "\n";
    }
    return kExitOk;
}

} // namespace tvx::cli
