// The switcher status panel: the input state read from switcher messages,
// the lamps, labels and caption, and the panel's placement across runs.

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/shell/MDIMain.h"
#include "app/shell/SwSts.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/CCCAudit.h"
#include "core/settings/IniFile.h"

using namespace tvx;
using namespace tvx::app;

namespace {

// The smallest report window the main window accepts.
class TPlainReport final : public QWidget, public TMDIReportWindow {
public:
    TReportKind ReportKind() const override { return TReportKind::SingleDay; }
    void SetCaptionPrefix(const QString& prefix) override { setWindowTitle(prefix); }
    void StartReport() override {}
    void OpenOrGenerate() override {}
    bool PrintReport() override { return true; }
    bool HasRowsToShow() const override { return false; }
};

// Gives one character per lamp, starting with channel 1. Channels count from 1 while rows count
// from 0. For 0xA5 the result is "10100101", so channel 1 shows the highest bit.
QString LitLamps(const TfrmSwSts& panel, int row)
{
    QString bits;
    for (int channel = 1; channel <= kSwitcherChannelCount; ++channel)
        bits += panel.LampOn(row, channel) ? '1' : '0';
    return bits;
}

} // namespace

// Some tests build the panel alone with a local placement; others start the whole main window to
// check that the position survives in the settings file between two runs.
class SwStsTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;

    std::unique_ptr<TfrmMDIMain> startMain()
    {
        auto main = std::make_unique<TfrmMDIMain>(std::make_unique<TvxCCCAudit>(), QStringList{"tallyvox"});
        // The panel is registered before the window is shown and start-up runs. If start-up times
        // out there is only a warning, and the window is still returned, so the test's own checks
        // decide the result.
        pRegisterSwitcherPanel(*main);
        main->show();
        if (!QTest::qWaitFor([&] { return main->StartupComplete(); }))
            qWarning("start-up did not finish");
        return main;
    }

    // Opens a report window that places and shows the panel, as report windows do.
    static TfrmSwSts* openReportWithPanel(TfrmMDIMain& main)
    {
        auto* report = new TPlainReport;
        report->setObjectName("frmAuditRV1");
        main.AddReportWindow(report);
        // Placement comes after the report window is added and before the panel is shown. The
        // panel may be null, so callers check the result.
        main.PlaceSwitcherPanel(0);
        TfrmSwSts* panel = fSwitcherPanel(main);
        if (panel)
            panel->show();
        return panel;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // A new folder for each test or data row means that no saved panel position is left over
        // from an earlier one.
        SetProgramFolder(m_home->path().toStdString());
        TMessageService::clearAnswers();
    }

    void cleanup()
    {
        TMessageService::clearAnswers();
        SetProgramFolder({});
    }

    void inputStateFromMessage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");        // -1: no input state
        QTest::addColumn<QString>("bits");
        // The second character is the type, the third the row, and the fifth and sixth the byte in
        // hex. "S410A5" is type 4, row 1 and byte A5, which is 1010 0101 in binary. The fourth may
        // be "0" or "x" in these rows.
        QTest::newRow("0xA5 row 1") << "PcToSw" << "S410A5" << 1 << "10100101";
        QTest::newRow("type F, lower-case action") << "swtopc" << "SF30ff" << 3 << "11111111";
        QTest::newRow("type f, upper-case action") << "PCTOSW" << "Sf0x01" << 0 << "00000001";
        // Text after the sixth character is ignored, and row 4 is accepted here although
        // ShowSwitcherRow treats it differently from the rows with lamps.
        QTest::newRow("row 4 passes on") << "SwToPc" << "S44012XYZ" << 4 << "00010010";
        QTest::newRow("other type") << "PcToSw" << "S210A5" << -1 << "";
        // With five characters only one hex digit is left for the byte, so there is no state at
        // all instead of a half-read one.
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
        const std::optional<TSwitcherRowState> state = fSwitcherRowFromMessage(action, message);
        // A row of -1 in the table means that an empty optional is expected; the contents are
        // compared only when there is a state.
        QCOMPARE(state.has_value(), row >= 0);
        if (state) {
            QCOMPARE(state->RowIndex, row);
            QCOMPARE(state->Bits, bits);
        }
    }

    void rowsLampsLabelsAndCaption()
    {
        // Declared before the panel because the panel writes its position back into it, so it must
        // be destroyed after the panel.
        TSwitcherPanelPlacement placement;
        TfrmSwSts panel(placement);
        QCOMPARE(panel.windowTitle(), QString("Switcher Status"));
        QVERIFY(!(panel.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(panel.windowFlags() & Qt::WindowStaysOnTopHint);

        panel.ShowSwitcherRow(0, "11111111");
        panel.ShowSwitcherRow(1, fSwitcherBitText(0xA5));
        QCOMPARE(LitLamps(panel, 1), QString("10100101"));
        QCOMPARE(LitLamps(panel, 0), QString("11111111"));   // other rows keep their lamps
        QCOMPARE(LitLamps(panel, 2), QString("00000000"));
        // Only the label of the row shown last has the highlight colour; row 0 was shown first and
        // goes back to the normal one.
        QCOMPARE(panel.RowLabelColor(1), TfrmSwSts::ShownLabelColor());
        for (int row : {0, 2, 3})
            QCOMPARE(panel.RowLabelColor(row), TfrmSwSts::LabelColor());
        // The caption counts rows from 1, so row index 1 appears as [2].
        QCOMPARE(panel.GroupCaption(), QString(" Switcher Input Channel Status [2] "));

        // Row 4 changes the caption to [5] but no lamps, and the highlight stays on row 1.
        panel.ShowSwitcherRow(4, "11111111");
        QCOMPARE(panel.GroupCaption(), QString(" Switcher Input Channel Status [5] "));
        QCOMPARE(LitLamps(panel, 1), QString("10100101"));
        QCOMPARE(LitLamps(panel, 3), QString("00000000"));
        QCOMPARE(panel.RowLabelColor(1), TfrmSwSts::ShownLabelColor());

        panel.ResetSwitcherPanel();
        QCOMPARE(panel.GroupCaption(), QString(" Switcher Input Channel Status "));
        for (int row = 0; row < kSwitcherRowCount; ++row) {
            QCOMPARE(LitLamps(panel, row), QString("00000000"));
            QCOMPARE(panel.RowLabelColor(row), TfrmSwSts::LabelColor());
        }
    }

    void firstShowingMovesOnceThenTracksMovesAndHiding()
    {
        TSwitcherPanelPlacement placement;
        placement.Pos = QPoint(37, 41);
        TfrmSwSts panel(placement);
        panel.show();
        QCOMPARE(panel.pos(), QPoint(37, 41));
        // The first showing clears this flag in the caller's placement, which is why later
        // showings do not move the panel again.
        QVERIFY(!placement.FirstShow);

        panel.move(60, 70);
        QCOMPARE(placement.Pos, QPoint(60, 70));
        QCOMPARE(placement.MonitorNum, 0);
        panel.hide();
        // Changes the stored position while the panel is hidden. The next show must ignore it, and
        // the hide after that writes the real position, 60,70, over it.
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
        // Stored positions are offsets from this monitor's top left corner. The right edge is
        // taken as left() + width(), because QRect::right() gives one less.
        const QRect monitor = QGuiApplication::screens().at(0)->geometry();
        {
            // The inner block ends the ini object before the main window starts and reads the same
            // settings.
            TvxIniFile ini(SettingsPath());
            ini.WriteInteger("MDIMainUI", "StsMonitorNum", 0);
            ini.WriteInteger("MDIMainUI", "StsLeft", storedLeft);
            ini.WriteInteger("MDIMainUI", "StsTop", 30);
        }
        QPoint moved;
        {
            auto main = startMain();
            TfrmSwSts* panel = openReportWithPanel(*main);
            QVERIFY(panel);
            // The frame's thickness is not known before the first showing, so
            // the clamp works with the panel's own width.
            if (flushRight)
                QCOMPARE(panel->pos().x() + panel->width(), monitor.left() + monitor.width());
            else
                QCOMPARE(panel->pos(), monitor.topLeft() + QPoint(50, 30));
            // Only the horizontal position is clamped: for a stored left of 100000 the top must
            // still be 30.
            QCOMPARE(panel->pos().y(), monitor.top() + 30);

            moved = monitor.topLeft() + QPoint(20, 25);
            panel->move(moved);
            // Closing is part of the check, as the position must be in the settings by the time
            // the block ends and the file is read again.
            main->close();
        }
        const TvxIniFile ini(SettingsPath());
        // The default of -5 differs from every expected value, so a key that was never written
        // fails the check.
        QCOMPARE(ini.ReadInteger("MDIMainUI", "StsMonitorNum", -5), 0);
        QCOMPARE(ini.ReadInteger("MDIMainUI", "StsLeft", -5), 20);
        QCOMPARE(ini.ReadInteger("MDIMainUI", "StsTop", -5), 25);

        // A second run on the same settings: the stored 20 and 25 plus the monitor's corner must
        // give the position the first run left.
        auto main = startMain();
        TfrmSwSts* panel = openReportWithPanel(*main);
        QVERIFY(panel);
        QCOMPARE(panel->pos(), moved);
    }
};

QTEST_MAIN(SwStsTest)
#include "SwStsTest.moc"
