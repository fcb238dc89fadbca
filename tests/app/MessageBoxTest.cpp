/*
 * Exercises the message box and file dialog helpers with Qt Test. Captions and the default and
 * Escape buttons are checked as plain functions of a kind or a button mask; two tests then run a
 * real modal box and answer it from a timer. The rest queue answers and file names beforehand, so
 * calls that would normally wait for a user return at once. Queue and observer belong to static
 * functions and outlive a test, so a test has to use up what it queued and remove its observer.
 */
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"

using namespace tvx::app;

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void captionsByKind()
    {
        QCOMPARE(MessageDialog::captionFor(MessageType::Warning), QStringLiteral("Warning"));
        QCOMPARE(MessageDialog::captionFor(MessageType::Error), QStringLiteral("Error"));
        QCOMPARE(MessageDialog::captionFor(MessageType::Information), QStringLiteral("Information"));
        QCOMPARE(MessageDialog::captionFor(MessageType::Confirmation), QStringLiteral("Confirm"));
        QCOMPARE(MessageDialog::captionFor(MessageType::Custom), QStringLiteral("Tallyvox for XStudio/DCS/Maestro"));
    }

    void defaultAndEscapeButtons_data()
    {
        QTest::addColumn<unsigned>("buttons");
        QTest::addColumn<unsigned>("def");
        QTest::addColumn<unsigned>("esc");
        QTest::newRow("ok") << unsigned(mbOK) << unsigned(mbOK) << unsigned(mbOK);
        QTest::newRow("yes/no") << unsigned(mbYes | mbNo) << unsigned(mbYes) << unsigned(mbNo);
        QTest::newRow("yes/no/cancel") << unsigned(mbYes | mbNo | mbCancel) << unsigned(mbYes) << unsigned(mbCancel);
        QTest::newRow("ok/cancel") << unsigned(mbOK | mbCancel) << unsigned(mbOK) << unsigned(mbCancel);
        // With neither No nor Cancel in the mask, Retry is expected for both roles, so Escape on
        // this box means Retry and not Abort.
        QTest::newRow("abort/retry/ignore") << unsigned(mbAbort | mbRetry | mbIgnore) << unsigned(mbRetry)
                                            << unsigned(mbRetry);
    }
    void defaultAndEscapeButtons()
    {
        QFETCH(unsigned, buttons);
        QFETCH(unsigned, def);
        QFETCH(unsigned, esc);
        QCOMPARE(unsigned(MessageDialog::defaultButton(buttons)), def);
        QCOMPARE(unsigned(MessageDialog::escapeButton(buttons)), esc);
    }

    void buttonsInFixedOrderAndEscapeAnswers()
    {
        // The mask is written Cancel, No, Yes, but a bit mask carries no order: the checks below
        // expect Yes, No, Cancel, the box's own sequence.
        MessageDialog form(nullptr, QStringLiteral("Line one\r\nLine two"), MessageType::Confirmation,
                          mbCancel | mbNo | mbYes);
        const auto buttons = form.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->objectName(), QStringLiteral("Yes"));
        QCOMPARE(buttons[1]->objectName(), QStringLiteral("No"));
        QCOMPARE(buttons[2]->objectName(), QStringLiteral("Cancel"));
        QVERIFY(buttons[0]->isDefault());
        // exec() blocks in its own event loop, so the key press has to be scheduled first; the
        // zero timer fires once that loop runs.
        QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
        form.exec();
        QCOMPARE(form.pressed(), mbCancel);
    }

    void clickedButtonIsTheAnswer()
    {
        MessageDialog form(nullptr, QStringLiteral("Save?"), MessageType::Confirmation, mbYes | mbNo);
        QTimer::singleShot(0, &form, [&form] { form.findChild<QPushButton*>(QStringLiteral("No"))->click(); });
        form.exec();
        QCOMPARE(form.pressed(), mbNo);
    }

    void queuedAnswersAndObserver()
    {
        QStringList seen;
        // The lambda holds a reference to the local list, hence the empty observer set at the end,
        // before the list goes out of scope.
        MessageService::setObserver([&seen](const QString& text, MessageType, MessageButtons) { seen << text; });
        // Answers leave the queue in the order they entered: No goes to "first", Yes to "second",
        // and then the queue is empty.
        MessageService::setNextAnswer(mbNo);
        MessageService::setNextAnswer(mbYes);
        QCOMPARE(messageBox(QStringLiteral("first"), MessageType::Confirmation, mbYes | mbNo), mbNo);
        QCOMPARE(messageBox(QStringLiteral("second"), MessageType::Confirmation, mbYes | mbNo), mbYes);
        QVERIFY(!MessageService::hasQueuedAnswer());
        QCOMPARE(seen, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        // The core's questions go through the same box.
        MessageService::setNextAnswer(mbYes);
        const auto ask = coreMessageCallback();
        QVERIFY(ask("Convert?", tvx::UserMessageKind::Confirmation, tvx::UserMessageButtons::YesNo) == tvx::MessageAnswer::Yes);
        MessageService::setObserver({});
    }

    void queuedFileNames()
    {
        FileDialogs::setNextFileName(QStringLiteral("/tmp/a.ccf"));
        // A null name in the queue plays the part of a cancelled dialog; it is second, so the save
        // call gets it.
        FileDialogs::setNextFileName(QString());
        QCOMPARE(FileDialogs::getOpenFileName(nullptr, {}, {}, QStringLiteral("All Files (*.*)|*.*")),
                 QStringLiteral("/tmp/a.ccf"));
        QVERIFY(FileDialogs::getSaveFileName(nullptr, {}, {}, {}).isEmpty()); // cancelled
    }
};

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
