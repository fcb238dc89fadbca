// The program's entry: the program folder, the splash, the main window and
// the message loop.

#include <QApplication>
#include <QStringList>
#include <memory>

#include "app/multiday/MultiDayReportWindow.h"
#include "app/report/AuditReportWindow.h"
#include "app/settings/PreferencesDialog.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SaveCommand.h"
#include "app/shell/SplashScreen.h"
#include "app/shell/Startup.h"
#include "app/shell/SwitcherStatusPanel.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditEngine.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program folder holds the settings file; it is fixed before anything reads it.
    tvx::app::applyHomeArgument(arguments);

    // The process-wide audit data component; the main window frees it.
    auto audit = std::make_unique<tvx::AuditEngine>();
    tvx::app::SplashScreen* splash = tvx::app::showStartupSplash();

    QApplication::setApplicationName(QString::fromLatin1(tvx::app::kProductTag));
    QApplication::setApplicationDisplayName(QString::fromLatin1(tvx::app::kApplicationTitle));

    tvx::app::MainWindow mainWindow(std::move(audit), arguments);
    tvx::app::registerSwitcherPanel(mainWindow);
    tvx::app::registerSaveCommand(mainWindow);
    tvx::app::registerAuditReportWindow(mainWindow);
    tvx::app::registerMultiDayReportWindow(mainWindow);
    tvx::app::registerPreferencesDialog(mainWindow);
    mainWindow.setSplash(splash);
    mainWindow.show();
    return app.exec();
}
