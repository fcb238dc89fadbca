// The jump-to-time dialog: the jump target, its controls, Enter in the time
// field and the modal answer.

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include "app/report/JumpToTimeDialog.h"
#include "core/settings/IniFile.h"

using namespace tvx::app;
using tvx::encodeDate;
using tvx::encodeTime;
using tvx::DateTime;

// The target calculation is tested as a plain function without a window. The dialog tests reach
// the controls by object name, so those names must stay in step with the dialog.
class JumpToTimeDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Runs once for the whole test program; the folder stays valid because m_dir lives as long as
    // the test object.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tvx::setProgramFolder(m_dir.path().toStdString());
    }

    void jumpTarget_data()
    {
        QTest::addColumn<double>("reportDate");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("target");
        const DateTime day = encodeDate(2024, 3, 15);
        QTest::newRow("afternoon") << day << QTime(13, 45) << day + encodeTime(13, 45, 0);
        QTest::newRow("midnight") << day << QTime(0, 0) << day;
        QTest::newRow("last minute") << day << QTime(23, 59) << day + encodeTime(23, 59, 0);
        QTest::newRow("seconds dropped") << day << QTime(8, 30, 59) << day + encodeTime(8, 30, 0);
        // 0.75 of a day is 18:00. The time already in the date must be dropped, not added to: with
        // 06:00 the target is 06:00 on the same day, while adding 0.25 to 0.75 would give the next
        // midnight.
        QTest::newRow("date with a time") << day + 0.75 << QTime(6, 0) << day + encodeTime(6, 0, 0);
    }

    void jumpTarget()
    {
        QFETCH(double, reportDate);
        QFETCH(QTime, time);
        QFETCH(double, target);
        // The qualified name is needed because the test slot of the same name hides the function
        // inside this class. QCOMPARE allows doubles a tiny relative difference, so rounding in
        // the day fraction does no harm.
        QCOMPARE(tvx::app::jumpTarget(reportDate, time), target);
    }

    void controls()
    {
        JumpToTimeDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Jump to Time"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblTime"))->text(), QStringLiteral("Enter Time to Jump To"));
        auto* edit = dlg.findChild<QTimeEdit*>(QStringLiteral("edtTime"));
        QCOMPARE(edit->displayFormat(), QStringLiteral("HH:mm"));
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("btnOK"))->text(), QStringLiteral("&OK"));
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), QStringLiteral("&Cancel"));
        dlg.setTime(QTime(7, 5, 30));
        // The seconds are dropped here as in jumpTarget(): 07:05:30 comes back as 07:05.
        QCOMPARE(dlg.time(), QTime(7, 5));
    }

    void returnInTimeFieldAcceptsTheTypedTime_data()
    {
        QTest::addColumn<int>("key");
        // Qt reports the two Enter keys with different codes, so the dialog has to handle both.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void returnInTimeFieldAcceptsTheTypedTime()
    {
        QFETCH(int, key);
        JumpToTimeDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* edit = dlg.findChild<QTimeEdit*>(QStringLiteral("edtTime"));
        edit->setFocus();
        QCOMPARE(dlg.focusWidget(), edit);
        // Puts typing at the hours; "14" fills them and moves on to the minutes, which take "30".
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, QStringLiteral("1430"));
        QTest::keyClick(edit, Qt::Key(key));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.time(), QTime(14, 30));
    }

    void modalAnswer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "btnOK" << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "btnCancel" << int(QDialog::Rejected);
    }

    void modalAnswer()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        JumpToTimeDialog dlg;
        // Queued before exec(), which blocks until the click in this lambda closes the dialog.
        QTimer::singleShot(0, &dlg, [&] {
            auto* edit = dlg.findChild<QTimeEdit*>(QStringLiteral("edtTime"));
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("1745"));
            dlg.findChild<QPushButton*>(button)->click();
        });
        QCOMPARE(dlg.exec(), result);
        // Holds for the Cancel row as well: the typed time stays readable after a rejection, so a
        // caller must go by the result of exec() and not by time().
        QCOMPARE(dlg.time(), QTime(17, 45));
    }
};

// Creates the application object and runs the slots; the moc include after it belongs to the
// Q_OBJECT class above.
QTEST_MAIN(JumpToTimeDialogTest)
#include "JumpToTimeDialogTest.moc"
