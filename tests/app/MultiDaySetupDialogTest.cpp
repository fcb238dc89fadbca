// The multi-day setup dialog: its defaults, the accepted date range, the
// template list, and the four checks of OK in their order with the focus on
// the control to mend.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QtTest>

#include "app/multiday/MultiDaySetupDialog.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/TemplateRecord.h"

using namespace tvx;
using namespace tvx::app;

// Drives a real dialog through Qt's test runner and reads back its dates, selections, result code
// and focus. Message boxes are handled through MessageService: a test queues the answer it wants,
// calls accept() or clicks a button, and the observer installed by init() records the text and
// type of the box that came up. init() and cleanup() bracket each test function and each data row,
// so recorded boxes and unused answers do not carry over. Tests that need an acceptable dialog
// start from ready() and then spoil or change one part of it, while the tests of defaults and
// Cancel build the dialog directly.
class MultiDaySetupDialogTest final : public QObject {
    Q_OBJECT

private:
    // Filled in step with m_types by the observer. Blocks inside one test clear only this list, so
    // after that the two no longer share indexes and the types are checked through last() alone.
    QStringList m_boxes;
    QList<MessageType> m_types;
    // A fixed day given to the dialog as its today, so that the expected default range does not
    // depend on when the test runs.
    const QDate m_today{2024, 6, 15};

    // The blanks around Spots are deliberate: defaultsAndLimits() expects the list to show the
    // name trimmed. Music is the entry that ready() selects.
    static std::optional<TemplateArray> sampleTemplates()
    {
        return TemplateArray{
            makeTemplateRecord("  Spots  ", allTransactionTypes(), allStatusTypes(), allChannels(), "rvDefault", ""),
            makeTemplateRecord("Music", allTransactionTypes(), allStatusTypes(), allChannels(), "rvDayGroup", ""),
        };
    }

    // A dialog with two stations, the first selected, and a template chosen.
    std::unique_ptr<MultiDaySetupDialog> ready(const std::optional<TemplateArray>& templates)
    {
        auto dialog = std::make_unique<MultiDaySetupDialog>(templates, m_today);
        // The names go in before the index, since index 0 refers to an entry of this list.
        dialog->setStationNames({QStringLiteral("KTVX"), QStringLiteral("WOTH")});
        dialog->setStationIndex(0);
        dialog->selectTemplate(QStringLiteral("Music"));
        dialog->show();
        // QApplication::focusWidget() reports a widget only in the active window, so the focus
        // checks after accept() depend on this activation.
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }

    // Searches all descendants by object name and gives a null pointer when there is none.
    // Renaming a control in the dialog therefore breaks the tests at run time, not at compile
    // time.
    static QWidget* child(QWidget& dialog, const char* name) { return dialog.findChild<QWidget*>(QString::fromLatin1(name)); }

private slots:
    void init()
    {
        m_boxes.clear();
        m_types.clear();
        MessageService::clearAnswers();
        // The observer captures this, and cleanup() replaces it with an empty one so that no
        // callback into the test object outlives the test.
        MessageService::setObserver([this](const QString& text, MessageType type, MessageButtons) {
            m_boxes << text;
            m_types << type;
        });
    }

    void cleanup()
    {
        MessageService::setObserver({});
        MessageService::clearAnswers();
    }

    void defaultsAndLimits()
    {
        const auto templates = sampleTemplates();
        MultiDaySetupDialog dialog(templates, m_today);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Multi-Day Audit Report Setup"));
        // 15 June less 30 days is 16 May, so the default range covers 31 days counting both ends.
        QCOMPARE(dialog.firstDay(), encodeDate(2024, 5, 16));
        QCOMPARE(dialog.lastDay(), encodeDate(2024, 6, 15));
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"));
        // The two sample templates plus the all-data entry, which comes first.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("--- (All Data) ---"));
        QCOMPARE(list->itemText(1), QStringLiteral("Spots"));  // blanks trimmed
        // The dialog starts on every row rather than on no template at all.
        QCOMPARE(dialog.templateName(), QStringLiteral("--- (All Data) ---"));
        // Unlike the template, the station has no default; -1 means nothing is selected, which is
        // the state the first check of OK catches.
        QCOMPARE(dialog.stationIndex(), -1);
        auto* begin = dialog.findChild<QDateEdit*>(QStringLiteral("cxDateBegin"));
        QCOMPARE(begin->minimumDate(), QDate(1989, 1, 1));
        QCOMPARE(begin->maximumDate(), QDate(2037, 12, 31));
        // A date below the minimum is pulled up to it rather than refused: 1970 becomes 1 January
        // 1989.
        begin->setDate(QDate(1970, 1, 1));
        QCOMPARE(begin->date(), QDate(1989, 1, 1));
        // Today buttons.
        qobject_cast<QPushButton*>(child(dialog, "btnTodayEnd"))->click();
        // The button goes by the system clock, not by the m_today handed to the constructor, so
        // the expected value is built from the current date.
        QCOMPARE(dialog.lastDay(), encodeDate(QDate::currentDate().year(), QDate::currentDate().month(),
                                              QDate::currentDate().day()));
        // Names that are not in the lists select nothing.
        dialog.setStationNames({QStringLiteral("KTVX")});
        QVERIFY(!dialog.selectStationName(QStringLiteral("Gone")));
        dialog.selectTemplate(QStringLiteral("Music"));
        // An unknown name leaves the earlier choice standing, so Music must still be reported
        // afterwards.
        dialog.selectTemplate(QStringLiteral("Gone"));
        QCOMPARE(dialog.templateName(), QStringLiteral("Music"));

        // Without a template array the list is empty.
        MultiDaySetupDialog none(std::nullopt, m_today);
        QCOMPARE(none.findChild<QComboBox*>(QStringLiteral("OvcCBTemplates"))->count(), 0);
    }

