#pragma once
// Start-up helpers of the program: the texts the main window logs and shows
// while it starts and runs, the command-line switches, the program folder
// choice, the facts of the start-up report and the placement of the splash.
// Everything declared here is free of windows so that it can be checked on
// its own; Startup.cpp also holds the main window's start-up steps (the
// start-up report, the first showing and the deferred step of MainWindow).

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>

namespace tvx::app {

// Names and files.
inline constexpr const char* kProductTag = "Tallyvox";          // source tag of the main window's lines
inline constexpr const char* kMainCaption = "Tallyvox";
inline constexpr const char* kEventLogFileName = "Tallyvox_EventLog.txt";
inline constexpr const char* kHelpFileName = "Tallyvox.chm";
inline constexpr const char* kToolbarCaption = "Tallyvox Toolbar";

// Settings sections and keys of the main window.
inline constexpr const char* kSecGeneral = "General";
inline constexpr const char* kSecMDIMainUI = "MDIMainUI";
inline constexpr const char* kSecMDIChild = "MDIChild";
inline constexpr const char* kKeyEventLogMaxSize = "EventLogMaxSize";
inline constexpr int kDefEventLogMaxSize = 1000;
inline constexpr const char* kKeyEventLogDetail = "EventLogDetail";
inline constexpr const char* kKeySecEnb = "SecEnb";
inline constexpr const char* kKeySecPassword = "SecPwd";
inline constexpr const char* kKeyTabbedMDI = "TabbedMDI";
inline constexpr const char* kKeyShowToolBar = "ShowToolBar";
inline constexpr const char* kKeyStatusPanel = "StsPanel";
inline constexpr const char* kKeyStatusMonitorNum = "StsMonitorNum";
inline constexpr const char* kKeyStatusLeft = "StsLeft";
inline constexpr const char* kKeyStatusTop = "StsTop";
inline constexpr const char* kKeyMonitorNum = "MonitorNum";
inline constexpr const char* kKeyFormState = "FormState";

// Start-up report (tag kProductTag, level 0).
inline constexpr const char* kMsgStartingBuild = "Tallyvox starting. Build: ";
inline constexpr const char* kMsgStartingNoVersion = "Tallyvox starting. Version info not available.";
inline constexpr const char* kMsgUser = "User: ";
inline constexpr const char* kMsgMachine = " Machine: ";
inline constexpr const char* kMsgCommandLine = "Command-line: ";
inline constexpr const char* kMsgSettingsFile = "Settings file in Application directory. [ Tallyvox.ini ]";
inline constexpr const char* kMsgSettingsFileUserData = "Settings file in the user data folder %1. [ Tallyvox.ini ]";
inline constexpr const char* kMsgSettingsFileGiven = "Settings file in the program folder %1 (%2). [ Tallyvox.ini ]";
inline constexpr const char* kMsgDetailFromPrefs = "Log detail level updated from preferences file.";
inline constexpr const char* kMsgDetailLevel = "Event Logging Detail Level : ";
inline constexpr const char* kMsgCrashReporter = "Crash reporter: not active.";
inline constexpr const char* kMsgCompiler = "Compiler: ";
inline constexpr const char* kMsgWidgetPack = " DX: ";

// Conversions at start-up.
inline constexpr const char* kBusyCaption = "Please Wait";
inline constexpr const char* kBusyTitle = "Updating Preferences";
inline constexpr const char* kBusyText = "... Please wait ...";
inline constexpr const char* kAskAddOldMasks =
    "Old cart mask information is present in your preferences file.\r\nDo you want to add the masks to your existing list?";
inline constexpr int kMaskConversionPauseMs = 750;
inline constexpr int kStationConversionPauseMs = 500;
inline constexpr int kSplashLingerMs = 1000;

// Report windows.
inline constexpr const char* kPrefixSingleDay = "Adt Rpt: ";
inline constexpr const char* kPrefixMultiDay = "Multi-Day Adt Rpt: ";
inline constexpr const char* kMsgCreated = ": Created.";
inline constexpr const char* kTagUpdTplt = "MDIUpdTplt";
inline constexpr const char* kMsgUpdTplt = " update template call.";

// Preferences entry.
inline constexpr const char* kTagDoPrefs = "DoPrefs";
inline constexpr const char* kMsgPasswordDisplayed = "Password dialog displayed.";
inline constexpr const char* kMsgInvalidPassword = "Invalid Password";
inline constexpr const char* kMsgPrefsUpdated = "Preferences updated.";
inline constexpr const char* kTagMDIDoPrefs = "MDIDoPrefs";
inline constexpr const char* kMsgUpdPrefs = " update preferences call.";

// Reset Display Defaults.
inline constexpr const char* kTagDispReset = "DispReset";
inline constexpr const char* kMsgDispReset = "Display settings reset.";
inline constexpr const char* kMsgDispResetInfo =
    "Default display settings will be restored next time you start the application.";

// Help topics.
inline constexpr int kTopicWhatsNew = 15002;
inline constexpr int kTopicTroubleShooting = 15025;
inline constexpr int kTopicStatusBar = 15038;
inline constexpr int kTopicNewAuditReport = 15058;
inline constexpr int kTopicNewMultiDayAuditReport = 15059;
inline constexpr int kTopicOpen = 16027;
inline constexpr int kTopicPrint = 16028;
inline constexpr int kTopicSave = 16029;
inline constexpr int kTopicSaveTemplate = 16031;

// "/DEBUG" as the first six characters of a parameter, in any case, or a
// parameter starting with "--debug" (any case).
bool isDebugSwitch(const QString& parameter);

// The folder named by "--home DIR" or "--home=DIR" among the parameters
// (arguments[0], the program, is skipped); empty when there is none.
QString homeArgument(const QStringList& arguments);
// Makes that folder the program folder when one is named. Must run before
// anything reads the settings file.
void applyHomeArgument(const QStringList& arguments);

// The whole command line: the arguments separated by blanks, an argument with
// a blank in it enclosed in double quotes.
QString fullCommandLine(const QStringList& arguments);

// The first line of the start-up report: kMsgStartingBuild and the
// four-part version ("1.2.3.4"); kMsgStartingNoVersion for an empty version.
std::string startingLine(const QString& fourPartVersion);

std::string userName();
std::string machineName();
// "Compiler: <tool chain> DX: <widget toolkit version>".
std::string buildLine();

// The log detail level after the command line: at least llDebug when a debug
// switch is present, else the level given.
int logLevelAfterSwitches(int level, const QStringList& arguments);

// A stored monitor index at or above the number of monitors, or below 0, gives
// -1 (the primary monitor).
int validMonitorIndex(int stored, int monitorCount);

// The start-up report's line on where the settings file lives: the program's
// own folder (a portable copy), the user's data folder, or a folder given by
// --home or TALLYVOX_HOME (named by how it was given).
QString settingsFileLine(const QString& folder, const QString& executableFolder, const QString& userDataFolder,
                         const QStringList& arguments, const QString& homeVariable);

// Top-left corner that centres a window of the given size on the monitor,
// rounding towards zero.
QPoint centredOn(const QRect& monitor, const QSize& size);

// Waits about ms milliseconds while letting pending painting run.
void pauseWithPainting(int ms);

} // namespace tvx::app
