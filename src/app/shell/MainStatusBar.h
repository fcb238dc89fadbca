#pragma once
// The main window's status bar `dxStatusBarMain`: six panels, left to right
//   0 message text (stretches; also hosts the load-progress bar)
//   1 status image, one of eight; a sunken empty box for index -1
//   2 record count text      (130 wide, at least 100)
//   3 displayed count text   (130 wide, at least 100)
//   4 keyboard state: "CAPS" and "NUM" indicators
//   5 spacer, 5 wide
// The tooltip over the bar is the hint of the panel under the pointer.
//
// Panel 0 is an ordinary (non-permanent) status bar widget, so a temporary
// QStatusBar::showMessage (menu and action status tips) covers panel 0 only.
//
// Keyboard state: Qt 6 has no call that reports the lock keys (neither
// QGuiApplication::queryKeyboardModifiers nor the X11/Wayland platform
// plugins expose Caps Lock or Num Lock). The bar therefore watches the key
// presses the application receives and infers the locks from them: a letter
// typed in the "wrong" case for the Shift key means Caps Lock is on, a keypad
// digit or navigation key tells Num Lock, and a press of the lock key itself
// toggles a known state. Until a lock has been seen its indicator is shown
// greyed, like an unlit lock.

#include <QStatusBar>
#include <QString>
#include <optional>

class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QTimer;

namespace tvx { class AuditEngine; }

namespace tvx::app {

class ElidingLabel;

// Status kinds passed by the report windows to SetStatusInfo.
enum StatusPanelKind : int { skNoReport = 0, skSingleDayReport = 1, skMultiDayReport = 5 };

// The amber lamp: the report's audit data is damaged or incomplete (a damaged
// file, or days of a range without a usable file).
inline constexpr int kDamagedFileImage = 2;

// The hints of the image, records and displayed panels.
struct StatusHints {
    QString image;
    QString records;
    QString displayed;
    bool operator==(const StatusHints&) const = default;
};

// The hints that SetStatusInfo gives panels 1 to 3 for a kind and image;
// nullopt for a kind that leaves the hints as they are.
std::optional<StatusHints> statusHintsFor(int kind, int imageIndex);

// What is known of the lock keys; nullopt while not yet seen.
struct LockKeys {
    std::optional<bool> caps;
    std::optional<bool> num;
    bool operator==(const LockKeys&) const = default;
};

// The lock state after a key press (other events leave it as it is).
LockKeys updateLockKeys(LockKeys keys, const QKeyEvent& event);

class MainStatusBar final : public QStatusBar {
    Q_OBJECT
public:
    enum Panel : int { pnlMessage = 0, pnlImage, pnlRecords, pnlDisplayed, pnlKeyboard, pnlSpacer, PanelCount };
    static constexpr int kImageCount = 8;
    // How long the full bar stays up after a load ends.
    static constexpr int kLoadEndHoldMs = 200;

    explicit MainStatusBar(QWidget* parent = nullptr);
    ~MainStatusBar() override;

    // The report windows' status service: panel 0 = message, panel 1 = image
    // (-1, or any index outside the image list, gives the sunken empty box),
    // panel 2 = records, panel 3 = displayed; the hints of panels 1 to 3 follow
    // statusHintsFor(kind, imageIndex).
    void setStatusInfo(int kind, int imageIndex, const QString& messageText, const QString& recordsText,
                       const QString& displayedText);

    // Points the load events of a report window's audit component at the
    // progress slots below. Unbinding is the caller's business (clear the
    // events before the bar goes away); calls after the bar is gone are ignored.
    void bindLoadEvents(tvx::AuditEngine& audit);

    // Read-back for the main window and tests.
    QString panelText(int panel) const;   // panels 0, 2, 3; the indicators' texts for 4
    QString panelHint(int panel) const;   // the hint held for the panel now
    int imageIndex() const { return m_imageIndex; }
    int panelAt(const QPoint& pos) const; // -1 when no panel is there
    QRect panelRect(int panel) const;
    QProgressBar* loadProgressBar() const { return m_progress; } // null when no load shows
    LockKeys lockKeys() const { return m_lockKeys; }

public slots:
    // Load progress: the bar fills panel 0 at begin, follows progress, and
    // at end shows the final percent for kLoadEndHoldMs (a timer, the event
    // loop keeps running) before it is removed and panel 0 reads
    // "Load Audit OK" or "Load FAILED". A SetStatusInfo call during that hold
    // came after the load, so its message stays instead. A begin during the
    // hold takes the bar over for the next load.
    void loadBegin(int percent, const QString& fileName);
    void loadProgress(int percent);
    void loadEnd(int percent, bool success);

signals:
    // Emitted when the bar is taken out of panel 0 after a load.
    void loadFinished(bool success);

protected:
    bool event(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void finishLoad();
    void showLockKeys();
    QWidget* panelWidget(int panel) const;

    QWidget* m_messagePanel = nullptr;
    ElidingLabel* m_message = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_records = nullptr;
    QLabel* m_displayed = nullptr;
    QFrame* m_keyboard = nullptr;
    QLabel* m_caps = nullptr;
    QLabel* m_num = nullptr;
    QWidget* m_spacer = nullptr;
    QProgressBar* m_progress = nullptr; // owned by the message panel while a load shows
    QTimer* m_holdTimer = nullptr;
    bool m_lastLoadOk = false;
    bool m_messageSetDuringHold = false;
    int m_imageIndex = -1;
    QString m_hints[PanelCount];
    int m_hoverPanel = -1;
    LockKeys m_lockKeys;
    const QEvent* m_lastKeyEvent = nullptr;
    quint64 m_lastKeyTimestamp = 0;
};

} // namespace tvx::app
