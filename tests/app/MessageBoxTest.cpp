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
        QCOMPARE(TMessageForm::captionFor(TMsgDlgType::Warning), QStringLiteral("Warning"));
        QCOMPARE(TMessageForm::captionFor(TMsgDlgType::Error), QStringLiteral("Error"));
        QCOMPARE(TMessageForm::captionFor(TMsgDlgType::Information), QStringLiteral("Information"));
        QCOMPARE(TMessageForm::captionFor(TMsgDlgType::Confirmation), QStringLiteral("Confirm"));
        QCOMPARE(TMessageForm::captionFor(TMsgDlgType::Custom), QStringLiteral("Tallyvox for XStudio/DCS/Maestro"));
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
        QTest::newRow("abort/retry/ignore") << unsigned(mbAbort | mbRetry | mbIgnore) << unsigned(mbRetry)
                                            << unsigned(mbRetry);
    }
    void defaultAndEscapeButtons()
    {
        QFETCH(unsigned, buttons);
        QFETCH(unsigned, def);
        QFETCH(unsigned, esc);
        QCOMPARE(unsigned(TMessageForm::defaultButton(buttons)), def);
        QCOMPARE(unsigned(TMessageForm::escapeButton(buttons)), esc);
    }

    void buttonsInFixedOrderAndEscapeAnswers()
    {
        TMessageForm form(nullptr, QStringLiteral("Line one\r\nLine two"), TMsgDlgType::Confirmation,
                          mbCancel | mbNo | mbYes);
        const auto buttons = form.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->objectName(), QStringLiteral("Yes"));
        QCOMPARE(buttons[1]->objectName(), QStringLiteral("No"));
        QCOMPARE(buttons[2]->objectName(), QStringLiteral("Cancel"));
        QVERIFY(buttons[0]->isDefault());
        QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
        form.exec();
        QCOMPARE(form.pressed(), mbCancel);
    }

    void clickedButtonIsTheAnswer()
    {
        TMessageForm form(nullptr, QStringLiteral("Save?"), TMsgDlgType::Confirmation, mbYes | mbNo);
        QTimer::singleShot(0, &form, [&form] { form.findChild<QPushButton*>(QStringLiteral("No"))->click(); });
        form.exec();
        QCOMPARE(form.pressed(), mbNo);
    }

    void queuedAnswersAndObserver()
    {
        QStringList seen;
        TMessageService::setObserver([&seen](const QString& text, TMsgDlgType, TMsgDlgButtons) { seen << text; });
        TMessageService::setNextAnswer(mbNo);
        TMessageService::setNextAnswer(mbYes);
        QCOMPARE(fMessageBox(QStringLiteral("first"), TMsgDlgType::Confirmation, mbYes | mbNo), mbNo);
        QCOMPARE(fMessageBox(QStringLiteral("second"), TMsgDlgType::Confirmation, mbYes | mbNo), mbYes);
        QVERIFY(!TMessageService::hasQueuedAnswer());
        QCOMPARE(seen, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        // The core's questions go through the same box.
        TMessageService::setNextAnswer(mbYes);
        const auto ask = CoreMessageCallback();
        QVERIFY(ask("Convert?", tvx::TMsgKind::Confirmation, tvx::TMsgButtons::YesNo) == tvx::TMsgAnswer::Yes);
        TMessageService::setObserver({});
    }

    void queuedFileNames()
    {
        TFileDialogs::setNextFileName(QStringLiteral("/tmp/a.ccf"));
        TFileDialogs::setNextFileName(QString());
        QCOMPARE(TFileDialogs::getOpenFileName(nullptr, {}, {}, QStringLiteral("All Files (*.*)|*.*")),
                 QStringLiteral("/tmp/a.ccf"));
        QVERIFY(TFileDialogs::getSaveFileName(nullptr, {}, {}, {}).isEmpty()); // cancelled
    }
};

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
