#pragma once
// The main window's placement across runs, per monitor, kept in section
// "MDIMainUI" of the settings file: "MonitorNum" (index into
// QGuiApplication::screens()), "Left"/"Top" (frame position relative to that
// monitor's top-left corner), "Width"/"Height" (client size) and "FormState"
// ("wsNormal", "wsMinimized", "wsMaximized"). An older layout ("NormalPos",
// "ShowCmd", "Flags", "PixelsPerInch", "Color") is converted once and deleted.
//
// The rules are pure functions over monitor rectangles (restorePlacement,
// savePlacement), so several monitors can be simulated; the p-wrappers read
// and write the settings file and apply the result to a real window.
// Positions are of the window frame, sizes of the client area, as Qt's
// QWidget::move and QWidget::resize take them.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tvx::app {

enum class WindowState { wsNormal, wsMinimized, wsMaximized };

// Where the index-th new report window opens in an MDI area of the given
// size: nine tenths of each side (at least 640 x 400, never more than the
// area), cascaded 24 pixels down and right per window and wrapped back to the
// corner so that the window always lies wholly inside the area.
QRect newReportWindowGeometry(const QSize& area, int index);

QString windowStateName(WindowState state);
std::optional<WindowState> windowStateFromName(const QString& name);

struct Monitor {
    QRect rect;           // in virtual desktop coordinates
    bool primary = false;
};

// The primary monitor: the only one, else the first marked primary, else 0.
// -1 for an empty list.
int primaryMonitor(const std::vector<Monitor>& monitors);
// The monitor a window frame is on: the one it overlaps most, else the one
// nearest to its centre. -1 for an empty list.
int monitorOf(const std::vector<Monitor>& monitors, const QRect& frame);

// The "MDIMainUI" keys as found; absent keys are nullopt.
struct StoredPlacement {
    std::optional<QString> normalPos;  // old layout
    std::optional<int> showCmd;        // old layout
    std::optional<int> monitorNum;
    std::optional<int> left, top, width, height;
    std::optional<QString> formState;
};

// The window as it is before the restore.
struct CurrentWindow {
    QPoint pos;        // frame top-left
    QSize clientSize;
    QMargins frame;    // frame thickness around the client area
};

struct PlacementResult {
    QPoint pos;                          // frame top-left to move to
    QSize clientSize;                    // client size to set
    std::optional<WindowState> state;   // nullopt: leave the state as it is
    bool convertedOldLayout = false;     // delete the old layout's keys
    std::vector<std::string> logLines;   // tag "Tallyvox", level 0, in order
};

// The restore rules. The saved monitor is used when it still exists, else the
// primary one; a window that would reach past the monitor's right edge is put
// flush with it; a window whose top-left corner would lie left of, above or
// below the monitor is brought back onto it so its title bar can be reached;
// without a stored "Left" the window is centred on the primary monitor.
// An old "NormalPos" ("left,top,right,bottom") places the window and ends the
// restore; one that is not four integers with a positive size is dropped and
// the window placed as on a first start.
PlacementResult restorePlacement(const StoredPlacement& stored, const CurrentWindow& current,
                                   const std::vector<Monitor>& monitors);

// The keys the save writes.
struct SavedPlacement {
    int monitorNum = 0;
    std::optional<QPoint> offset;        // "Left", "Top"; not when maximized
    std::optional<QSize> clientSize;     // "Width", "Height"; not when maximized
    std::optional<QString> formState;    // not when minimized
};

SavedPlacement savePlacement(const std::vector<Monitor>& monitors, const QRect& frame, const QSize& clientSize,
                               WindowState state);

// The monitors Qt knows, in QGuiApplication::screens() order.
std::vector<Monitor> currentMonitors();

// Restores the window's placement from the settings file (the old layout's
// keys are deleted there) and logs the restore. Call when the window is
// first shown.
void restoreMainPlacement(QWidget& window, const std::string& iniFileName);
// Writes the placement keys. The caller checks the save display settings
// flag, and writes its own "ShowToolBar", "TabbedMDI" and "StsPanel".
void saveMainPlacement(const QWidget& window, const std::string& iniFileName);

} // namespace tvx::app
