#pragma once
// The switcher status panel: a small tool window, on top of the program and
// without a close box, that shows the input state of an audio switcher as
// recorded in the audit file. Four input rows ("Row A" to "Row D") of eight
// channels, one lamp per channel.
//
// There is one panel for the program. The main window makes it through its
// switcher panel factory (registerSwitcherPanel installs ours) and works
// out where it goes (MainWindow::PlaceSwitcherPanel); the panel moves there
// at its first showing and from then on keeps the main window's placement
// record up to date with every move and hide, which the main window writes
// to "MDIMainUI" ("StsMonitorNum", "StsLeft", "StsTop") when it closes.
//
// A report window feeds it from a clicked switcher message:
//
//   if (const auto state = switcherRowFromMessage(action, agency))
//       if (SwitcherStatusPanel* panel = findSwitcherPanel(main))
//           panel->showSwitcherRow(state->RowIndex, state->Bits);

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

class QGroupBox;
class QLabel;

namespace tvx::app {

class MainWindow;
struct SwitcherPanelPlacement;

inline constexpr const char* kSwitcherStatusCaption = "Switcher Status";
inline constexpr const char* kSwitcherStatusGroupCaption = " Switcher Input Channel Status ";
inline constexpr int kSwitcherRowCount = 4;
inline constexpr int kSwitcherChannelCount = 8;
// Where the panel sits before any stored position applies (relative to its monitor).
inline constexpr QPoint kSwitcherStatusDesignedPos{480, 96};

// Eight characters "0"/"1", channel 1 first: the byte's bits from the most
// significant one down.
QString switcherBitText(unsigned char byte);

// One switcher row as a clicked switcher message gives it.
struct SwitcherRowState {
    int RowIndex = 0;   // 0 to 3 are rows A to D; other digits are passed on as they are
    QString Bits;       // see switcherBitText
};

// The input state carried by a switcher message: the row's action is
// "PcToSw" or "SwToPc" (any case), the message has at least six characters,
// its second character is "4", "F" or "f", character 3 is the decimal row
// index and characters 5 and 6 a hexadecimal byte. Anything else (including
// a row character that is not a decimal digit or a byte that is not
// hexadecimal) carries no input state: nullopt.
std::optional<SwitcherRowState> switcherRowFromMessage(const QString& action, const QString& message);

// One lamp: a small square, lime green when lit, the button-face colour
// when dark. Never blinks.
class SwitcherLamp final : public QWidget {
    Q_OBJECT
public:
    explicit SwitcherLamp(QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

class SwitcherStatusPanel final : public QWidget {
    Q_OBJECT
public:
    // placement: the main window's record of where the panel goes; it must
    // outlive the panel (the main window owns both).
    SwitcherStatusPanel(SwitcherPanelPlacement& placement, QWidget* parent = nullptr);

    // All lamps dark, the plain group caption, all row labels navy.
    void resetSwitcherPanel();
    // Caption " Switcher Input Channel Status [n] " with n = rowIndex + 1;
    // for rowIndex 0 to 3 the row's lamps follow bits (lamp k lit when
    // character k is "1") and its label turns red, the other labels navy.
    // Other rows keep their lamps.
    void showSwitcherRow(int rowIndex, const QString& bits);

    // For the report windows and tests.
    bool lampOn(int rowIndex, int channel) const;   // channel 1 to 8
    QColor rowLabelColor(int rowIndex) const;
    QString groupCaption() const;

    static const QColor& lampOnColor();
    static const QColor& labelColor();          // navy
    static const QColor& shownLabelColor();     // red

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void setLabelColor(int rowIndex, const QColor& color);
    void trackPosition();

    SwitcherPanelPlacement& m_placement;
    QGroupBox* m_group = nullptr;
    std::array<QLabel*, kSwitcherRowCount> m_rowLabels{};
    std::array<std::array<SwitcherLamp*, kSwitcherChannelCount>, kSwitcherRowCount> m_lamps{};
};

// Installs the factory that makes the program's panel (parent: the main window).
void registerSwitcherPanel(MainWindow& main);
// The program's panel, or null while none has been made.
SwitcherStatusPanel* findSwitcherPanel(const MainWindow& main);

} // namespace tvx::app
