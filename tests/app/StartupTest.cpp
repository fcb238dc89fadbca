// Start-up helpers: the program folder option, the debug switch, the first
// line of the start-up report, centring on a monitor, and the splash.

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "app/shell/SplashScreen.h"
#include "app/shell/Startup.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

// Checks the start-up helpers, mostly as pure functions fed from tables of arguments and expected
// results. Several slots bear the name of the function they test, which hides it inside the class,
// so those calls are written with the full namespace. Two tests also touch the program folder,
// which is state shared by the whole process: they point it at a temporary folder and clear it
// again at their end, so that later tests don't inherit it.
class StartupTest final : public QObject {
    Q_OBJECT

private slots:
    void homeArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("home");
        QTest::newRow("separate value") << QStringList{"tallyvox", "/debug", "--home", "/srv/tv"} << "/srv/tv";
        // The joined form keeps everything after the equals sign, blanks included.
        QTest::newRow("joined value") << QStringList{"tallyvox", "--home=/srv/a b"} << "/srv/a b";
        QTest::newRow("option without value") << QStringList{"tallyvox", "--home"} << "";
        // The search begins after the first entry, which is the program's own name even when it
        // looks like the option.
        QTest::newRow("program name is not an option") << QStringList{"--home=/x"} << "";
        QTest::newRow("none") << QStringList{"tallyvox", "/DEBUG"} << "";
    }

    void homeArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, home);
        QCOMPARE(tvx::app::homeArgument(arguments), home);
    }

    void settingsFileLine_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("homeVariable");
        QTest::addColumn<QString>("line");
        // The folder ends in a slash while the application directory passed by the test does not;
        // they must still count as the same folder.
        QTest::newRow("portable copy") << "/opt/tv/" << QStringList{"tallyvox"} << ""
                                       << "Settings file in Application directory. [ Tallyvox.ini ]";
        QTest::newRow("user data folder")
            << "/home/ann/.local/share/Tallyvox" << QStringList{"tallyvox"} << ""
            << "Settings file in the user data folder /home/ann/.local/share/Tallyvox. [ Tallyvox.ini ]";
        // The variable names another folder here, so the line must credit the option that really
        // supplied the folder.
        QTest::newRow("--home") << "/srv/tv" << QStringList{"tallyvox", "--home", "/srv/tv"} << "/srv/other"
                                << "Settings file in the program folder /srv/tv (--home). [ Tallyvox.ini ]";
        // The variable's trailing slash must not keep it from matching the folder.
        QTest::newRow("TALLYVOX_HOME") << "/srv/tv" << QStringList{"tallyvox"} << "/srv/tv/"
                                       << "Settings file in the program folder /srv/tv (TALLYVOX_HOME). [ Tallyvox.ini ]";
    }

    void settingsFileLine()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, arguments);
        QFETCH(QString, homeVariable);
        QFETCH(QString, line);
        // The fixed arguments are the application directory and the user data folder, which the
        // given folder is compared with to choose the wording.
        QCOMPARE(tvx::app::settingsFileLine(folder, "/opt/tv", "/home/ann/.local/share/Tallyvox", arguments, homeVariable),
                 line);
    }

    void homeArgumentSetsTheProgramFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        applyHomeArgument({"tallyvox", "--home", dir.path()});
        // The option must reach settingsPath(), through which the tests here find the settings
        // file.
        QCOMPARE(QString::fromStdString(tvx::settingsPath()), dir.path() + "/Tallyvox.ini");
        tvx::setProgramFolder({});
    }

    void startingLine_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("line");
        QTest::newRow("version") << "1.2.3.4" << "Tallyvox starting. Build: 1.2.3.4";
        QTest::newRow("no version") << "" << "Tallyvox starting. Version info not available.";
    }

    void startingLine()
    {
        QFETCH(QString, version);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(tvx::app::startingLine(version)), line);
    }

    void commandLineQuotesArgumentsWithBlanks()
    {
        // Quotes go just around the argument with a blank, so that the logged line still shows
        // where it begins and ends.
        QCOMPARE(fullCommandLine({"tallyvox", "--home", "/srv/a b", "/debug"}),
                 QString("tallyvox --home \"/srv/a b\" /debug"));
    }

    void centredOnRoundsTowardsZero_data()
    {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("topLeft");
        // Across, (1921 - 480) / 2 is 720.5 and becomes 720, added to the monitor's left edge at
        // 1920; down, (1080 - 270) / 2 is exactly 405.
        QTest::newRow("second monitor") << QRect(1920, 0, 1921, 1080) << QSize(480, 270) << QPoint(1920 + 720, 405);
        // Negative halves tell truncation from rounding down: (101 - 480) / 2 is -189.5 and gives
        // -189, not -190, and (100 - 101) / 2 is -0.5 and gives 0, not -1.
        QTest::newRow("window wider than monitor") << QRect(0, 0, 101, 100) << QSize(480, 101) << QPoint(-189, 0);
    }

    void centredOnRoundsTowardsZero()
    {
        QFETCH(QRect, monitor);
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeft);
        QCOMPARE(centredOn(monitor, size), topLeft);
    }

    void monitorIndex_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("valid") << 1 << 2 << 1;
        // Indexes run from 0 to count - 1, so with two monitors a stored 2 is already one too many
        // and gives -1, the mark for no valid monitor.
        QTest::newRow("at the count") << 2 << 2 << -1;
        QTest::newRow("negative") << -1 << 2 << -1;
    }

    void monitorIndex()
    {
        QFETCH(int, stored);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(validMonitorIndex(stored, count), index);
    }

    void splashIsCentredAndHidesOnClick()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        tvx::setProgramFolder(dir.path().toStdString());
        {
            // The inner block ends the settings object's life before the splash reads the file.
            tvx::IniFile ini(tvx::settingsPath());
            ini.writeInteger("MDIMainUI", "MonitorNum", 5); // not a monitor: the screen's centre
        }
        // Declared after the temporary folder, so the splash is gone before that folder is
        // deleted.
        std::unique_ptr<SplashScreen> splash(showStartupSplash());
        QVERIFY(splash);
        QCOMPARE(splash->windowTitle(), QString("Program Starting"));
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        // The expected place comes from centredOn(), whose arithmetic has its own test above, so
        // it holds for whatever screen the test runs on.
        QCOMPARE(splash->pos(), centredOn(QGuiApplication::primaryScreen()->geometry(), splash->size()));
        QVERIFY(splash->isVisible());
        QTest::mouseClick(splash.get(), Qt::LeftButton);
        QVERIFY(!splash->isVisible());
        tvx::setProgramFolder({});
    }
};

// Supplies main() with the application object that screens and windows need. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
