/*
 * Puts a status bar into a real, shown window and checks what it displays: panel texts and hints,
 * the image lamp, panel widths, load progress, and the CAPS and NUM indicators. Table tests read
 * their rows from the function of the same name ending in _data. A load runs through loadBegin,
 * loadProgress and loadEnd, and its result is checked only after loadFinished, which comes later
 * from the event loop. Lock key rules are first checked as plain state changes, then through key
 * events sent to nested widgets.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "app/shell/MainStatusBar.h"
#include "core/engine/AuditEngine.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

class StatusBarTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the folder outlasts every window made by init();
    // QTemporaryDir removes it on destruction.
    QTemporaryDir m_home;
    std::unique_ptr<QMainWindow> m_window;
    // Not owned here: the window deletes the bar as its child, so this pointer is valid only
    // between init() and the reset of m_window.
    MainStatusBar* m_bar = nullptr;

private slots:
    // Qt Test runs this once before the first test, so the program folder already points to the
    // temporary place when any bar or AuditEngine is created.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        tvx::setProgramFolder(m_home.path().toStdString());
    }

    // Qt Test calls this before each test function and again for each data row, so no hint, text
    // or lock key state carries over. The wait for exposure matters because later checks read
    // geometry and visibility, which need a laid-out window.
    void init()
    {
        m_window = std::make_unique<QMainWindow>();
        m_bar = new MainStatusBar(m_window.get());
        m_window->setStatusBar(m_bar);
        // The width matters: the fixed panels must fit and still leave more than 300 pixels for
        // panel 0, as panelLayoutAndHintUnderPointer expects.
        m_window->resize(900, 300);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Deletes the bar along with the window. A test may have reset the window already; a second
    // reset of an empty pointer does nothing.
    void cleanup() { m_window.reset(); }

    void hintsByKindAndImage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("imageHint");
        // Holds the hints of the records and displayed panels joined by "|", so one column covers
        // both panels. A lone "|" means that both are empty.
        QTest::addColumn<QString>("countHints");

        const QString counts = "Count of records in the audit file.|Count of displayed audit records.";
        // Kind 0 clears all three hints, whatever the image: image 1 has a hint under kind 1 but
        // none here.
        QTest::newRow("none, -1") << 0 << -1 << "" << "|";
        QTest::newRow("none, 1") << 0 << 1 << "" << "|";
        QTest::newRow("single, 0") << 1 << 0 << "No audit file loaded." << counts;
        QTest::newRow("single, 1") << 1 << 1 << "Audit file loaded - template settings unchanged." << counts;
        // The amber lamp: a damaged file, or days of a range missing or damaged.
        QTest::newRow("single, 2") << 1 << 2 << "Audit file loaded - damaged: the message says what is wrong." << counts;
        QTest::newRow("single, 3") << 1 << 3 << "Audit file loaded - template settings CHANGED." << counts;
        // Images 4 and -1 have no hint under kind 1, yet the count hints stay, because those
        // depend on the kind and not on the image.
        QTest::newRow("single, 4") << 1 << 4 << "" << counts;
        QTest::newRow("single, -1") << 1 << -1 << "" << counts;
        // Kind 5 uses the same image numbers with its own wording, so the image hint must be
        // chosen from kind and image together.
        QTest::newRow("multi, 0") << 5 << 0 << "No audit files are loaded." << counts;
        QTest::newRow("multi, 1") << 5 << 1 << "Multiple audit files loaded." << counts;
        QTest::newRow("multi, 2") << 5 << 2 << "Multiple audit files loaded - some days missing or damaged." << counts;
    }

    void hintsByKindAndImage()
    {
        QFETCH(int, kind);
        QFETCH(int, image);
        QFETCH(QString, imageHint);
        QFETCH(QString, countHints);
        // Start from hints of another kind so every panel has to change.
        m_bar->setStatusInfo(kind == 5 ? 1 : 5, 1, "", "", "");
        // A row of kind 5 starts from kind 1 and the others start from kind 5, so a hint left over
        // from the first call would show up as a mismatch.
        m_bar->setStatusInfo(kind, image, "msg", "Records: 7", "Displayed: 3");
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlImage), imageHint);
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlRecords) + "|" + m_bar->panelHint(MainStatusBar::pnlDisplayed),
                 countHints);
    }

    void otherKindsKeepTheHints()
    {
        m_bar->setStatusInfo(1, 1, "", "", "");
        // Kind 3 changes the texts but leaves the hints of the last call that set them. After kind
        // 1 with image 1, the hint still speaks of a loaded file although image 0 is now given.
        // Kind 0 differs, as it clears them.
        m_bar->setStatusInfo(3, 0, "third", "Records: 1", "Displayed: 1");
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlImage), QString("Audit file loaded - template settings unchanged."));
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlRecords), QString("Count of records in the audit file."));
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), QString("third"));
    }

    void setStatusInfoFillsThePanels_data()
    {
        QTest::addColumn<int>("image");
        QTest::addColumn<bool>("emptyBox");
        // The rows sit on both sides of the image list's limits: 0 and 7 have a picture, while -1
        // and 8 fall just outside and leave the box empty.
        QTest::newRow("image 0") << 0 << false;
        QTest::newRow("image 7") << 7 << false;
        QTest::newRow("no image") << -1 << true;
        QTest::newRow("outside the list") << 8 << true;
    }

    void setStatusInfoFillsThePanels()
    {
        QFETCH(int, image);
        QFETCH(bool, emptyBox);
        m_bar->setStatusInfo(1, image, "Loaded 031524S7.ADT", "Records: 1234", "Displayed: 56");
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), QString("Loaded 031524S7.ADT"));
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlRecords), QString("Records: 1234"));
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlDisplayed), QString("Displayed: 56"));
        // The index is reported back as given, even for 8, which has no picture. Only the pixmap
        // shows that the index was out of range.
        QCOMPARE(m_bar->imageIndex(), image);
        // The panel is reached by its object name, so renaming it in the bar makes findChild
        // return null and the next check stops the test.
        auto* imagePanel = m_bar->findChild<QLabel*>("dxStatusBarMainPanel1");
        QVERIFY(imagePanel);
        QCOMPARE(imagePanel->pixmap().isNull(), emptyBox);
        // An empty box must show a sunken frame and a box with a picture must not, so the whole
        // condition is compared with emptyBox and covers both cases.
        QCOMPARE(imagePanel->frameShadow() == QFrame::Sunken && imagePanel->frameShape() != QFrame::NoFrame, emptyBox);
    }

    void startsClearedWithFixedHints()
    {
        // A separate bar with no window and no setStatusInfo call, so the values checked are those
        // the constructor leaves behind.
        MainStatusBar bar;
        QCOMPARE(bar.objectName(), QString("dxStatusBarMain"));
        QCOMPARE(bar.toolTip(), QString("System status information"));
        QCOMPARE(bar.imageIndex(), -1);
        QCOMPARE(bar.panelHint(MainStatusBar::pnlMessage), QString("Status Information"));
        QCOMPARE(bar.panelHint(MainStatusBar::pnlImage), QString());
        QCOMPARE(bar.panelHint(MainStatusBar::pnlKeyboard), QString("CAPS and NumLock state"));
        QCOMPARE(bar.panelHint(MainStatusBar::pnlSpacer), QString());
        // The keyboard panel's text names both keys even before any key state is known; on and off
        // are shown by enabling the labels, not by changing the text.
        QCOMPARE(bar.panelText(MainStatusBar::pnlKeyboard), QString("CAPS NUM"));
    }

    void panelLayoutAndHintUnderPointer()
    {
        // Image 3 gives a hint of its own, which the tooltip check below can tell apart from the
        // hints of the other images.
        m_bar->setStatusInfo(1, 3, "", "Records: 1", "Displayed: 1");
        QCOMPARE(m_bar->panelRect(MainStatusBar::pnlImage).width(), 15);
        QCOMPARE(m_bar->panelRect(MainStatusBar::pnlRecords).width(), 130);
        QCOMPARE(m_bar->panelRect(MainStatusBar::pnlDisplayed).width(), 130);
        QCOMPARE(m_bar->panelRect(MainStatusBar::pnlSpacer).width(), 5);
        // A round trip for each panel: the centre of the rectangle from panelRect must lead
        // panelAt back to the same index. This fails if the two disagree on order or offsets.
        for (int p = 0; p < MainStatusBar::PanelCount; ++p)
            QCOMPARE(m_bar->panelAt(m_bar->panelRect(p).center()), p);
        QVERIFY(m_bar->panelRect(0).width() > 300); // panel 0 takes the rest

        // Sends the tooltip event straight to the bar, so the result does not depend on where the
        // real pointer is. sendEvent returns after the event is handled, so the tip's text can be
        // read at once.
        auto tipAt = [&](int panel) {
            const QPoint pos = m_bar->panelRect(panel).center();
            QHelpEvent help(QEvent::ToolTip, pos, m_bar->mapToGlobal(pos));
            QCoreApplication::sendEvent(m_bar, &help);
            return QToolTip::text();
        };
        QCOMPARE(tipAt(MainStatusBar::pnlRecords), QString("Count of records in the audit file."));
        QCOMPARE(tipAt(MainStatusBar::pnlImage), QString("Audit file loaded - template settings CHANGED."));
        QCOMPARE(tipAt(MainStatusBar::pnlKeyboard), QString("CAPS and NumLock state"));
        tipAt(MainStatusBar::pnlSpacer); // no hint there: the tip goes away
        // Qt may take a tip down after a short delay, so the check polls instead of testing once.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void longMessageIsCutNeverTheCountsOrTheWindow()
    {
        const int windowWidth = m_window->width();
        // 44 characters repeated 20 times give 880, far more than the message panel can show at
        // this window width.
        const QString longMessage = QStringLiteral("The audit file /srv/audit/KTVX/121826S7.ADT ").repeated(20);
        m_bar->setStatusInfo(1, 2, longMessage, "Records: 65,123", "Displayed: 64,998");
        // Lets pending layout and resize events run first; a window pushed wider by its contents
        // would show the new width only after them.
        QCoreApplication::processEvents();
        // If the message label asked for room for its full text, the minimum width would grow past
        // the window and the user could no longer shrink it.
        QVERIFY(m_window->minimumSizeHint().width() < windowWidth);
        QCOMPARE(m_window->width(), windowWidth);
        QCOMPARE(m_bar->panelRect(MainStatusBar::pnlRecords).width(), 130);
        QCOMPARE(m_bar->panelRect(MainStatusBar::pnlDisplayed).width(), 130);
        // panelText returns the full message, not the shortened form on screen, so callers can
        // rely on it whatever the window width.
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), longMessage);
        // The hint over the cut message is the whole message.
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlMessage), longMessage);
        m_bar->setStatusInfo(1, 2, "Short.", "Records: 1", "Displayed: 1");
        QCoreApplication::processEvents();
        // Once the message fits again, the hint must return to the fixed one instead of repeating
        // the text or keeping the old long message.
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlMessage), QString("Status Information"));
    }

    void passingTipsDoNotCoverADamageWarning()
    {
        const QString damaged = QStringLiteral("The audit file 121826S7.ADT is damaged near record 666.");
        m_bar->setStatusInfo(1, 1, "Audit file loaded.", "Records: 9", "Displayed: 9");
        m_bar->showMessage(QStringLiteral("Follow Live: show rows as the automation writes them"));
        // QStatusBar hides its normal widgets while a temporary message is up; an invalid
        // rectangle is how panelRect reports a hidden panel.
        QVERIFY(!m_bar->panelRect(MainStatusBar::pnlMessage).isValid()); // an ordinary status gives way
        // Ends the first temporary message, so that the second half starts with the panels back in
        // place.
        m_bar->clearMessage();
        // The counts stay the same as in the first half; the damage image and its message are what
        // must keep the panel visible this time.
        m_bar->setStatusInfo(1, kDamagedFileImage, damaged, "Records: 9", "Displayed: 9");
        m_bar->showMessage(QStringLiteral("Follow Live: show rows as the automation writes them"));
        QVERIFY(m_bar->panelRect(MainStatusBar::pnlMessage).isValid());
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), damaged);
        m_bar->clearMessage();
    }

    void loadProgress_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("finalText");
        QTest::newRow("ok") << true << "Load Audit OK";
        QTest::newRow("failed") << false << "Load FAILED";
    }

    void loadProgress()
    {
        QFETCH(bool, success);
        QFETCH(QString, finalText);
        // The spy must exist before loadEnd, because it records only signals emitted after it was
        // made.
        QSignalSpy finished(m_bar, &MainStatusBar::loadFinished);
        m_bar->setStatusInfo(1, 0, "before", "", "");

        m_bar->loadBegin(5, "031524S7.ADT");
        QProgressBar* bar = m_bar->loadProgressBar();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 5);
        // rect() starts at 0,0, so equality means that the progress bar covers the whole message
        // panel, measured in that panel's own coordinates.
        QCOMPARE(bar->geometry(), m_bar->findChild<QWidget*>("dxStatusBarMainPanel0")->rect());
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlMessage), QString("Loading Audit"));

        m_bar->loadProgress(60);
        QCOMPARE(bar->value(), 60);

        // 97 rather than 100 shows that the bar takes the percentage it is given and does not jump
        // to full at the end.
        m_bar->loadEnd(97, success);
        // The bar stays up at the last percent before the text comes back.
        QVERIFY(m_bar->loadProgressBar());
        QCOMPARE(bar->value(), 97);
        // Still no signal here: loadEnd only starts the hold, and the end is reported later, once
        // the event loop runs.
        QCOMPARE(finished.count(), 0);

        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), success);
        // After the signal the bar gives up its progress widget, so the local pointer bar must not
        // be used from here on.
        QVERIFY(!m_bar->loadProgressBar());
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), finalText);
        QCOMPARE(m_bar->panelHint(MainStatusBar::pnlMessage), QString("Status Information"));
    }

    void statusGivenDuringTheHoldStands()
    {
        QSignalSpy finished(m_bar, &MainStatusBar::loadFinished);
        m_bar->loadBegin(0, "f");
        m_bar->loadEnd(100, true);
        // A text set between loadEnd and loadFinished wins: the end of the hold must not replace
        // it with "Load Audit OK".
        m_bar->setStatusInfo(1, 1, "after load", "Records: 9", "Displayed: 9");
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), QString("after load"));
    }

    void nextLoadDuringTheHoldKeepsTheBar()
    {
        QSignalSpy finished(m_bar, &MainStatusBar::loadFinished);
        m_bar->loadBegin(0, "day1");
        m_bar->loadEnd(100, true);
        // The second load begins while the first is still in its hold. It must cancel that pending
        // end, or the bar would vanish in the middle of the second load.
        m_bar->loadBegin(0, "day2");
        QVERIFY(m_bar->loadProgressBar());
        // The value starts again from the new percentage, 0, and does not stay at the 100 left by
        // the first load.
        QCOMPARE(m_bar->loadProgressBar()->value(), 0);
        m_bar->loadEnd(100, false);
        // Two loads ended but one signal is expected, and the text comes from the second, failed
        // load.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), QString("Load FAILED"));
    }

    void boundAuditEventsDriveTheBar()
    {
        QSignalSpy finished(m_bar, &MainStatusBar::loadFinished);
        tvx::AuditEngine audit;
        m_bar->bindLoadEvents(audit);
        // The events are called directly, with the engine as its own sender, so no audit file is
        // needed to test the binding.
        audit.OnLoadBegin(&audit, 10, "031524S7.ADT");
        QVERIFY(m_bar->loadProgressBar());
        audit.OnLoadProgress(&audit, 50);
        QCOMPARE(m_bar->loadProgressBar()->value(), 50);
        audit.OnLoadEnd(&audit, 100, true);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_bar->panelText(MainStatusBar::pnlMessage), QString("Load Audit OK"));

        // The engine outlives the bar here. The bound handlers must notice that the bar is gone;
        // the check is that both calls return without touching it.
        m_window.reset(); // the bar is gone; late events are ignored
        audit.OnLoadBegin(&audit, 0, "x");
        audit.OnLoadEnd(&audit, 100, false);
    }

    void lockKeysFromKeyPresses_data()
    {
        QTest::addColumn<int>("capsBefore"); // -1 unknown, 0 off, 1 on
        QTest::addColumn<int>("numBefore");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("capsAfter");
        QTest::addColumn<int>("numAfter");

        // Stored as int because the table columns are int; the test turns them back into
        // Qt::KeyboardModifiers.
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
        // Caps Lock is worked out from the letter's case and Shift: it is on when exactly one of
        // "upper case" and "Shift held" is true. "A" without Shift gives on, while "A" with Shift
        // gives off.
        QTest::newRow("upper without shift") << -1 << -1 << int(Qt::Key_A) << none << "A" << false << 1 << -1;
        QTest::newRow("lower without shift") << 1 << -1 << int(Qt::Key_A) << none << "a" << false << 0 << -1;
        QTest::newRow("upper with shift") << 1 << -1 << int(Qt::Key_A) << shift << "A" << false << 0 << -1;
        QTest::newRow("lower with shift") << 0 << -1 << int(Qt::Key_A) << shift << "a" << false << 1 << -1;
        QTest::newRow("accented upper") << -1 << -1 << int(Qt::Key_Eacute) << none << "\u00C9" << false << 1 << -1;
        // With Ctrl held the letter's case is no evidence of Caps Lock, so the unknown state stays
        // unknown.
        QTest::newRow("ctrl letter says nothing") << -1 << -1 << int(Qt::Key_A) << int(Qt::ControlModifier) << "A" << false << -1 << -1;
        QTest::newRow("digit says nothing") << 0 << -1 << int(Qt::Key_1) << none << "1" << false << 0 << -1;
        // The Caps Lock key flips a known state, 1 to 0 or 0 to 1. An unknown state stays unknown,
        // and auto-repeat of a held key must not flip it again.
        QTest::newRow("caps lock toggles off") << 1 << -1 << int(Qt::Key_CapsLock) << none << "" << false << 0 << -1;
        QTest::newRow("caps lock toggles on") << 0 << -1 << int(Qt::Key_CapsLock) << none << "" << false << 1 << -1;
        QTest::newRow("caps lock repeat") << 0 << -1 << int(Qt::Key_CapsLock) << none << "" << true << 0 << -1;
        QTest::newRow("caps lock unknown stays") << -1 << -1 << int(Qt::Key_CapsLock) << none << "" << false << -1 << -1;
        // On the keypad a digit means Num Lock is on, while Home or Clear from the same keys means
        // it is off. Caps is left alone.
        QTest::newRow("keypad digit") << -1 << -1 << int(Qt::Key_7) << keypad << "7" << false << -1 << 1;
        QTest::newRow("keypad home") << -1 << 1 << int(Qt::Key_Home) << keypad << "" << false << -1 << 0;
        QTest::newRow("keypad 5 without num") << -1 << 1 << int(Qt::Key_Clear) << keypad << "" << false << -1 << 0;
        QTest::newRow("shifted keypad says nothing") << -1 << 1 << int(Qt::Key_Home) << (keypad | shift) << "" << false << -1 << 1;
        QTest::newRow("num lock toggles") << -1 << 1 << int(Qt::Key_NumLock) << none << "" << false << -1 << 0;
        // The arrow comes without the keypad modifier, so it is from the separate arrow keys,
        // which work the same with Num Lock on or off.
        QTest::newRow("plain arrow says nothing") << -1 << 1 << int(Qt::Key_Left) << none << "" << false << -1 << 1;
    }

    void lockKeysFromKeyPresses()
    {
        QFETCH(int, capsBefore);
        QFETCH(int, numBefore);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, autoRepeat);
        QFETCH(int, capsAfter);
        QFETCH(int, numAfter);
        // Maps the table's numbers to the optional state: -1 becomes an empty optional, 0 becomes
        // false and 1 becomes true.
        auto lock = [](int v) { return v < 0 ? std::optional<bool>() : std::optional<bool>(v == 1); };
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text, autoRepeat);
        // Both states go in and the new pair comes back, so the rules can be checked without a
        // window or a real keyboard.
        const tvx::app::LockKeys after = updateLockKeys({lock(capsBefore), lock(numBefore)}, event);
        QCOMPARE(after.caps, lock(capsAfter));
        QCOMPARE(after.num, lock(numAfter));
    }

    void keyPressesAnywhereLightTheIndicators()
    {
        auto* child = new QWidget(m_window.get());
        m_window->setCentralWidget(child);
        // Unhandled keys travel up through every parent: four receivers here, so
        // a lock toggled once per receiver would end where it started.
        auto* inner = new QWidget(new QWidget(child));
        QLabel* caps = nullptr;
        // The label is found by its text, so this loop depends on the indicator reading exactly
        // "CAPS".
        for (QLabel* label : m_bar->findChildren<QLabel*>())
            if (label->text() == "CAPS")
                caps = label;
        QVERIFY(caps);
        // Before any key press the state is unknown, and the indicator is greyed just as it is for
        // off.
        QVERIFY(!caps->isEnabled());

        // This must come before the Caps Lock press: the key only flips a known state, so without
        // the "a" the state would stay unknown.
        QTest::keyClick(inner, Qt::Key_A, Qt::NoModifier); // "a": caps known off
        QCOMPARE(m_bar->lockKeys().caps, std::optional<bool>(false));
        QTest::keyPress(inner, Qt::Key_CapsLock);          // taken once, though seen by each parent
        QCOMPARE(m_bar->lockKeys().caps, std::optional<bool>(true));
        QVERIFY(caps->isEnabled());
    }
};

// Supplies main() with the application object that widgets need. The .moc include below it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"
