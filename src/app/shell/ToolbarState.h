#pragma once
// The main toolbar's state for the active child window, as a pure function:
// which buttons are shown, which are enabled, and the hints that change with
// the kind of report. The main window applies the result to its actions
// (applyToolbarState finds them among the toolbar's actions by object name) whenever a report window is
// activated, has loaded, or the last one has closed.

#include <QList>
#include <QString>
#include <array>

class QAction;

namespace tvx::app {

enum class ActiveChildKind { None, SingleDay, MultiDay };

struct ActiveChild {
    ActiveChildKind kind = ActiveChildKind::None;
    bool hasRecords = false;   // the report has rows to show (print and save need them)
};

// The toolbar's buttons, left to right.
enum ToolButton : int {
    tbNewAuditReport, tbNewMultiDayAuditReport, tbSeparatorOpen, tbOpen, tbPrint, tbSave, tbSaveTemplate, tbWhatsThis, tbHelp,
    ToolButtonCount
};

// The object name of each button's action: "ActionNewAuditReport", "ActionNewMultiDayAuditReport",
// "SeparatorOpen", "ActionOpenLogorAdt", "ActionPrintLogOrAudit", "ActionSaveLogOrAdt",
// "ActionSaveTemplate", "ActionWhatsThis", "ActionHelp".
QString toolButtonName(ToolButton button);

struct ToolButtonState {
    bool visible = false;
    bool enabled = false;
    QString hint;   // empty: the hint stays as it is
};

struct ToolbarState {
    std::array<ToolButtonState, ToolButtonCount> buttons;
    // The no-report state also hides the switcher panel and clears the status
    // bar (kind 0, image -1, empty texts); the main window does both.
    bool clearStatusAndHidePanel = false;
};

ToolbarState toolbarStateFor(const ActiveChild& child);

// Sets visibility, enabled state and hint (tooltip) of each of the toolbar's
// actions named as toolButtonName says. Buttons without an action are skipped.
void applyToolbarState(const QList<QAction*>& actions, const ToolbarState& state);

} // namespace tvx::app
