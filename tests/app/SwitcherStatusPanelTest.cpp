// The switcher status panel: the input state read from switcher messages,
// the lamps, labels and caption, and the panel's placement across runs.

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/shell/MainWindow.h"
#include "app/shell/SwitcherStatusPanel.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditEngine.h"
#include "core/settings/IniFile.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// The smallest report window the main window accepts.
class PlainReport final : public QWidget, public ReportWindowInterface {
public:
    ReportKind reportKind() const override { return ReportKind::SingleDay; }
    void setCaptionPrefix(const QString& prefix) override { setWindowTitle(prefix); }
    void startReport() override {}
    void openOrGenerate() override {}
    bool printReport() override { return true; }
    bool hasRowsToShow() const override { return false; }
};

// Builds the row's lamps as text with channel 1 leftmost, so the result compares directly with the
// Bits text of a message. Rows count from 0 but channels from 1. For 0xA5, channels 1, 3, 6 and 8
// are lit and the result is 10100101.
QString litLamps(const SwitcherStatusPanel& panel, int row)
{
    QString bits;
    for (int channel = 1; channel <= kSwitcherChannelCount; ++channel)
        bits += panel.lampOn(row, channel) ? '1' : '0';
    return bits;
}

} // namespace

// QtTest runs init and cleanup around each test and each data row. Two tests build the panel
// directly on a local placement; the last goes through a full main window and the settings file.
class SwitcherStatusPanelTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;

    // Registers the panel before the window is shown, then runs the event loop until start-up
    // completes. QVERIFY cannot be used here because it expands to a plain return, so a timeout
    // only warns and the window is still returned.
    std::unique_ptr<MainWindow> startMain()
    {
        auto main = std::make_unique<MainWindow>(std::make_unique<AuditEngine>(), QStringList{"tallyvox"});
        registerSwitcherPanel(*main);
        main->show();
        if (!QTest::qWaitFor([&] { return main->startupComplete(); }))
            qWarning("start-up did not finish");
        return main;
    }

    // Opens a report window that places and shows the panel, as report windows do.
    static SwitcherStatusPanel* openReportWithPanel(MainWindow& main)
    {
        auto* report = new PlainReport;
        report->setObjectName("frmAuditRV1");
        main.addReportWindow(report);
        main.placeSwitcherPanel(0);
        // May be null, so callers check the result before using it.
        SwitcherStatusPanel* panel = findSwitcherPanel(main);
        if (panel)
            panel->show();
        return panel;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // The folder must be set before a test calls settingsPath() or starts the main window, so
        // that settings land in the temporary directory.
        setProgramFolder(m_home->path().toStdString());
        MessageService::clearAnswers();
    }

    void cleanup()
    {
        MessageService::clearAnswers();
        setProgramFolder({});
    }

    void inputStateFromMessage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");        // -1: no input state
        QTest::addColumn<QString>("bits");
        // The third character is the row and the fifth and sixth are the input byte in hex: S410A5
        // gives row 1 and A5, which is 1010 0101.
        QTest::newRow("0xA5 row 1") << "PcToSw" << "S410A5" << 1 << "10100101";
        QTest::newRow("type F, lower-case action") << "swtopc" << "SF30ff" << 3 << "11111111";
        // The x shows that the fourth character need not be a digit. 01 gives 00000001, so the
        // highest bit comes first; A5 reads the same from both ends and could not show that order.
        QTest::newRow("type f, upper-case action") << "PCTOSW" << "Sf0x01" << 0 << "00000001";
        // Text after the sixth character is ignored: 12 hex gives 00010010 and XYZ has no effect.
        QTest::newRow("row 4 passes on") << "SwToPc" << "S44012XYZ" << 4 << "00010010";
        QTest::newRow("other type") << "PcToSw" << "S210A5" << -1 << "";
        QTest::newRow("five characters") << "PcToSw" << "S410A" << -1 << "";
        QTest::newRow("other action") << "Play" << "S410A5" << -1 << "";
        QTest::newRow("row not a digit") << "PcToSw" << "S4B0A5" << -1 << "";
        QTest::newRow("byte not hex") << "PcToSw" << "S410G5" << -1 << "";
    }

    void inputStateFromMessage()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(int, row);
        QFETCH(QString, bits);
        const std::optional<SwitcherRowState> state = switcherRowFromMessage(action, message);
        // A mismatch leaves the test here, so the block below runs just for messages that should
        // give a state.
        QCOMPARE(state.has_value(), row >= 0);
        if (state) {
            QCOMPARE(state->RowIndex, row);
            QCOMPARE(state->Bits, bits);
        }
    }

    void rowsLampsLabelsAndCaption()
    {
        // The panel works on this object itself, as the next test shows by reading it back.
        // Declared before the panel, it is destroyed after it.
        SwitcherPanelPlacement placement;
        SwitcherStatusPanel panel(placement);
        QCOMPARE(panel.windowTitle(), QString("Switcher Status"));
        QVERIFY(!(panel.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(panel.windowFlags() & Qt::WindowStaysOnTopHint);

        panel.showSwitcherRow(0, "11111111");
        panel.showSwitcherRow(1, switcherBitText(0xA5));
        QCOMPARE(litLamps(panel, 1), QString("10100101"));
        QCOMPARE(litLamps(panel, 0), QString("11111111"));   // other rows keep their lamps
        QCOMPARE(litLamps(panel, 2), QString("00000000"));
        // Only the row shown last has the highlighted label. Row 0 keeps its lamps from the
        // earlier call but loses the highlight.
        QCOMPARE(panel.rowLabelColor(1), SwitcherStatusPanel::shownLabelColor());
        for (int row : {0, 2, 3})
            QCOMPARE(panel.rowLabelColor(row), SwitcherStatusPanel::labelColor());
        // The caption counts rows from 1, so row index 1 appears as [2].
        QCOMPARE(panel.groupCaption(), QString(" Switcher Input Channel Status [2] "));

        // Row 4 reaches the caption as [5] but leaves the lamps and the highlighted label as they
        // were, with row 1 still marked.
        panel.showSwitcherRow(4, "11111111");
        QCOMPARE(panel.groupCaption(), QString(" Switcher Input Channel Status [5] "));
        QCOMPARE(litLamps(panel, 1), QString("10100101"));
        QCOMPARE(litLamps(panel, 3), QString("00000000"));
        QCOMPARE(panel.rowLabelColor(1), SwitcherStatusPanel::shownLabelColor());

        panel.resetSwitcherPanel();
        QCOMPARE(panel.groupCaption(), QString(" Switcher Input Channel Status "));
        for (int row = 0; row < kSwitcherRowCount; ++row) {
            QCOMPARE(litLamps(panel, row), QString("00000000"));
            QCOMPARE(panel.rowLabelColor(row), SwitcherStatusPanel::labelColor());
        }
    }

    void firstShowingMovesOnceThenTracksMovesAndHiding()
    {
        SwitcherPanelPlacement placement;
        placement.Pos = QPoint(37, 41);
        SwitcherStatusPanel panel(placement);
        panel.show();
        QCOMPARE(panel.pos(), QPoint(37, 41));
        QVERIFY(!placement.FirstShow);

        panel.move(60, 70);
        QCOMPARE(placement.Pos, QPoint(60, 70));
        QCOMPARE(placement.MonitorNum, 0);
        panel.hide();
        // A decoy written while the panel is hidden. Showing again must not read it, and after the
        // next hide the panel's real position, 60,70, has replaced it.
        placement.Pos = QPoint(1, 1);
        panel.show();   // no second placement
        QCOMPARE(panel.pos(), QPoint(60, 70));
        panel.hide();
        QCOMPARE(placement.Pos, QPoint(60, 70));
    }

    void placementIsSavedAndRestoredRelativeToTheMonitor_data()
    {
        QTest::addColumn<int>("storedLeft");
        QTest::addColumn<bool>("flushRight");
        QTest::newRow("inside the monitor") << 50 << false;
        QTest::newRow("past the right edge") << 100000 << true;
    }

    void placementIsSavedAndRestoredRelativeToTheMonitor()
    {
        QFETCH(int, storedLeft);
        QFETCH(bool, flushRight);
        // Stored positions are relative to this rectangle's top left corner. The right edge is
        // computed as left plus width because QRect::right() is one less.
        const QRect monitor = QGuiApplication::screens().at(0)->geometry();
        {
            IniFile ini(settingsPath());
            ini.writeInteger("MDIMainUI", "StsMonitorNum", 0);
            ini.writeInteger("MDIMainUI", "StsLeft", storedLeft);
            ini.writeInteger("MDIMainUI", "StsTop", 30);
        }
        QPoint moved;
        {
            auto main = startMain();
            SwitcherStatusPanel* panel = openReportWithPanel(*main);
            QVERIFY(panel);
            // The frame's thickness is not known before the first showing, so
            // the clamp works with the panel's own width.
            if (flushRight)
                QCOMPARE(panel->pos().x() + panel->width(), monitor.left() + monitor.width());
            else
                QCOMPARE(panel->pos(), monitor.topLeft() + QPoint(50, 30));
            // Holds for both data rows: pulling the panel back from the right edge leaves the
            // stored top alone.
            QCOMPARE(panel->pos().y(), monitor.top() + 30);

            // An offset of 20,25 from the monitor's corner, so the file should hold 20 and 25
            // whatever the monitor's own origin is.
            moved = monitor.topLeft() + QPoint(20, 25);
            panel->move(moved);
            main->close();
        }
        // Read after the first window is closed and destroyed. The default of -5 differs from the
        // expected 0, 20 and 25, so a missing key cannot pass.
        const IniFile ini(settingsPath());
        QCOMPARE(ini.readInteger("MDIMainUI", "StsMonitorNum", -5), 0);
        QCOMPARE(ini.readInteger("MDIMainUI", "StsLeft", -5), 20);
        QCOMPARE(ini.readInteger("MDIMainUI", "StsTop", -5), 25);

        // A second run starts from what the first one saved and must arrive at the same screen
        // position.
        auto main = startMain();
        SwitcherStatusPanel* panel = openReportWithPanel(*main);
        QVERIFY(panel);
        QCOMPARE(panel->pos(), moved);
    }
};

QTEST_MAIN(SwitcherStatusPanelTest)
#include "SwitcherStatusPanelTest.moc"
