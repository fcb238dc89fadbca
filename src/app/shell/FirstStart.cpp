/*
 * Decides what a user sees first when there are no stations yet or when an audit file was named on
 * the command line. The first path asks through askFirstStart, may fill the program folder with
 * demo data and then shows its newest day. The second reads day and file code from the file's
 * name, looks for the station they belong to and opens a report. Both leave their choice with
 * AuditReportWindow before calling newAuditReport, which takes no arguments.
 */
#include "app/shell/FirstStart.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "app/report/AuditReportWindow.h"
#include "app/shell/AuditFileZoneDialog.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "core/demo/DemoFolder.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

const char* const kFirstStartTitle = "Welcome to Tallyvox";
const char* const kFirstStartText =
    "No stations are set up yet in the program folder\n%1\n\n"
    "Open the Preferences to add your stations (their audit folders, file codes and time zones), "
    "or make a demo folder with three stations and two weeks of generated audit files to try the program.";
const char* const kOpenPreferences = "Open &Preferences";
const char* const kMakeDemo = "Make a &Demo Folder";
const char* const kContinue = "&Continue";
const char* const kDemoFailed = "The demo folder could not be made: ";
const char* const kDemoMade = "A demo folder was made in %1: %2 stations, %3 cart categories, %4 templates and "
                              "%5 audit files (%6 to %7).";
const char* const kDemoOpens = "\n\nThe newest day of %1 opens now; File | New Audit Report opens any other.";
const char* const kLogSource = "Startup";

// A function-local static, built at first use, holds the one hook for the whole program. An empty
// function means the real dialog is shown.
std::function<FirstStartChoice(const QString&)>& firstStartHook()
{
    static std::function<FirstStartChoice(const QString&)> hook;
    return hook;
}

// An option listed here takes the next argument as its value. One left out would have its value
// mistaken for the audit file by auditFileArgument.
bool isOptionWithValue(const QString& arg) { return arg == QLatin1String("--home"); }

} // namespace

bool programFolderHasNoStations()
{
    GeneralDataSet stations;
    loadStationsInfo(stations, settingsPath(), kStationsSection, false);
    return stations.count() == 0;
}

void setFirstStartHook(std::function<FirstStartChoice(const QString& folder)> hook)
{
    firstStartHook() = std::move(hook);
}

FirstStartChoice askFirstStart(const QString& folder)
{
    // A hook that is set answers in place of the dialog, so no window opens and nothing waits for
    // a user.
    if (firstStartHook())
        return firstStartHook()(folder);
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kFirstStartTitle),
                    QString::fromLatin1(kFirstStartText).arg(QDir::toNativeSeparators(folder)));
    box.setObjectName(QStringLiteral("FirstStartDialog"));
    QPushButton* preferences = box.addButton(QString::fromLatin1(kOpenPreferences), QMessageBox::AcceptRole);
    QPushButton* demo = box.addButton(QString::fromLatin1(kMakeDemo), QMessageBox::ActionRole);
    box.addButton(QString::fromLatin1(kContinue), QMessageBox::RejectRole);
    box.setDefaultButton(preferences);
    box.exec();
    if (box.clickedButton() == preferences)
        return FirstStartChoice::OpenPreferences;
    if (box.clickedButton() == demo)
        return FirstStartChoice::MakeDemoFolder;
    // Reached for the Continue button and also when the box is dismissed with Escape, as that
    // button has the reject role.
    return FirstStartChoice::Continue;
}

bool makeDemoProgramFolder(QString* problem, DemoFolderSummary* made)
{
    const QDate today = QDate::currentDate();
    DemoFolderSummary summary;
    std::string reason;
    // On failure the reason goes both to problem and to a message box, and made stays untouched.
    // Callers should read made only after a true result.
    if (!makeDemoFolder(programFolder(), 14, encodeDate(today.year(), today.month(), today.day()), 2000, summary,
                        reason)) {
        if (problem != nullptr)
            *problem = QString::fromStdString(reason);
        messageBox(QString::fromLatin1(kDemoFailed) + QString::fromStdString(reason), MessageType::Warning, mbOK);
        return false;
    }
    logEvent(kLogSource, "Demo folder made: " + summary.Home, llNormal);
    if (made != nullptr)
        *made = summary;
    return true;
}

