// The program's entry: the program folder, the splash, the main window and
// the message loop.

#include <QApplication>
#include <QStringList>
#include <memory>

#include "app/multiday/AdtMultiDay.h"
#include "app/report/AdtRV.h"
#include "app/settings/Prefs.h"
#include "app/shell/MDIMain.h"
#include "app/shell/SaveCommand.h"
#include "app/shell/Splash.h"
#include "app/shell/Startup.h"
#include "app/shell/SwSts.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/CCCAudit.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program folder holds the settings file; it is fixed before anything reads it.
    tvx::app::pApplyHomeArgument(arguments);

    // The process-wide audit data component; the main window frees it.
    auto audit = std::make_unique<tvx::TvxCCCAudit>();
    tvx::app::TfrmGenericSplash* splash = tvx::app::pShowStartupSplash();

    QApplication::setApplicationName(QString::fromLatin1(tvx::app::kProductTag));
    QApplication::setApplicationDisplayName(QString::fromLatin1(tvx::app::kApplicationTitle));

    tvx::app::TfrmMDIMain mainWindow(std::move(audit), arguments);
    tvx::app::pRegisterSwitcherPanel(mainWindow);
    tvx::app::pRegisterSaveCommand(mainWindow);
    tvx::app::pRegisterAuditReportWindow(mainWindow);
    tvx::app::pRegisterMultiDayReportWindow(mainWindow);
    tvx::app::pRegisterPreferencesDialog(mainWindow);
    mainWindow.SetSplash(splash);
    mainWindow.show();
    return app.exec();
}
