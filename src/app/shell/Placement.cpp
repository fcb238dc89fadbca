/*
 * Carries the main window's placement between the widget and the settings file, with the
 * arithmetic kept apart from both. On restore, restoreMainPlacement gathers keys and window
 * measurements, restorePlacement turns them into a PlacementResult without touching the widget,
 * and the wrapper then logs it, deletes converted keys and applies state, size and position in
 * that order. Saving runs the other way through savePlacement, whose unset optionals leave the
 * matching keys as they were. Both directions depend on currentMonitors returning the screens in
 * the same order, because a monitor is remembered by its index.
 */
#include "app/shell/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"

namespace tvx::app {

namespace {

const char* const kSection = "MDIMainUI";
const char* const kKeyNormalPos = "NormalPos";
const char* const kKeyShowCmd = "ShowCmd";
const char* const kKeyFlags = "Flags";
const char* const kKeyPixelsPerInch = "PixelsPerInch";
const char* const kKeyColor = "Color";
const char* const kKeyMonitorNum = "MonitorNum";
const char* const kKeyLeft = "Left";
const char* const kKeyTop = "Top";
const char* const kKeyWidth = "Width";
const char* const kKeyHeight = "Height";
const char* const kKeyFormState = "FormState";

const char* const kLogTag = "Tallyvox";
const char* const kLogConverting = "Converting old main UI settings.";
const char* const kLogTargetMonitor = "Target Monitor: ";
const char* const kLogInitialLeft = "Initial Left Value: ";
const char* const kLogFinalLeft = "Final Left Value: ";

// How much of the window's top must stay on the monitor to grab the title bar.
constexpr int kMinVisibleTop = 40;

QSize outerSize(const QSize& client, const QMargins& frame)
{
    return {client.width() + frame.left() + frame.right(), client.height() + frame.top() + frame.bottom()};
}

// "left,top,right,bottom" as four integers with a positive width and height.
std::optional<QRect> parseNormalPos(const QString& text)
{
    // Right and bottom are exclusive, so "10,20,810,620" becomes an 800 x 600 rectangle at (10,
    // 20). Blanks around the numbers are accepted.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (v[2] <= v[0] || v[3] <= v[1])
        return std::nullopt;
    // Built from a point and a size, because a QRect made from two corner points counts the second
    // corner as inside and would come out one pixel larger each way.
    return QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
}

// Uses result.clientSize, so the size must be settled before the call; with no monitors the
// position stays as it was. On a 1920 x 1080 monitor at (0, 0), an outer size of 816 x 639 goes to
// (552, 220).
void centreOnPrimary(PlacementResult& result, const CurrentWindow& current, const std::vector<Monitor>& monitors)
{
    const int primary = primaryMonitor(monitors);
    if (primary < 0)
        return;
    const QRect mon = monitors[primary].rect;
    const QSize outer = outerSize(result.clientSize, current.frame);
    // Integer division rounds towards zero, also for a window larger than the monitor.
    result.pos = {mon.left() + (mon.width() - outer.width()) / 2, mon.top() + (mon.height() - outer.height()) / 2};
}

std::optional<int> readInt(const IniFileBase& ini, const char* key)
{
    if (!ini.valueExists(kSection, key))
        return std::nullopt;
    // A non-numeric value yields whichever default is passed in. A stored INT_MIN would look the
    // same on the first read, so a second read with another default tells them apart.
    const int a = ini.readInteger(kSection, key, INT_MIN);
    if (a == INT_MIN && ini.readInteger(kSection, key, INT_MAX) == INT_MAX)
        return std::nullopt; // there, but not a number
    return a;
}

// A key that exists without text gives an empty string, not nullopt, so an empty "NormalPos" still
// takes the old-layout path.
std::optional<QString> readText(const IniFileBase& ini, const char* key)
{
    if (!ini.valueExists(kSection, key))
        return std::nullopt;
    return QString::fromStdString(ini.readString(kSection, key, std::string()));
}

} // namespace

// For an area of 1000 x 800 the window is 900 x 720. The smaller slack is 80, which allows 80 / 24
// + 1 = 4 positions at offsets 0, 24, 48 and 72; index 4 starts again at 0. A negative index
// counts as 0.
QRect newReportWindowGeometry(const QSize& area, int index)
{
    constexpr int kStep = 24;
    // The bound to the area comes last so that it wins over the minimum: an area of 600 x 300 is
    // first raised to 640 x 400 and then cut back to 600 x 300.
    const QSize size = (area * 9 / 10).expandedTo(QSize(640, 400)).boundedTo(area);
    const int slack = std::min(area.width() - size.width(), area.height() - size.height());
    // The added 1 keeps the divisor of the modulo below at 1 or more when there is no slack.
    const int positions = std::max(0, slack) / kStep + 1;
    const int offset = (std::max(0, index) % positions) * kStep;
    return QRect(QPoint(offset, offset), size);
}

QString windowStateName(WindowState state)
{
    switch (state) {
    case WindowState::wsMinimized: return QStringLiteral("wsMinimized");
    case WindowState::wsMaximized: return QStringLiteral("wsMaximized");
    case WindowState::wsNormal: break;
    }
    return QStringLiteral("wsNormal");
}

// Compares against windowStateName, so reading and writing share one set of names. Case is
// ignored, and an unknown name gives nullopt.
std::optional<WindowState> windowStateFromName(const QString& name)
{
    for (WindowState s : {WindowState::wsNormal, WindowState::wsMinimized, WindowState::wsMaximized})
        if (name.compare(windowStateName(s), Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

int primaryMonitor(const std::vector<Monitor>& monitors)
{
    if (monitors.empty())
        return -1;
    const auto it = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    return it == monitors.end() ? 0 : int(it - monitors.begin());
}

// With two 1920-wide monitors side by side, a 400-wide frame starting at x = 1820 has 100 columns
// on the first and 300 on the second, so the result is 1. On equal areas the lower index wins,
// because only a larger area replaces the best.
int monitorOf(const std::vector<Monitor>& monitors, const QRect& frame)
{
    int best = -1;
    long long bestArea = 0;
    for (int i = 0; i < int(monitors.size()); ++i) {
        const QRect overlap = monitors[i].rect.intersected(frame);
        const long long area = overlap.isEmpty() ? 0 : (long long)overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    // Reached only when the frame overlaps no monitor. Each axis counts 0 while the centre lies
    // within the monitor's span, and squared distances are enough for comparing.
    long long bestDistance = LLONG_MAX;
    const QPoint centre = frame.center();
    for (int i = 0; i < int(monitors.size()); ++i) {
        const QRect& r = monitors[i].rect;
        const long long dx = std::max({r.left() - centre.x(), 0, centre.x() - r.right()});
        const long long dy = std::max({r.top() - centre.y(), 0, centre.y() - r.bottom()});
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = i;
        }
    }
    return best;
}

PlacementResult restorePlacement(const StoredPlacement& stored, const CurrentWindow& current,
                                   const std::vector<Monitor>& monitors)
{
    // The current position and size are the fallback for whatever the stored keys do not decide;
    // state stays unset until a rule sets it.
    PlacementResult result;
    result.pos = current.pos;
    result.clientSize = current.clientSize;

    // The mere presence of "NormalPos" selects this branch, and the new keys are then ignored even
    // if they exist.
    if (stored.normalPos) {
        result.convertedOldLayout = true;
        result.logLines.push_back(kLogConverting);
        // A missing or non-numeric "ShowCmd" counts as 1. Values other than 1, 2 and 3 leave the
        // window state alone.
        switch (stored.showCmd.value_or(1)) {
        case 1: case 2: result.state = WindowState::wsNormal; break;
        case 3: result.state = WindowState::wsMaximized; break;
        default: break;
        }
        if (const auto rect = parseNormalPos(*stored.normalPos)) {
            result.pos = rect->topLeft();
            const QMargins& f = current.frame;
            // The old rectangle includes the frame, so the margins come off. With margins of 8
            // left, right and bottom and 31 on top, 800 x 600 leaves a client area of 784 x 561.
            result.clientSize = {std::max(0, rect->width() - f.left() - f.right()),
                                 std::max(0, rect->height() - f.top() - f.bottom())};
        } else {
            centreOnPrimary(result, current, monitors);
        }
        return result;
    }

    if (monitors.empty())
        return result;

    const int count = int(monitors.size());
    // The index is always valid from here on: a stored number is range-checked, and primaryMonitor
    // returns -1 only for the empty list handled above.
    const int target = stored.monitorNum && *stored.monitorNum >= 0 && *stored.monitorNum < count
                           ? *stored.monitorNum
                           : primaryMonitor(monitors);
    result.logLines.push_back(kLogTargetMonitor + std::to_string(target));
    const QRect mon = monitors[target].rect;

    // "Left" decides whether the stored geometry is used at all. Without it, the stored "Top",
    // "Width" and "Height" are ignored and the current size is kept.
    if (stored.left) {
        result.clientSize = {stored.width.value_or(current.clientSize.width()),
                             stored.height.value_or(current.clientSize.height())};
        const QSize outer = outerSize(result.clientSize, current.frame);
        const int n = *stored.left;
        result.logLines.push_back(kLogInitialLeft + std::to_string(n));
        // On a monitor 1920 wide starting at x = 1920, an outer width of 816 with a stored 1500
        // would end at 2316, so left becomes 1920 + 1920 - 816 = 3024. A stored 100 fits and gives
        // 2020.
        int left = n + outer.width() >= mon.width() ? mon.left() + mon.width() - outer.width() : mon.left() + n;
        // Only a window that fits the monitor's width is pulled back to the left edge; a wider one
        // keeps the value computed above.
        if (left < mon.left() && outer.width() <= mon.width())
            left = mon.left();
        result.logLines.push_back(kLogFinalLeft + std::to_string(left));

        // The fallback is made relative and then absolute again, so a missing "Top" leaves the
        // current y before the limits below apply.
        int top = mon.top() + stored.top.value_or(current.pos.y() - mon.top());
        // On a monitor 1080 high, an offset of 1040 is still accepted. With 1050, a window 639
        // high moves up to sit on the bottom edge at 441.
        if (top > mon.top() + mon.height() - kMinVisibleTop)
            top = mon.top() + std::max(0, mon.height() - outer.height());
        if (top < mon.top())
            top = mon.top();
        result.pos = {left, top};
    }

    // A missing "FormState" counts as normal and a stored minimized state is restored as normal,
    // so the window does not start minimized. An unknown name leaves the state unset.
    if (const auto state = windowStateFromName(stored.formState.value_or(QStringLiteral("wsNormal"))))
        result.state = *state == WindowState::wsMinimized ? WindowState::wsNormal : *state;

    if (!stored.left)
        centreOnPrimary(result, current, monitors);
    return result;
}

SavedPlacement savePlacement(const std::vector<Monitor>& monitors, const QRect& frame, const QSize& clientSize,
                               WindowState state)
{
    SavedPlacement saved;
    // monitorOf gives -1 when there are no monitors; 0 is stored then, and the offset below is
    // taken from the desktop origin.
    saved.monitorNum = std::max(0, monitorOf(monitors, frame));
    // A maximized window's frame says nothing about its normal geometry, so the previously saved
    // position and size stay in the file. Otherwise a frame at (2020, 150) on a monitor at (1920,
    // 0) is saved as (100, 150).
    if (state != WindowState::wsMaximized) {
        const QPoint origin = monitors.empty() ? QPoint() : monitors[saved.monitorNum].rect.topLeft();
        saved.offset = frame.topLeft() - origin;
        saved.clientSize = clientSize;
    }
    if (state != WindowState::wsMinimized)
        saved.formState = windowStateName(state);
    return saved;
}

std::vector<Monitor> currentMonitors()
{
    std::vector<Monitor> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back({screen->geometry(), screen == primary});
    return monitors;
}

void restoreMainPlacement(QWidget& window, const std::string& iniFileName)
{
    IniFile ini(iniFileName);
    StoredPlacement stored;
    stored.normalPos = readText(ini, kKeyNormalPos);
    if (stored.normalPos)
        stored.showCmd = readInt(ini, kKeyShowCmd);
    stored.monitorNum = readInt(ini, kKeyMonitorNum);
    stored.left = readInt(ini, kKeyLeft);
    stored.top = readInt(ini, kKeyTop);
    stored.width = readInt(ini, kKeyWidth);
    stored.height = readInt(ini, kKeyHeight);
    stored.formState = readText(ini, kKeyFormState);

    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    // The right and bottom margins are differences of two inclusive edges, so QRect's one-pixel
    // convention cancels out.
    const CurrentWindow current{window.pos(), window.size(),
                                 QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                          frame.right() - client.right(), frame.bottom() - client.bottom())};
    const PlacementResult result = restorePlacement(stored, current, currentMonitors());

    for (const std::string& line : result.logLines)
        logEvent(kLogTag, line, llNormal);
    // Without this deletion the next start would find "NormalPos" again and take the old-layout
    // branch over the newly saved keys. It also happens when the old text could not be parsed.
    if (result.convertedOldLayout)
        for (const char* key : {kKeyFlags, kKeyPixelsPerInch, kKeyColor, kKeyShowCmd, kKeyNormalPos})
            ini.deleteKey(kSection, key);

    Qt::WindowStates states = window.windowState();
    if (result.state)
        states &= ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (result.state && states != window.windowState())
        window.setWindowState(states); // back to normal before the normal geometry is set
    window.resize(result.clientSize);
    window.move(result.pos);
    // Maximizing comes last, so the size and position set above become the geometry the window
    // returns to.
    if (result.state == WindowState::wsMaximized)
        window.setWindowState(states | Qt::WindowMaximized);
}

void saveMainPlacement(const QWidget& window, const std::string& iniFileName)
{
    const Qt::WindowStates qtState = window.windowState();
    // Qt can report minimized and maximized together. Minimized is tested first, and "FormState"
    // then keeps its earlier value.
    const WindowState state = qtState & Qt::WindowMinimized   ? WindowState::wsMinimized
                               : qtState & Qt::WindowMaximized ? WindowState::wsMaximized
                                                               : WindowState::wsNormal;
    const SavedPlacement saved = savePlacement(currentMonitors(), window.frameGeometry(), window.size(), state);

    IniFile ini(iniFileName);
    ini.writeInteger(kSection, kKeyMonitorNum, saved.monitorNum);
    if (saved.offset) {
        ini.writeInteger(kSection, kKeyLeft, saved.offset->x());
        ini.writeInteger(kSection, kKeyTop, saved.offset->y());
    }
    if (saved.clientSize) {
        ini.writeInteger(kSection, kKeyWidth, saved.clientSize->width());
        ini.writeInteger(kSection, kKeyHeight, saved.clientSize->height());
    }
    if (saved.formState)
        ini.writeString(kSection, kKeyFormState, saved.formState->toStdString());
}

} // namespace tvx::app
