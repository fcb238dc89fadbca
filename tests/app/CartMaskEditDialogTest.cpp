// The cart mask editor: its refusals in order, the wild-card question, the
// upper-casing of what is typed, and Enter moving on from the field.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/settings/CartMaskEditDialog.h"
#include "app/widgets/MessageBox.h"

using namespace tvx::app;

// Drives the cart mask editor through its named child widgets and checks which message boxes come
// up, whether the dialog closes and which mask it hands back. An observer on MessageService
// collects the box texts, while answers are queued before the click that needs them. One test
// takes its masks and expected outcomes from a data table, one types into the field, and one runs
// the modal execute call, where a zero timer has to be armed beforehand because the call blocks.
class CartMaskEditDialogTest final : public QObject {
    Q_OBJECT

private:
    // Box texts in the order shown. QtTest calls init before each data row as well, so a row sees
    // just its own boxes.
    QStringList m_boxes;

private slots:
    void init()
    {
        m_boxes.clear();
        MessageService::clearAnswers();
        MessageService::setObserver([this](const QString& text, MessageType, MessageButtons) { m_boxes << text; });
    }

    void cleanup()
    {
        // An answer still queued here means that a box the test counted on never came up.
        QVERIFY2(!MessageService::hasQueuedAnswer(), "a queued answer was not used");
        MessageService::setObserver({});
        MessageService::clearAnswers();
    }

    void okChecksTheMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("answer"); // to the one box shown; 0: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << "" << int(mbOK) << "Mask must be 4 characters long" << false << "";
        QTest::newRow("three characters") << "123" << int(mbOK) << "Mask must be 4 characters long" << false << "";
        // The offending blank is itself the last character of the message, hence the two blanks
        // after the colon.
        QTest::newRow("blank inside") << "12 4" << int(mbOK) << "Invalid mask character:  " << false << "";
        QTest::newRow("first bad one named") << "1$%4" << int(mbOK) << "Invalid mask character: $" << false << "";
        // This mask is both too short and has a blank in it. The length message wins, which fixes
        // the order of the two checks.
        QTest::newRow("blank before length") << "1 3" << int(mbOK) << "Mask must be 4 characters long" << false << "";
        QTest::newRow("all wild, no") << "??*?" << int(mbNo)
                                      << "All mask characters are wild cards.\r\nAny cart number will match this mask.\r\n"
                                         "Are you sure you want this mask?"
                                      << false << "";
        QTest::newRow("all wild, cancel") << "****" << int(mbCancel)
                                          << "All mask characters are wild cards.\r\nAny cart number will match this "
                                             "mask.\r\nAre you sure you want this mask?"
                                          << false << "";
        QTest::newRow("all wild, yes") << "?*?*" << int(mbYes)
                                       << "All mask characters are wild cards.\r\nAny cart number will match this mask.\r\n"
                                          "Are you sure you want this mask?"
                                       << true << "?*?*";
        QTest::newRow("letters upper-cased") << "ab#!" << 0 << "" << true << "AB#!";
        QTest::newRow("braces and digits") << "{9}#" << 0 << "" << true << "{9}#";
    }

    void okChecksTheMask()
    {
        QFETCH(QString, mask);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        CartMaskEditDialog editor;
        QCOMPARE(editor.windowTitle(), QString("Edit Cart Mask"));
        editor.show();
        auto* field = editor.findChild<QLineEdit*>("edtCartMask");
        QCOMPARE(field->maxLength(), 4);
        field->setText(mask);
        // The click below returns only after the box has been answered, so the answer must be
        // queued first. Rows with 0 expect no box and queue nothing.
        if (answer)
            MessageService::setNextAnswer(MessageButton(answer));
        editor.findChild<QPushButton*>("btnOK")->click();
        // Compares the whole list, so an extra box fails the row just as a missing one does.
        QCOMPARE(m_boxes, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(editor.result() == QDialog::Accepted, accepted);
        QCOMPARE(editor.isVisible(), !accepted);
        if (accepted)
            QCOMPARE(editor.cartMask(), result);
    }

    void typedLettersTurnUpperCaseAndEnterMovesOn()
    {
        CartMaskEditDialog editor;
        editor.setCartMask("1#");
        editor.show();
        // A widget has the keyboard focus only in the active window. Without this the focus check
        // at the end would pass even if Enter did nothing.
        QApplication::setActiveWindow(&editor);
        auto* field = editor.findChild<QLineEdit*>("edtCartMask");
        field->setFocus();
        // Drops the "1#" set above, so that the four places are free for the typed text.
        field->clear();
        QTest::keyClicks(field, "ab12x");
        QCOMPARE(field->text(), QString("AB12")); // four characters at most
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(editor.isVisible()); // Enter does not close the editor
        QVERIFY(!field->hasFocus());
        QCOMPARE(m_boxes, QStringList{});
    }

    void executeReturnsTheConfirmedMask()
    {
        QString mask = "12##";
        // The timer fires inside the event loop of the modal dialog that execute opens below,
        // which is how the test reaches the dialog while execute is still waiting.
        QTimer::singleShot(0, qApp, [] {
            auto* editor = qobject_cast<CartMaskEditDialog*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            QCOMPARE(editor->cartMask(), QString("12##"));
            editor->setCartMask("34##");
            editor->findChild<QPushButton*>("btnOK")->click();
        });
        QVERIFY(CartMaskEditDialog::execute(nullptr, mask));
        QCOMPARE(mask, QString("34##"));
        QTimer::singleShot(0, qApp, [] {
            auto* editor = qobject_cast<CartMaskEditDialog*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            // A different mask is entered before cancelling, so a value leaking through Cancel
            // would show up as "56##" in the caller's string.
            editor->setCartMask("56##");
            editor->findChild<QPushButton*>("btnCancel")->click();
        });
        QVERIFY(!CartMaskEditDialog::execute(nullptr, mask));
        QCOMPARE(mask, QString("34##"));
    }
};

QTEST_MAIN(CartMaskEditDialogTest)
#include "CartMaskEditDialogTest.moc"
