/*
 * Checks which toolbar buttons are shown, enabled and given a hint for three kinds of active
 * child. states_data() supplies one row per kind, record flag and button, and states() turns the
 * answer of toolbarStateFor() into text and compares it with the row.
 * applyReachesTheNamedActions() pushes such states into a real QToolBar and reads the actions
 * back. The tests share only the temporary program folder, which is set once before them.
 */
#include <QAction>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "app/shell/ToolbarState.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;

// Lets QtTest carry the enum through a QVariant, as addColumn() and QFETCH do below.
Q_DECLARE_METATYPE(ActiveChildKind)

class ToolbarStateTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    // QtTest calls this once before the first test. If the folder could not be created, the check
    // fails here and no test function runs.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        tvx::setProgramFolder(m_home.path().toStdString());
    }

    // One row per button and situation. With a single-day report and no records, for example,
    // Print expects "shown,disabled,Print Complete Audit Report", so the button stays visible and
    // keeps its hint but cannot be used. A row that ends in a comma expects an empty hint.
    void states_data()
    {
        QTest::addColumn<ActiveChildKind>("kind");
        QTest::addColumn<bool>("hasRecords");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("expected"); // "shown|hidden, enabled|disabled, hint"

        using K = ActiveChildKind;
        // The local struct lets the compiler check the kind and button of each row, which a chain
        // of streamed values would only check at run time.
        struct Row { const char* name; K kind; bool records; ToolButton button; const char* expected; };
        const Row rows[] = {
            {"none: new", K::None, false, tbNewAuditReport, "shown,enabled,"},
            {"none: new multi-day", K::None, false, tbNewMultiDayAuditReport, "shown,enabled,"},
            {"none: separator", K::None, false, tbSeparatorOpen, "hidden,disabled,"},
            {"none: open", K::None, false, tbOpen, "hidden,disabled,"},
            {"none: print", K::None, false, tbPrint, "hidden,disabled,"},
            {"none: save", K::None, false, tbSave, "hidden,disabled,"},
            {"none: template", K::None, false, tbSaveTemplate, "hidden,disabled,"},
            {"none: what's this", K::None, false, tbWhatsThis, "hidden,disabled,"},
            {"none: help", K::None, false, tbHelp, "shown,enabled,Show application help"},

            {"single: new", K::SingleDay, true, tbNewAuditReport, "shown,enabled,"},
            {"single: new multi-day", K::SingleDay, true, tbNewMultiDayAuditReport, "shown,enabled,"},
            {"single: separator", K::SingleDay, true, tbSeparatorOpen, "shown,enabled,"},
            {"single: open", K::SingleDay, true, tbOpen, "shown,enabled,Open an Audit File"},
            {"single: print", K::SingleDay, true, tbPrint, "shown,enabled,Print Complete Audit Report"},
            {"single: save", K::SingleDay, true, tbSave, "shown,enabled,Save Audit Report to File"},
            {"single: template", K::SingleDay, true, tbSaveTemplate, "shown,enabled,Save current settings as a template"},
            {"single: what's this", K::SingleDay, true, tbWhatsThis, "shown,enabled,"},
            {"single: help", K::SingleDay, true, tbHelp, "shown,enabled,Show application help"},
            {"single empty: open", K::SingleDay, false, tbOpen, "shown,enabled,Open an Audit File"},
            {"single empty: print", K::SingleDay, false, tbPrint, "shown,disabled,Print Complete Audit Report"},
            {"single empty: save", K::SingleDay, false, tbSave, "shown,disabled,Save Audit Report to File"},
            {"single empty: template", K::SingleDay, false, tbSaveTemplate, "shown,enabled,Save current settings as a template"},

            {"multi: separator", K::MultiDay, true, tbSeparatorOpen, "shown,enabled,"},
            {"multi: open", K::MultiDay, true, tbOpen, "shown,enabled,Generate a Multi-Day Report"},
            {"multi: print", K::MultiDay, true, tbPrint, "shown,enabled,Print Multi-Day Audit Report"},
            {"multi: save", K::MultiDay, true, tbSave, "shown,enabled,Save Multi-Day Audit Report to File"},
            {"multi: template", K::MultiDay, true, tbSaveTemplate, "hidden,disabled,"},
            {"multi: what's this", K::MultiDay, true, tbWhatsThis, "shown,enabled,"},
            {"multi: help", K::MultiDay, true, tbHelp, "shown,enabled,Show application help"},
            {"multi empty: print", K::MultiDay, false, tbPrint, "shown,disabled,Print Multi-Day Audit Report"},
            {"multi empty: save", K::MultiDay, false, tbSave, "shown,disabled,Save Multi-Day Audit Report to File"},
            {"multi empty: open", K::MultiDay, false, tbOpen, "shown,enabled,Generate a Multi-Day Report"},
        };
        // The button goes in as an int, so ToolButton needs no metatype of its own and the test
        // can use the value directly as an array index.
        for (const Row& r : rows)
            QTest::newRow(r.name) << r.kind << r.records << int(r.button) << QString(r.expected);
    }

    void states()
    {
        QFETCH(ActiveChildKind, kind);
        QFETCH(bool, hasRecords);
        QFETCH(int, button);
        const ToolButtonState s = toolbarStateFor({kind, hasRecords}).buttons[button];
        // The outer QString makes each + a string concatenation; two plain literals could not be
        // added. The result must match the table's format exactly, with no blanks after the
        // commas.
        const QString text = QString(s.visible ? "shown" : "hidden") + "," + (s.enabled ? "enabled" : "disabled") + ","
                             + s.hint;
        QTEST(text, "expected");
    }

    // Having no records is not enough to clear the status: the single-day case without records
    // must leave it alone, and only the kind None sets the flag.
    void onlyTheNoReportStateClearsTheStatus()
    {
        QVERIFY(toolbarStateFor({ActiveChildKind::None, false}).clearStatusAndHidePanel);
        QVERIFY(!toolbarStateFor({ActiveChildKind::SingleDay, false}).clearStatusAndHidePanel);
        QVERIFY(!toolbarStateFor({ActiveChildKind::MultiDay, true}).clearStatusAndHidePanel);
    }

    // Applies two states in turn to the same toolbar. The order matters, because the second half
    // checks what is left over from the first.
    void applyReachesTheNamedActions()
    {
        QMainWindow window;
        auto* toolbar = window.addToolBar("Tallyvox Toolbar");
        QAction* actions[ToolButtonCount];
        for (int i = 0; i < ToolButtonCount; ++i) {
            actions[i] = i == tbSeparatorOpen ? toolbar->addSeparator() : toolbar->addAction(QString::number(i));
            // The object name ties an action to its button; the visible text is just the index.
            // The placeholder tool tip shows later which hints were never overwritten.
            actions[i]->setObjectName(toolButtonName(ToolButton(i)));
            actions[i]->setToolTip("designed hint");
        }

        applyToolbarState(toolbar->actions(), toolbarStateFor({ActiveChildKind::MultiDay, false}));
        QVERIFY(actions[tbOpen]->isVisible());
        QCOMPARE(actions[tbOpen]->toolTip(), QString("Generate a Multi-Day Report"));
        QVERIFY(!actions[tbPrint]->isEnabled());
        QVERIFY(!actions[tbSaveTemplate]->isVisible());
        QVERIFY(actions[tbSeparatorOpen]->isVisible());

        // None has an empty hint for Open, and an empty hint leaves the tool tip as it was. Open
        // therefore still carries the multi-day text, while New, which got no hint in either call,
        // keeps "designed hint".
        applyToolbarState(toolbar->actions(), toolbarStateFor({ActiveChildKind::None, false}));
        QVERIFY(!actions[tbOpen]->isVisible());
        QVERIFY(!actions[tbWhatsThis]->isVisible());
        QVERIFY(!actions[tbSeparatorOpen]->isVisible());
        QVERIFY(actions[tbNewAuditReport]->isVisible());
        QCOMPARE(actions[tbOpen]->toolTip(), QString("Generate a Multi-Day Report")); // kept while hidden
        QCOMPARE(actions[tbNewAuditReport]->toolTip(), QString("designed hint"));
        QCOMPARE(actions[tbHelp]->toolTip(), QString("Show application help"));
    }
};

QTEST_MAIN(ToolbarStateTest)
#include "ToolbarStateTest.moc"