void showDemoFolder(MainWindow& main, const DemoFolderSummary& made)
{
    const GeneralDataSet& stations = main.stations();
    // With no station loaded the name stays empty. The message then drops its last paragraph, and
    // the function returns without opening a report.
    const QString first = stations.count() > 0 ? QString::fromStdString(stations.row(0).text(scName)) : QString();
    QString text = QString::fromLatin1(kDemoMade)
                       .arg(QDir::toNativeSeparators(QString::fromStdString(made.Home)))
                       .arg(made.Stations)
                       .arg(made.Categories)
                       .arg(made.Templates)
                       .arg(made.AuditFiles)
                       .arg(QString::fromStdString(formatDateTime("mm/dd/yyyy", made.FirstDay)),
                            QString::fromStdString(formatDateTime("mm/dd/yyyy", made.LastDay)));
    if (!first.isEmpty())
        text += QString::fromLatin1(kDemoOpens).arg(first);
    messageBox(text, MessageType::Information, mbOK, &main);
    if (first.isEmpty())
        return;
    // The choice must be set before newAuditReport runs; the other way round, the new window would
    // open without it.
    AuditReportWindow::setNextOpenChoice(QString::fromStdString(stations.row(0).text(scGUID)), made.LastDay);
    main.newAuditReport();
}

QString auditFileArgument(const QStringList& arguments)
{
    // Starts at 1 because argument 0 is the program itself. For "tallyvox --home D:\Demo
    // 030524A1.ADT" index 1 is the option, index 2 is skipped as its value, and index 3 is
    // returned.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (isOptionWithValue(arg)) {
            ++i;
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        return arg;
    }
    return {};
}

int stationOfAuditFile(const GeneralDataSet& stations, const QString& fileName, DateTime& day)
{
    // Cleared first, so the caller gets 0 when the name gives no valid day.
    day = 0;
    const QFileInfo info(fileName);
    // mmddyy, the file code, ".ADT" in any case.
    const QString base = info.completeBaseName();
    // Six digits for the date and at least one character of file code make seven the shortest base
    // name.
    if (info.suffix().compare(QLatin1String("adt"), Qt::CaseInsensitive) != 0 || base.size() < 7)
        return -1;
    // Once one part fails to convert, ok stays false and the later parts are not tried.
    // "030524A1.ADT" gives month 3, day 5 and year 2024, with the code "A1"; two-digit years
    // always fall in 2000 to 2099.
    bool ok = false;
    const int month = base.left(2).toInt(&ok);
    const int dayOfMonth = ok ? base.mid(2, 2).toInt(&ok) : 0;
    const int year = ok ? base.mid(4, 2).toInt(&ok) : 0;
    const QDate date(2000 + year, month, dayOfMonth);
    if (!ok || !date.isValid())
        return -1;
    // Set before the station search, so the day reaches the caller even when the result is -1.
    day = encodeDate(date.year(), date.month(), date.day());
    const QString code = base.mid(6);
    const QString folder = QDir::cleanPath(info.absolutePath());
    for (int i = 0; i < stations.count(); ++i) {
        const GeneralDataRecord& row = stations.row(i);
        // Both folders are made absolute and cleaned, so a trailing slash or a ".." does not hide
        // a match. The first station that fits both folder and code wins; the code is compared
        // without regard to case, the folder exactly.
        const QString logPath = QDir::cleanPath(QDir(QString::fromStdString(row.text(scLogPath))).absolutePath());
        if (logPath == folder &&
            code.compare(QString::fromStdString(stationFileCode(row.text(scNo))), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void openAuditFileReport(MainWindow& main, const QString& fileName)
{
    DateTime day = 0;
    const int index = stationOfAuditFile(main.stations(), fileName, day);
    logEvent(kLogSource, "Audit file on the command line: " + fileName.toStdString() +
                             (index >= 0 ? " (station " + main.stations().row(index).text(scName) + ")" : " (station not found)"),
             llNormal);
    if (index >= 0) {
        AuditReportWindow::setNextOpenChoice(QString::fromStdString(main.stations().row(index).text(scGUID)), day);
        main.newAuditReport();
        return;
    }
    // No station's file: this very file, in the zone the user confirms.
    AuditFileZone zone = suggestedAuditFileZone(main.stations(), fileName);
    // The suggested zone goes in and the user's choice comes back in the same variable. A refusal
    // opens no report.
    if (!askAuditFileZone(&main, fileName, zone))
        return;
    // The day may still be 0 here, when the file's name gave none.
    AuditReportWindow::setNextOpenFile(fileName, zone.KeyName, zone.ObserveDST, day);
    main.newAuditReport();
}

} // namespace tvx::app
