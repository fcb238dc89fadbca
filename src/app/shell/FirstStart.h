#pragma once
// What the program does at its start beyond the main window: the first start
// in a program folder without stations (an offer to open the preferences or
// to make a demo folder), and an audit file named on the command line (a
// report of it, its station found from the file's folder and name).

#include <QString>
#include <QStringList>
#include <functional>

#include "core/demo/DemoFolder.h"
#include "core/settings/GeneralDataSet.h"
#include "core/util/DateTime.h"

namespace tvx::app {

class MainWindow;

enum class FirstStartChoice { OpenPreferences, MakeDemoFolder, Continue };

// True when the program folder's settings hold no station.
bool programFolderHasNoStations();

// Asks what to do when no stations are set up; tests answer through the hook.
FirstStartChoice askFirstStart(const QString& folder);
void setFirstStartHook(std::function<FirstStartChoice(const QString& folder)> hook);

// Makes the program folder a demo folder (14 days ending today); false with
// the reason told to the user. made receives what was made.
bool makeDemoProgramFolder(QString* problem = nullptr, DemoFolderSummary* made = nullptr);

// After a demo folder was made: says what is in it and opens the newest day
// of its first station, so the first window the user sees has rows in it.
void showDemoFolder(MainWindow& main, const DemoFolderSummary& made);

// The audit file named on the command line (the first argument that is not
// an option or an option's value); empty when none.
QString auditFileArgument(const QStringList& arguments);

// The station whose audit folder holds the file and whose file code its name
// carries, and the day its name gives; the station's index, or -1 (day still
// set when the name gives one).
int stationOfAuditFile(const GeneralDataSet& stations, const QString& fileName, DateTime& day);

// Opens a single-day report of the file in the main window: the station's day
// when found, else exactly that file, in the time zone the user is asked for.
void openAuditFileReport(MainWindow& main, const QString& fileName);

} // namespace tvx::app