    void okChecksInOrder()
    {
        const auto templates = sampleTemplates();
        // 1. No station: information, focus on the station list; nothing else asked.
        {
            auto dialog = ready(templates);
            dialog->setStationIndex(-1);
            // Equal dates would raise a question of their own. That only the station message is
            // recorded shows that the station is checked first and that a failed check ends the
            // run.
            dialog->setDates(encodeDate(2024, 6, 1), encodeDate(2024, 6, 1));
            // The answer has to be queued before accept(), because the box is raised and answered
            // inside that call.
            MessageService::setNextAnswer(mbOK);
            dialog->accept();
            QVERIFY(dialog->isVisible());
            // Rejected is 0, which is also the result of a dialog that has not finished, so it is
            // the visibility check that proves the dialog stayed open.
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            QCOMPARE(m_boxes, QStringList{QStringLiteral("You must select a station.")});
            QCOMPARE(m_types.last(), MessageType::Information);
            QCOMPARE(QApplication::focusWidget(), child(*dialog, "OvcCBStation"));
        }
        // 2. Equal dates answered No: the dialog stays open, focus on the end date.
        {
            // init() runs once per test function, not per block, so the texts of the block before
            // must be dropped here for the exact list comparison to hold.
            m_boxes.clear();
            auto dialog = ready(templates);
            dialog->setDates(encodeDate(2024, 6, 1), encodeDate(2024, 6, 1));
            MessageService::setNextAnswer(mbNo);
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_boxes, QStringList{QStringLiteral("The start and end dates are the same.\r\n"
                                                         "Are you sure you want to run a report for just one day?")});
            QCOMPARE(m_types.last(), MessageType::Confirmation);
            QCOMPARE(QApplication::focusWidget(), child(*dialog, "cxDateEnd"));
            // Answered Yes: one day is accepted.
            MessageService::setNextAnswer(mbYes);
            // The same dates are submitted again to the same dialog; only the queued answer
            // differs from the first attempt.
            dialog->accept();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QCOMPARE(dialog->firstDay(), dialog->lastDay());
        }
        // 3. End before start: the warning, focus on the end date.
        {
            m_boxes.clear();
            auto dialog = ready(templates);
            // 2 June to 1 June is the smallest reversed range, one day past the equal dates of the
            // block above.
            dialog->setDates(encodeDate(2024, 6, 2), encodeDate(2024, 6, 1));
            MessageService::setNextAnswer(mbOK);
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_boxes, QStringList{QStringLiteral("The end date must be greater than the start date.")});
            QCOMPARE(m_types.last(), MessageType::Warning);
            QCOMPARE(QApplication::focusWidget(), child(*dialog, "cxDateEnd"));
        }
        // 4. No template: the warning; then a complete choice is accepted.
        {
            m_boxes.clear();
            auto dialog = ready(templates);
            // A null name clears the Music chosen by ready(), whereas an unknown name such as Gone
            // leaves the selection alone.
            dialog->selectTemplate(QString());
            dialog->setDates(encodeDate(2024, 6, 1), encodeDate(2024, 6, 7));
            MessageService::setNextAnswer(mbOK);
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_boxes, QStringList{QStringLiteral("You must select a template.")});
            QCOMPARE(m_types.last(), MessageType::Warning);
            dialog->selectTemplate(QStringLiteral("--- (All Data) ---"));
            // No answer is queued because no box is expected. The size check below confirms it:
            // the one entry is still the template warning from the first attempt.
            dialog->accept();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QCOMPARE(dialog->stationName(), QStringLiteral("KTVX"));
            QCOMPARE(dialog->templateName(), QStringLiteral("--- (All Data) ---"));
            QCOMPARE(m_boxes.size(), 1);
        }
    }

    // The date fields take typing and offer the calendar drop-down; Return
    // takes the date typed and goes on to the next field without submitting.
    void dateFieldsTakeTypingAndReturnMovesOn()
    {
        const auto templates = sampleTemplates();
        auto dialog = ready(templates);
        auto* begin = qobject_cast<QDateEdit*>(child(*dialog, "cxDateBegin"));
        QVERIFY(begin && begin->calendarPopup());
        // Qt returns a null calendar widget when the pop-up is turned off, so this also confirms
        // that the drop-down is usable.
        QVERIFY(begin->calendarWidget() != nullptr);
        begin->setFocus();
        // Typing goes into the current section, so the month is selected first; 3/5/2023 is then
        // read month first, as 5 March 2023.
        begin->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(begin, QStringLiteral("3/5/2023"));
        QTest::keyClick(begin, Qt::Key_Return);
        QCOMPARE(begin->date(), QDate(2023, 3, 5));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        // Together with the unchanged result this shows that Return was used up by the field: the
        // focus moved on and the default button was not pressed.
        QVERIFY(!begin->hasFocus());
        QVERIFY(m_boxes.isEmpty());
        // Two digits per section, with or without the separators.
        auto* end = qobject_cast<QDateEdit*>(child(*dialog, "cxDateEnd"));
        end->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(end, QStringLiteral("04/30/2023"));
        // Key_Enter is the keypad key and Key_Return the main one; both must behave alike, so the
        // end field is tried with each.
        QTest::keyClick(end, Qt::Key_Enter);
        QCOMPARE(end->date(), QDate(2023, 4, 30));
        end->setSelectedSection(QDateTimeEdit::MonthSection);
        // Without separators a full section passes the typing on to the next: 05, 01 and 2023 give
        // 1 May 2023.
        QTest::keyClicks(end, QStringLiteral("05012023"));
        QTest::keyClick(end, Qt::Key_Return);
        QCOMPARE(end->date(), QDate(2023, 5, 1));
        QCOMPARE(dialog->result(), 0);
    }

    // A date typed into a field the way a user does it (a click into the
    // field, the date typed, OK clicked with the mouse) is the date used.
    void typedDatesTakeEffectWithoutReturn_data()
    {
        // Qt Test pairs this function with the test by the _data suffix and runs the test once per
        // row. Column names and types must match the QFETCH lines there.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("selectAllFirst");
        QTest::newRow("click, type over") << QStringLiteral("05/01/2024") << false;
        QTest::newRow("select all, type") << QStringLiteral("05/01/2024") << true;
        QTest::newRow("digits only") << QStringLiteral("05012024") << true;
    }

    void typedDatesTakeEffectWithoutReturn()
    {
        QFETCH(QString, typed);
        QFETCH(bool, selectAllFirst);
        const auto templates = sampleTemplates();
        auto dialog = ready(templates);
        // The end date starts at 15 June, so a typed 1 May that was lost would show up in the last
        // comparison. It also lies after the start of 1 April, so OK passes without raising a box.
        dialog->setDates(encodeDate(2024, 4, 1), encodeDate(2024, 6, 15));
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* end = qobject_cast<QDateEdit*>(child(*dialog, "cxDateEnd"));
        QLineEdit* line = end->findChild<QLineEdit*>();
        QVERIFY(line != nullptr);
        // Four pixels from the left edge puts the click in the first section, the month, where the
        // typing of the first row has to begin.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
        // Focus may arrive only after events are processed, so this polls instead of checking
        // once; keys sent earlier could miss the field.
        QTRY_VERIFY(end->hasFocus());
        if (selectAllFirst)
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(end, typed);
        auto* ok = qobject_cast<QPushButton*>(child(*dialog, "btnOK"));
        // No Return is sent before this click, so the typed text must have become the field's date
        // by the time OK reads it.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->lastDay(), encodeDate(2024, 5, 1));
    }

    void cancelNeedsNoChecks()
    {
        const auto templates = sampleTemplates();
        MultiDaySetupDialog dialog(templates, m_today);
        // exec() blocks, so the click is queued beforehand and runs once the dialog's own event
        // loop has started. No station is selected here, which would stop OK but must not hold up
        // Cancel.
        QTimer::singleShot(0, &dialog, [&dialog] {
            qobject_cast<QPushButton*>(child(dialog, "btnCancel"))->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(m_boxes.isEmpty());
        // Escape cancels too.
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        // The same dialog is run a second time, so this also covers reopening it after a cancel.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MultiDaySetupDialogTest)
#include "MultiDaySetupDialogTest.moc"
