/*
 * Works out how the main toolbar looks for the active child and puts the result on the toolbar's
 * actions. toolbarStateFor builds a complete value without touching a widget, and
 * applyToolbarState later matches its entries to actions by the names from toolButtonName. The
 * ToolButton value is also the index into the state's array, so both functions agree on positions
 * through the enum.
 */
#include "app/shell/ToolbarState.h"

#include <QAction>

#include <algorithm>
#include <QObject>

namespace tvx::app {

namespace {

const char* const kHintOpenAudit = "Open an Audit File";
const char* const kHintGenerateMultiDay = "Generate a Multi-Day Report";
const char* const kHintPrintAudit = "Print Complete Audit Report";
const char* const kHintPrintMultiDay = "Print Multi-Day Audit Report";
const char* const kHintSaveAudit = "Save Audit Report to File";
const char* const kHintSaveMultiDay = "Save Multi-Day Audit Report to File";
const char* const kHintSaveTemplate = "Save current settings as a template";
const char* const kHintHelp = "Show application help";

} // namespace

// ToolButtonCount gives an empty name. A name here must equal the action's object name exactly,
// otherwise applyToolbarState skips that button without a message.
QString toolButtonName(ToolButton button)
{
    switch (button) {
    case tbNewAuditReport: return QStringLiteral("ActionNewAuditReport");
    case tbNewMultiDayAuditReport: return QStringLiteral("ActionNewMultiDayAuditReport");
    case tbSeparatorOpen: return QStringLiteral("SeparatorOpen");
    case tbOpen: return QStringLiteral("ActionOpenLogorAdt");
    case tbPrint: return QStringLiteral("ActionPrintLogOrAudit");
    case tbSave: return QStringLiteral("ActionSaveLogOrAdt");
    case tbSaveTemplate: return QStringLiteral("ActionSaveTemplate");
    case tbWhatsThis: return QStringLiteral("ActionWhatsThis");
    case tbHelp: return QStringLiteral("ActionHelp");
    case ToolButtonCount: break;
    }
    return QString();
}

ToolbarState toolbarStateFor(const ActiveChild& child)
{
    ToolbarState state;
    auto& b = state.buttons;
    const bool report = child.kind != ActiveChildKind::None;
    const bool single = child.kind == ActiveChildKind::SingleDay;

    b[tbNewAuditReport] = {true, true, QString()};
    b[tbNewMultiDayAuditReport] = {true, true, QString()};
    b[tbHelp] = {true, true, QString::fromLatin1(kHintHelp)};
    b[tbSeparatorOpen] = {report, report, QString()};
    b[tbWhatsThis] = {report, report, QString()};
    if (!report) {
        // Hidden, and nothing to act on; hints stay as they were.
        for (ToolButton t : {tbOpen, tbPrint, tbSave, tbSaveTemplate})
            b[t] = {false, false, QString()};
        // applyToolbarState doesn't read this flag; whoever applies the state has to act on it
        // separately.
        state.clearStatusAndHidePanel = true;
        return state;
    }
    b[tbOpen] = {true, true, QString::fromLatin1(single ? kHintOpenAudit : kHintGenerateMultiDay)};
    // Print and save stay visible for a report without rows but are greyed out: a multi-day child
    // with hasRecords false gives visible true, enabled false and the multi-day hint.
    b[tbPrint] = {true, child.hasRecords, QString::fromLatin1(single ? kHintPrintAudit : kHintPrintMultiDay)};
    b[tbSave] = {true, child.hasRecords, QString::fromLatin1(single ? kHintSaveAudit : kHintSaveMultiDay)};
    // Hidden for a multi-day report, not just disabled.
    b[tbSaveTemplate] = single ? ToolButtonState{true, true, QString::fromLatin1(kHintSaveTemplate)}
                               : ToolButtonState{false, false, QString()};
    return state;
}

void applyToolbarState(const QList<QAction*>& actions, const ToolbarState& state)
{
    for (int i = 0; i < ToolButtonCount; ++i) {
        const QString name = toolButtonName(ToolButton(i));
        // With duplicate object names the first action in the list is the one changed.
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [&name](const QAction* a) { return a->objectName() == name; });
        if (found == actions.end())
            continue;
        QAction* action = *found;
        const ToolButtonState& s = state.buttons[i];
        action->setVisible(s.visible);
        action->setEnabled(s.enabled);
        // An empty hint would erase the tooltip, so New Audit Report, for example, keeps the one
        // it already has.
        if (!s.hint.isEmpty())
            action->setToolTip(s.hint);
    }
}

} // namespace tvx::app
