// The program's entry: the program folder, the splash, the main window and
// the message loop.

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/archive/StartupArchiver.h"
#include "app/find/FindAiredItemsWindow.h"
#include "app/multiday/MultiDayReportWindow.h"
#include "app/report/AuditReportWindow.h"
#include "app/settings/PreferencesDialog.h"
#include "app/shell/FirstStart.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SaveCommand.h"
#include "app/shell/ShutdownSignals.h"
#include "app/shell/SplashScreen.h"
#include "app/shell/Startup.h"
#include "app/shell/SwitcherStatusPanel.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditEngine.h"
#include "core/settings/IniFile.h"

int main(int argc, char* argv[])
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tallyvox %s\n", TALLYVOX_VERSION);
            return 0;
        }
    QApplication app(argc, argv);
    // SIGTERM, SIGINT and SIGHUP close the main window, from here on.
    tvx::app::ShutdownSignals shutdownSignals;
    const QStringList arguments = QCoreApplication::arguments();
    // The program folder holds the settings file; it is fixed before anything reads it.
    tvx::app::applyHomeArgument(arguments);

    // The process-wide audit data component; the main window frees it.
    auto audit = std::make_unique<tvx::AuditEngine>();
    tvx::app::SplashScreen* splash = tvx::app::showStartupSplash();

    QApplication::setApplicationName(QString::fromLatin1(tvx::app::kProductTag));
    QApplication::setApplicationDisplayName(QString::fromLatin1(tvx::app::kApplicationTitle));

    // A first start without stations: the preferences or a demo folder.
    auto firstStart = tvx::app::FirstStartChoice::Continue;
    std::optional<tvx::DemoFolderSummary> demo;
    if (tvx::app::programFolderHasNoStations()) {
        if (splash != nullptr)
            splash->hide();
        firstStart = tvx::app::askFirstStart(QString::fromStdString(tvx::programFolder()));
        tvx::DemoFolderSummary made;
        if (firstStart == tvx::app::FirstStartChoice::MakeDemoFolder && tvx::app::makeDemoProgramFolder(nullptr, &made))
            demo = made;
    }

    tvx::app::MainWindow mainWindow(std::move(audit), arguments);
    tvx::app::registerSwitcherPanel(mainWindow);
    tvx::app::registerSaveCommand(mainWindow);
    tvx::app::registerAuditReportWindow(mainWindow);
    tvx::app::registerMultiDayReportWindow(mainWindow);
    tvx::app::registerFindAiredItemsWindow(mainWindow);
    tvx::app::registerPreferencesDialog(mainWindow);
    tvx::app::registerStartupArchiver(mainWindow);
    mainWindow.setSplash(splash);
    shutdownSignals.setMainWindow(&mainWindow);
    mainWindow.show();
    const QString auditFile = tvx::app::auditFileArgument(arguments);
    QTimer::singleShot(0, &mainWindow, [&mainWindow, firstStart, auditFile, demo] {
        if (firstStart == tvx::app::FirstStartChoice::OpenPreferences)
            mainWindow.doPreferences();
        if (demo && auditFile.isEmpty())
            tvx::app::showDemoFolder(mainWindow, *demo);
        if (!auditFile.isEmpty())
            tvx::app::openAuditFileReport(mainWindow, auditFile);
    });
    return app.exec();
}
