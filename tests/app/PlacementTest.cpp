/*
 * Checks where windows open and how the main window's place is kept between runs. Most cases go to
 * functions that take the monitors, stored values and window measures as plain data, so layouts
 * with several monitors need no such screens. The later tests use real widgets and a settings
 * file, and go the whole way from window to "MDIMainUI" section and back. initTestCase must have
 * set the settings path before those run, and cleanup deletes the file after each test, so no test
 * sees the keys of another.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "app/shell/Placement.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

namespace {

using Monitors = std::vector<Monitor>;

// "Key=Value;Key=Value" as the "MDIMainUI" section would hold it.
StoredPlacement storedFrom(const QString& keys)
{
    // Keys missing from the text leave their field at its default, which is how the rows describe
    // a setting that was never stored.
    StoredPlacement s;
    // An empty text gives no items at all; the "first start" rows use this.
    for (const QString& item : keys.split(';', Qt::SkipEmptyParts)) {
        const QString key = item.section('=', 0, 0);
        const QString value = item.section('=', 1);
        // NormalPos and FormState are passed on as raw text, because judging bad rectangles and
        // unknown state names is part of what is tested. A misspelt key ends the run rather than
        // quietly testing the defaults.
        if (key == "NormalPos") s.normalPos = value;
        else if (key == "FormState") s.formState = value;
        else if (key == "ShowCmd") s.showCmd = value.toInt();
        else if (key == "MonitorNum") s.monitorNum = value.toInt();
        else if (key == "Left") s.left = value.toInt();
        else if (key == "Top") s.top = value.toInt();
        else if (key == "Width") s.width = value.toInt();
        else if (key == "Height") s.height = value.toInt();
        else qFatal("unknown key %s", qPrintable(key));
    }
    return s;
}

// No value means that the restore asks for no change of state, which differs from asking for
// wsNormal.
QString stateText(const std::optional<WindowState>& state)
{
    return state ? windowStateName(*state) : QString("unchanged");
}

// A monitor's place in this list is its MonitorNum. The second one starts at x = 1920 and ends at
// 3840, the numbers behind most of the expected positions below.
const Monitors kSideBySide{{QRect(0, 0, 1920, 1080), true}, {QRect(1920, 0, 1920, 1080), false}};

} // namespace

// Lets the monitor list be a column of the test table and be fetched from it.
Q_DECLARE_METATYPE(Monitors)

class PlacementTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::string m_ini;

    std::string readKey(const char* key) const
    {
        return tvx::IniFile(m_ini).readString("MDIMainUI", key, "<none>");
    }

private slots:
    // New report windows: a useful size, cascaded, always wholly inside the area.
    void newReportWindowsOpenInsideTheArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("expected");
        // 900 x 540 is nine tenths of the area in both directions.
        QTest::newRow("first") << QSize(1000, 600) << 0 << QRect(0, 0, 900, 540);
        QTest::newRow("third") << QSize(1000, 600) << 2 << QRect(48, 48, 900, 540);
        // 60 pixels of slack: three places (0, 24, 48), then back to the corner.
        QTest::newRow("wrapped") << QSize(1000, 600) << 3 << QRect(0, 0, 900, 540);
        // Nine tenths would be 630 x 396, so the size is raised to 640 x 400. That leaves 40
        // pixels of height, enough for the one step of 24.
        QTest::newRow("small area: the least useful size") << QSize(700, 440) << 1 << QRect(24, 24, 640, 400);
        // The area is smaller than the least size, so the window fills it. No slack is left, and
        // even index 5 stays in the corner.
        QTest::newRow("tiny area: all of it") << QSize(300, 200) << 5 << QRect(0, 0, 300, 200);
    }

    void newReportWindowsOpenInsideTheArea()
    {
        QFETCH(QSize, area);
        QFETCH(int, index);
        QFETCH(QRect, expected);
        const QRect r = newReportWindowGeometry(area, index);
        QCOMPARE(r, expected);
        // Holds the general rule as well, so a new row with a wrong expected rectangle outside the
        // area fails too.
        QVERIFY(QRect(QPoint(0, 0), area).contains(r));
    }

    // Qt Test calls this before the first test, wherever it stands in the class. The folder has to
    // be set before the path is asked for, since the path is kept in m_ini from then on.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        tvx::setProgramFolder(m_home.path().toStdString());
        m_ini = tvx::settingsPath();
    }

    // Runs after every data row too. Where a test wrote no file the removal simply fails, and the
    // result is ignored.
    void cleanup() { QFile::remove(QString::fromStdString(m_ini)); }

    void restore_data()
    {
        QTest::addColumn<Monitors>("monitors");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QString>("log");

        const QSize cur(640, 480);
        const QMargins none;
        // Left, top, right, bottom: the frame adds 8 pixels to the width and 34 to the height.
        const QMargins decorated(4, 30, 4, 4);
        // The primary monitor is second in the list and the other one lies at negative
        // coordinates, so neither index 0 nor the leftmost monitor can pass for the primary.
        const Monitors primarySecond{{QRect(-1920, 0, 1920, 1080), false}, {QRect(0, 0, 1920, 1080), true}};
        const Monitors noPrimary{{QRect(0, 0, 1280, 1024), false}, {QRect(1280, 0, 1920, 1080), false}};
        const Monitors laptop{{QRect(0, 0, 1366, 768), true}};
        const Monitors small{{QRect(0, 0, 800, 600), true}};
        const Monitors primaryRight{{QRect(0, 0, 1920, 1080), false}, {QRect(1920, 0, 1920, 1080), true}};

        // Left is stored relative to the monitor: 1920 + 100 = 2020. The log lines are joined with
        // "|" for the comparison.
        QTest::newRow("saved monitor, inside")
            << kSideBySide << "MonitorNum=1;Left=100;Top=50;Width=800;Height=600" << cur << none << QPoint(2020, 50)
            << QSize(800, 600) << "wsNormal" << false
            << "Target Monitor: 1|Initial Left Value: 100|Final Left Value: 2020";
        // 1920 + 1500 + 800 = 4220 is beyond 3840, so the window moves left until it fits: 3840 -
        // 800 = 3040.
        QTest::newRow("past the right edge")
            << kSideBySide << "MonitorNum=1;Left=1500;Top=50;Width=800;Height=600" << cur << none << QPoint(3040, 50)
            << QSize(800, 600) << "wsNormal" << false
            << "Target Monitor: 1|Initial Left Value: 1500|Final Left Value: 3040";
        // Ends exactly at 3840. This row and the next pin down the limit: here moving and not
        // moving give the same place, while 1119 must stay at 3039.
        QTest::newRow("exactly at the right edge")
            << kSideBySide << "MonitorNum=1;Left=1120;Top=0;Width=800;Height=600" << cur << none << QPoint(3040, 0)
            << QSize(800, 600) << "wsNormal" << false
            << "Target Monitor: 1|Initial Left Value: 1120|Final Left Value: 3040";
        QTest::newRow("one pixel short of the edge")
            << kSideBySide << "MonitorNum=1;Left=1119;Top=0;Width=800;Height=600" << cur << none << QPoint(3039, 0)
            << QSize(800, 600) << "wsNormal" << false
            << "Target Monitor: 1|Initial Left Value: 1119|Final Left Value: 3039";
        // The outer width counts, 800 + 8, so the left edge is 3840 - 808 = 3032. The client size
        // is not reduced.
        QTest::newRow("frame counts in the width")
            << kSideBySide << "MonitorNum=1;Left=1500;Top=0;Width=800;Height=600" << cur << decorated
            << QPoint(3032, 0) << QSize(800, 600) << "wsNormal" << false
            << "Target Monitor: 1|Initial Left Value: 1500|Final Left Value: 3032";
        // The list has no monitor 3, so the primary is used, index 1 at x = 0. Without a stored
        // size the window keeps its current 640 x 480.
        QTest::newRow("saved monitor gone")
            << primarySecond << "MonitorNum=3;Left=100;Top=10" << cur << none << QPoint(100, 10) << cur << "wsNormal"
            << false << "Target Monitor: 1|Initial Left Value: 100|Final Left Value: 100";
        QTest::newRow("negative monitor number")
            << primarySecond << "MonitorNum=-1;Left=100;Top=10" << cur << none << QPoint(100, 10) << cur << "wsNormal"
            << false << "Target Monitor: 1|Initial Left Value: 100|Final Left Value: 100";
        QTest::newRow("no monitor marked primary")
            << noPrimary << "Left=100;Top=10" << cur << none << QPoint(100, 10) << cur << "wsNormal" << false
            << "Target Monitor: 0|Initial Left Value: 100|Final Left Value: 100";
        // 1920 - 300 would lie on the first monitor; the window is held at the left edge of its
        // own.
        QTest::newRow("left of the monitor")
            << kSideBySide << "MonitorNum=1;Left=-300;Top=10" << cur << none << QPoint(1920, 10) << cur << "wsNormal"
            << false << "Target Monitor: 1|Initial Left Value: -300|Final Left Value: 1920";
        // Moved up to 1080 - 600 = 480. Height is stored without Width, so the width stays at the
        // current 640.
        QTest::newRow("below the monitor")
            << kSideBySide << "MonitorNum=0;Left=10;Top=5000;Height=600" << cur << none << QPoint(10, 480)
            << QSize(640, 600) << "wsNormal" << false
            << "Target Monitor: 0|Initial Left Value: 10|Final Left Value: 10";
        QTest::newRow("above the monitor")
            << kSideBySide << "MonitorNum=0;Left=10;Top=-40" << cur << none << QPoint(10, 0) << cur << "wsNormal"
            << false << "Target Monitor: 0|Initial Left Value: 10|Final Left Value: 10";
        QTest::newRow("maximized")
            << kSideBySide << "MonitorNum=1;Left=10;Top=20;FormState=wsMaximized" << cur << none << QPoint(1930, 20)
            << cur << "wsMaximized" << false << "Target Monitor: 1|Initial Left Value: 10|Final Left Value: 1930";
        QTest::newRow("minimized opens normal")
            << kSideBySide << "Left=10;Top=20;FormState=wsMinimized" << cur << none << QPoint(10, 20) << cur
            << "wsNormal" << false << "Target Monitor: 0|Initial Left Value: 10|Final Left Value: 10";
        // The unknown name affects the state alone; the position is still restored.
        QTest::newRow("unknown state name")
            << kSideBySide << "Left=10;Top=20;FormState=wsDocked" << cur << none << QPoint(10, 20) << cur
            << "unchanged" << false << "Target Monitor: 0|Initial Left Value: 10|Final Left Value: 10";
        // The odd sizes fix the rounding: (1366 - 801) / 2 = 282 and (768 - 601) / 2 = 83. Halving
        // monitor and window separately would give 283 and 84.
        QTest::newRow("first start, centred")
            << laptop << "" << QSize(801, 601) << none << QPoint(282, 83) << QSize(801, 601) << "wsNormal" << false
            << "Target Monitor: 0";
        QTest::newRow("first start, primary on the right")
            << primaryRight << "" << QSize(800, 600) << none << QPoint(2480, 240) << QSize(800, 600) << "wsNormal"
            << false << "Target Monitor: 1";
        // A window that is too large is centred and not pushed back inside: (800 - 1001) / 2 =
        // -100, as integer division rounds toward zero.
        QTest::newRow("first start, larger than the monitor")
            << small << "" << QSize(1001, 701) << none << QPoint(-100, -50) << QSize(1001, 701) << "wsNormal" << false
            << "Target Monitor: 0";
        // Without Left the window is centred at its current size, but the stored state still
        // applies.
        QTest::newRow("size without Left is ignored")
            << laptop << "Width=1000;Height=700;FormState=wsMaximized" << QSize(800, 600) << none << QPoint(283, 84)
            << QSize(800, 600) << "wsMaximized" << false << "Target Monitor: 0";
        // The old key holds left, top, right and bottom, so the size is 810 - 10 by 620 - 20. When
        // it is present, the newer Left and MonitorNum are not used.
        QTest::newRow("old NormalPos, maximized")
            << kSideBySide << "NormalPos=10,20,810,620;ShowCmd=3;MonitorNum=1;Left=500" << cur << none
            << QPoint(10, 20) << QSize(800, 600) << "wsMaximized" << true << "Converting old main UI settings.";
        QTest::newRow("old NormalPos, no ShowCmd")
            << kSideBySide << "NormalPos=10,20,810,620" << cur << none << QPoint(10, 20) << QSize(800, 600)
            << "wsNormal" << true << "Converting old main UI settings.";
        // ShowCmd 2 is the Windows value for minimized; like wsMinimized, it opens the window
        // normally.
        QTest::newRow("old NormalPos, ShowCmd 2")
            << kSideBySide << "NormalPos=10,20,810,620;ShowCmd=2" << cur << none << QPoint(10, 20) << QSize(800, 600)
            << "wsNormal" << true << "Converting old main UI settings.";
        QTest::newRow("old NormalPos, odd ShowCmd")
            << kSideBySide << "NormalPos=10,20,810,620;ShowCmd=7" << cur << none << QPoint(10, 20) << QSize(800, 600)
            << "unchanged" << true << "Converting old main UI settings.";
        // The old rectangle includes the frame, so the client size is 800 - 8 by 600 - 34.
        QTest::newRow("old NormalPos, frame taken off")
            << kSideBySide << "NormalPos=10,20,810,620" << cur << decorated << QPoint(10, 20) << QSize(792, 566)
            << "wsNormal" << true << "Converting old main UI settings.";
        // A rectangle that cannot be used centres the window: (1920 - 640) / 2 = 640 and (1080 -
        // 480) / 2 = 300. Left is still not consulted, and the layout counts as converted all the
        // same.
        QTest::newRow("old NormalPos, three numbers")
            << kSideBySide << "NormalPos=10,20,810;Left=5" << cur << none << QPoint(640, 300) << cur << "wsNormal"
            << true << "Converting old main UI settings.";
        QTest::newRow("old NormalPos, not numbers")
            << kSideBySide << "NormalPos=a,b,c,d" << cur << none << QPoint(640, 300) << cur << "wsNormal" << true
            << "Converting old main UI settings.";
        // Left equals right, so the width is 0 and the rectangle is refused.
        QTest::newRow("old NormalPos, empty rectangle")
            << kSideBySide << "NormalPos=10,20,10,620" << cur << none << QPoint(640, 300) << cur << "wsNormal" << true
            << "Converting old main UI settings.";
    }

    void restore()
    {
        QFETCH(Monitors, monitors);
        QFETCH(QString, keys);
        QFETCH(QSize, client);
        QFETCH(QMargins, frame);
        // No row expects (7, 9), so a position that was merely left as it was would fail.
        const CurrentWindow current{QPoint(7, 9), client, frame};
        const PlacementResult r = restorePlacement(storedFrom(keys), current, monitors);

        QStringList log;
        for (const std::string& line : r.logLines)
            log << QString::fromStdString(line);
        QTEST(log.join('|'), "log");
        QTEST(r.pos, "pos");
        QTEST(r.clientSize, "size");
        QTEST(stateText(r.state), "state");
        QTEST(r.convertedOldLayout, "converted");
    }

    void restoreWithoutStoredTopKeepsTheWindowsTop()
    {
        // Only Left is stored, so x becomes 1920 + 100 while y stays at the window's own 120.
        const PlacementResult r =
            restorePlacement(storedFrom("MonitorNum=1;Left=100"), {QPoint(1950, 120), QSize(640, 480), {}}, kSideBySide);
        QCOMPARE(r.pos, QPoint(2020, 120));
    }

    void save_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected"); // MonitorNum;Left,Top;Width x Height;FormState

        // The offset is taken from the frame's corner, 2020 - 1920 = 100, but the size saved is
        // that of the client area.
        QTest::newRow("normal on the second monitor") << QRect(2020, 50, 808, 630) << "wsNormal" << "1;100,50;800x600;wsNormal";
        // Place and size are left out, as those of a maximized window would replace the normal
        // ones.
        QTest::newRow("maximized") << QRect(1920, 0, 1920, 1080) << "wsMaximized" << "1;-;-;wsMaximized";
        QTest::newRow("minimized") << QRect(300, 200, 808, 630) << "wsMinimized" << "0;300,200;800x600;-";
        // 420 of the 808 pixels lie on the left monitor and 388 on the right one, so the left one
        // is saved.
        QTest::newRow("straddling, mostly left") << QRect(1500, 10, 808, 630) << "wsNormal" << "0;1500,10;800x600;wsNormal";
        // Here 688 pixels lie on the right monitor. The offset may be negative, 1800 - 1920 =
        // -120; it is the restore that brings such a window back inside.
        QTest::newRow("straddling, mostly right") << QRect(1800, 10, 808, 630) << "wsNormal" << "1;-120,10;800x600;wsNormal";
        // The frame touches neither monitor; the nearer one is saved, with the offset 5000 - 1920
        // = 3080.
        QTest::newRow("off every monitor") << QRect(5000, 10, 808, 630) << "wsNormal" << "1;3080,10;800x600;wsNormal";
    }

    void save()
    {
        QFETCH(QRect, frame);
        QFETCH(QString, state);
        // The name is looked up without a check, so a row's state must be one that
        // windowStateFromName knows.
        const SavedPlacement s = savePlacement(kSideBySide, frame, QSize(800, 600), *windowStateFromName(state));
        const QString text = QString::number(s.monitorNum) + ";"
            + (s.offset ? QString("%1,%2").arg(s.offset->x()).arg(s.offset->y()) : "-") + ";"
            + (s.clientSize ? QString("%1x%2").arg(s.clientSize->width()).arg(s.clientSize->height()) : "-") + ";"
            + s.formState.value_or("-");
        QTEST(text, "expected");
    }

    void saveWritesTheKeysAndRestoreReadsThemBack()
    {
        QWidget window;
        window.resize(300, 200);
        window.move(30, 40);
        window.show();
        // The frame's place and size are not dependable until the window system has shown the
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint frameTopLeft = window.frameGeometry().topLeft() - QGuiApplication::primaryScreen()->geometry().topLeft();
        saveMainPlacement(window, m_ini);

        QCOMPARE(readKey("MonitorNum"), std::string("0"));
        QCOMPARE(readKey("Left"), std::to_string(frameTopLeft.x()));
        QCOMPARE(readKey("Top"), std::to_string(frameTopLeft.y()));
        QCOMPARE(readKey("Width"), std::string("300"));
        QCOMPARE(readKey("Height"), std::string("200"));
        QCOMPARE(readKey("FormState"), std::string("wsNormal"));

        // Starts at another size, so equal sizes at the end can only come from the file.
        QWidget again;
        again.resize(100, 100);
        restoreMainPlacement(again, m_ini);
        QCOMPARE(again.size(), QSize(300, 200));
        QCOMPARE(again.pos(), window.pos());
    }

    void maximizedSaveKeepsTheNormalPlace()
    {
        tvx::IniFile ini(m_ini);
        // Stands for the normal place of an earlier run, which the maximized save must leave
        // untouched.
        ini.writeString("MDIMainUI", "Left", "12");
        QWidget window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        saveMainPlacement(window, m_ini);
        QCOMPARE(readKey("FormState"), std::string("wsMaximized"));
        QCOMPARE(readKey("Left"), std::string("12"));
        QCOMPARE(readKey("Width"), std::string("<none>"));

        QWidget again;
        restoreMainPlacement(again, m_ini);
        QVERIFY(again.windowState() & Qt::WindowMaximized);
    }

    void oldLayoutIsConvertedAndDeleted()
    {
        tvx::IniFile ini(m_ini);
        // Spelling out std::pair in the first entry settles the type for the plain braces after
        // it.
        for (const auto& [key, value] : {std::pair{"NormalPos", "10,20,310,220"}, {"ShowCmd", "1"}, {"Flags", "0"},
                                          {"PixelsPerInch", "96"}, {"Color", "clBtnFace"}, {"TabbedMDI", "True"}})
            ini.writeString("MDIMainUI", key, value);

        QWidget window;
        restoreMainPlacement(window, m_ini);
        QCOMPARE(window.pos(), QPoint(10, 20));
        // The window was never shown and has no frame yet, so nothing is taken off 310 - 10 by 220
        // - 20.
        QCOMPARE(window.size(), QSize(300, 200));
        // restoreMainPlacement gets just the path, so this object must see keys deleted by
        // another.
        for (const char* key : {"NormalPos", "ShowCmd", "Flags", "PixelsPerInch", "Color"})
            QVERIFY2(!ini.valueExists("MDIMainUI", key), key);
        // This key shares the section but is no part of the window's place, so it must survive.
        QCOMPARE(readKey("TabbedMDI"), std::string("True"));
    }

    void unreadableLeftCentresTheWindow()
    {
        // Text that is no number counts as no Left at all, not as 0, which would put the window at
        // the screen's edge.
        tvx::IniFile(m_ini).writeString("MDIMainUI", "Left", "abc");
        QWidget window;
        window.resize(200, 100);
        restoreMainPlacement(window, m_ini);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window.pos(), screen.topLeft() + QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
    }
};

QTEST_MAIN(PlacementTest)
#include "PlacementTest.moc"
