// The preferences dialog as a whole: opening and closing, Apply and Close, the
// password lock and its dialogs, the save of the dialog's keys, and the main
// window's Preferences command around it.
#include "PreferencesFixture.h"

class PreferencesDialogTest final : public PreferencesFixture {
    Q_OBJECT

private slots:
    void init() { setUpHome(); }
    void cleanup() { tearDownHome(); }

    void openingShowsTheFirstStationAndWritesNothingOnClose()
    {
        writeFixture();
        const QByteArray before = readFile(settingsFile());
        auto window = startMain();
        const QByteArray atStart = readFile(settingsFile());
        bool seen = false;
        onModal<PreferencesDialog>([&seen](PreferencesDialog* dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QString("Tallyvox Preferences"));
            QCOMPARE(dialog->pages()->currentIndex(), int(PreferencesDialog::pgStations));
            QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 2"));
            QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: KAAA Rock"));
            QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KAAA Rock"));
            QCOMPARE(dialog->findChild<QComboBox*>("cbxSelectStation")->currentText(), QString("KAAA Rock"));
            QVERIFY(!button(*dialog, "btnApply")->isEnabled());
            QVERIFY(dialog->findChild<QPushButton*>("btnSetDefaultStation")->isEnabled());
            QCOMPARE(dialog->categoriesPage()->currentListRow(), 0);
            button(*dialog, "btnClose")->click();
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QVERIFY(seen);
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(readFile(settingsFile()), atStart);
        QCOMPARE(atStart, before);
        QCOMPARE(window->stations().count(), 2);
    }

    void appliedChangesReachTheMainWindow()
    {
        writeFixture();
        auto window = startMain();
        onModal<PreferencesDialog>([](PreferencesDialog* dialog) {
            auto* page = dialog->stationsPage();
            page->next(); // KBBB Jazz
            page->setDefaultStationFromShown();
            QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: KBBB Jazz"));
            edit(*dialog, "edtStnName")->setText("KBBB Smooth Jazz");
            QVERIFY(button(*dialog, "btnApply")->isEnabled());
            // The rename of the default station reaches the label once stored.
            QVERIFY(page->post());
            QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: KBBB Smooth Jazz"));
            button(*dialog, "btnApply")->click();
            QVERIFY(!button(*dialog, "btnApply")->isEnabled());
            button(*dialog, "btnClose")->click();
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(window->defaultStationGUID(), kGuidB);
        QCOMPARE(window->defaultStationName(), QString("KBBB Smooth Jazz"));
        QCOMPARE(QString::fromStdString(window->stations().row(1).text(scName)), QString("KBBB Smooth Jazz"));
    }

    void unsavedEditsAreDroppedByTheReload()
    {
        writeFixture();
        auto window = startMain();
        const QByteArray atStart = readFile(settingsFile());
        onModal<PreferencesDialog>([](PreferencesDialog* dialog) {
            edit(*dialog, "edtStnID")->setText("KZZZ-FM");
            QVERIFY(dialog->stationsPage()->post());
            MessageService::setNextAnswer(mbNo); // "Your preferences have changed..."
            button(*dialog, "btnClose")->click();
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(m_boxes, QStringList{"Your preferences have changed. Do you wish to save them?"});
        QCOMPARE(readFile(settingsFile()), atStart);
        QCOMPARE(QString::fromStdString(window->stations().row(0).text(scID)), QString("KAAA-FM"));
    }

    void deletingTheDefaultStationIsLogged()
    {
        writeFixture();
        auto window = startMain();
        onModal<PreferencesDialog>([](PreferencesDialog* dialog) {
            MessageService::setNextAnswer(mbYes); // delete the default station
            dialog->stationsPage()->remove();
            MessageService::setNextAnswer(mbNo); // do not save
            button(*dialog, "btnClose")->click();
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(window->stations().count(), 2); // reloaded: nothing was saved
        window.reset();
        QStringList lines;
        for (const QString& line : QString::fromUtf8(readFile(home() + "/Tallyvox_EventLog.txt")).split('\n'))
            lines << line.mid(24).trimmed();
        QVERIFY2(lines.contains("[Tallyvox] Preferences: Default Station \"KAAA Rock\" deleted, Default Station "
                                "properties cleared."),
                 qPrintable(lines.join('\n')));
        QVERIFY(!lines.contains("[Tallyvox] Preferences updated."));
    }

    void closeWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes saves and closes") << int(mbYes) << true << true;
        QTest::newRow("no closes") << int(mbNo) << true << false;
        QTest::newRow("cancel stays") << int(mbCancel) << false << false;
    }

    void closeWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        writeFixture();
        auto dialog = open();
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        MessageService::setNextAnswer(MessageButton(answer));
        button(*dialog, "btnClose")->click();
        QCOMPARE(m_boxes, QStringList{"Your preferences have changed. Do you wish to save them?"});
        QCOMPARE(dialog->isVisible(), !closed);
        QCOMPARE(dialog->saved(), saved);
        QCOMPARE(IniFile(settingsPath()).readBool("OpenDlg", "EnableDoubleClick", false), saved);
    }

    void securityCancelledWithoutPasswordLeavesTheBoxClear()
    {
        writeFixture();
        auto dialog = open();
        auto* box = dialog->findChild<QCheckBox*>("chkSecEnb");
        setPassword("", "", false);
        box->setChecked(true);
        QVERIFY(!box->isChecked());
        QVERIFY(!button(*dialog, "btnApply")->isEnabled());
    }

    void securityCancelledWithAStoredPasswordStaysChecked()
    {
        writeFixture("SecEnb=True\nSecPwd=" + QString::fromStdString(hashPassword("secret")) + "\n");
        auto dialog = open();
        auto* box = dialog->findChild<QCheckBox*>("chkSecEnb");
        QVERIFY(box->isChecked());
        box->setChecked(false);
        setPassword("", "", false);
        box->setChecked(true);
        QVERIFY(box->isChecked());
        QVERIFY(dialog->apply());
        const std::string stored = IniFile(settingsPath()).readString("General", "SecPwd", "");
        QVERIFY(verifyPassword("secret", stored));
    }

    void passwordDialogRefusals_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("different") << "abc" << "abd" << "Passwords do not match. Try again.";
        QTest::newRow("confirm empty") << "abc" << "" << "Passwords do not match. Try again.";
        QTest::newRow("blank") << "" << "" << "The password cannot be blank.";
        QTest::newRow("blank first") << "" << "abc" << "The password cannot be blank.";
    }

    void passwordDialogRefusals()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        NewPasswordDialog dialog;
        dialog.show();
        dialog.findChild<QLineEdit*>("edtPassword")->setText(first);
        dialog.findChild<QLineEdit*>("edtConfirm")->setText(second);
        MessageService::setNextAnswer(mbOK);
        dialog.findChild<QPushButton*>("btnOK")->click();
        QCOMPARE(m_boxes, QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void passwordWithCapitalsOpensAsTyped()
    {
        writeFixture();
        {
            auto dialog = open();
            setPassword("SeCret", "SeCret");
            dialog->findChild<QCheckBox*>("chkSecEnb")->setChecked(true);
            QVERIFY(dialog->findChild<QCheckBox*>("chkSecEnb")->isChecked());
            QVERIFY(dialog->apply());
        }
        QCOMPARE(m_boxes, QStringList{});
        const IniFile ini(settingsPath());
        QVERIFY(ini.readBool("General", "SecEnb", false));
        const std::string stored = ini.readString("General", "SecPwd", "");
        QVERIFY(stored.find("ecret") == std::string::npos); // never in the clear
        QVERIFY(verifyPassword("SeCret", stored));
        QVERIFY(!verifyPassword("secret", stored));

        // The main window's lock: other capitals refused, the password as set accepted.
        auto window = startMain();
        int opened = 0;
        answerPassword("secret");
        MessageService::setNextAnswer(mbOK);
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(m_boxes, QStringList{"Invalid Password"});
        answerPassword("SeCret");
        QTimer::singleShot(0, qApp, [&opened] {
            onModal<PreferencesDialog>([&opened](PreferencesDialog* dialog) {
                ++opened;
                button(*dialog, "btnClose")->click();
            });
        });
        window->findChild<QAction*>("mnuPreferences")->trigger();
        QCOMPARE(opened, 1);
    }

    void securityOffRemovesSecPwd()
    {
        writeFixture("SecEnb=True\nSecPwd=" + QString::fromStdString(hashPassword("secret")) + "\n");
        auto dialog = open();
        dialog->findChild<QCheckBox*>("chkSecEnb")->setChecked(false);
        QVERIFY(button(*dialog, "btnApply")->isEnabled());
        QVERIFY(dialog->apply());
        const IniFile ini(settingsPath());
        QVERIFY(!ini.readBool("General", "SecEnb", true));
        QVERIFY(!ini.valueExists("General", "SecPwd"));
    }

    void securityOnWithoutAnyPasswordIsRefused()
    {
        writeFixture("SecEnb=True\n"); // on, but no stored password
        auto dialog = open();
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        MessageService::setNextAnswer(mbOK);
        QVERIFY(!dialog->apply());
        QCOMPARE(m_boxes, QStringList{"User Interface: There is a problem with your password settings.\r\nRe-do them."});
        QCOMPARE(dialog->pages()->currentIndex(), int(PreferencesDialog::pgMiscellaneous));
    }

    void saveWritesTheDialogKeysAndCarriesTheHiddenOnes()
    {
        writeFixture("EventLogMaxSize=1500\nEventLogDetail=2\nOldStyleLogLength=yes\n");
        { IniFile(settingsPath()).writeString("Colors", "LogFontName", "Courier New"); }
        auto dialog = open();
        QCOMPARE(dialog->findChild<QSpinBox*>("seEventLogMaxSize")->value(), 1500);
        auto* size = dialog->findChild<QSpinBox*>("seEventLogMaxSize");
        QCOMPARE(size->minimum(), 500);
        QCOMPARE(size->maximum(), 5000);
        QCOMPARE(size->singleStep(), 100);
        size->setValue(3000);
        dialog->findChild<QAbstractButton*>("rbLogDetail4")->click();
        QVERIFY(dialog->apply());
        const IniFile ini(settingsPath());
        QCOMPARE(ini.readInteger("General", "EventLogMaxSize", 0), 3000);
        QCOMPARE(ini.readInteger("General", "EventLogDetail", 0), 4);
        QCOMPARE(ini.readString("General", "OldStyleLogLength", ""), std::string("True"));
        QCOMPARE(ini.readString("General", "ForceLogSaveTimeStamp", ""), std::string("False"));
        QCOMPARE(ini.readString("Colors", "LogFontName", ""), std::string("Courier New"));
        QCOMPARE(ini.readString("Colors", "ProbCartFG", ""), std::string("clRed"));
        QCOMPARE(ini.readString("Colors", "LogNoteBG", ""), std::string("clYellow"));
        QCOMPARE(ini.readString("General", "DefaultStation", ""), std::string("KAAA Rock"));
        // The lists were not touched, so they were not rewritten.
        QCOMPARE(ini.readString("Cart Masks", "Masks1", ""), std::string("2###,3###"));
        QVERIFY(dialog->saved());
    }

    void helpTopicFollowsThePage()
    {
        auto dialog = open();
        const int topics[] = {15007, 15008, 15064, 15010};
        for (int page = 0; page < 4; ++page) {
            dialog->pages()->setCurrentIndex(page);
            QCOMPARE(dialog->helpTopic(), topics[page]);
        }
    }

    void pagesShowTheirRows()
    {
        writeFixture();
        auto dialog = open();
        const QString shots = qEnvironmentVariable("TALLYVOX_SHOTS");
        const auto visibleCaptions = [](PropertyGrid* grid) {
            QStringList captions;
            for (QTreeWidgetItemIterator it(grid); *it; ++it) {
                bool hidden = (*it)->isHidden();
                for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                    hidden = hidden || p->isHidden();
                if (!hidden)
                    captions << (*it)->text(0);
            }
            return captions;
        };
        QCOMPARE(visibleCaptions(dialog->stationsPage()->grid()),
                 (QStringList{"General", "Station Name", "Call Letters (XXXX-XX)", "Station Number", "Log Path",
                              "Time Zone Information", "Time Zone Name", "Select Time Zone for this Station",
                              "Station Observes DST"}));
        QCOMPARE(visibleCaptions(dialog->miscGrid()),
                 (QStringList{"Security Preferences", "Enable Configuration Security", "Application Event Logging",
                              "Maximum Log Size (KB)", "Event Log Detail Level"}));
        // Captions are never cut: the column is 200 pixels or as wide as the widest caption needs.
        for (PropertyGrid* grid : {dialog->stationsPage()->grid(), dialog->miscGrid()}) {
            QVERIFY(grid->columnWidth(0) >= PropertyGrid::kCaptionWidth);
            for (QTreeWidgetItemIterator it(grid); *it; ++it)
                if ((*it)->parent())
                    QVERIFY2(grid->fontMetrics().horizontalAdvance((*it)->text(0)) + 2 * grid->indentation() <
                                 grid->columnWidth(0),
                             qPrintable((*it)->text(0)));
        }
        QStringList menu;
        for (QAction* a : dialog->stationsPage()->contextMenu()->actions())
            if (!a->isSeparator())
                menu << a->text();
        QCOMPARE(menu, (QStringList{"Exand All", "Collapse All", "Export Station Info", "Import Station Info"}));
        QStringList tabs;
        for (int i = 0; i < dialog->pages()->count(); ++i)
            tabs << dialog->pages()->tabText(i);
        QCOMPARE(tabs, (QStringList{"Stations", "Cart Categories", "User Interface", "Miscellaneous", "Archive"}));
        if (shots.isEmpty())
            return;
        const char* names[] = {"stations", "categories", "userinterface", "misc"};
        for (int page = 0; page < 4; ++page) {
            dialog->pages()->setCurrentIndex(page);
            QTest::qWait(50);
            QVERIFY(dialog->grab().save(shots + "/prefs-" + names[page] + ".png"));
        }
        dialog->pages()->setCurrentIndex(PreferencesDialog::pgCartCategories);
        onModal<CartMaskPanel>([shots, &dialog](CartMaskPanel* panel) {
            QTest::qWait(50);
            QPixmap whole = dialog->grab();
            QPainter painter(&whole);
            painter.drawPixmap(dialog->mapFromGlobal(panel->pos()), panel->grab());
            painter.end();
            whole.save(shots + "/prefs-maskdropdown.png");
            panel->grab().save(shots + "/prefs-maskpanel.png");
            CartMaskEditDialog editor;
            editor.setCartMask("1###");
            editor.show();
            QTest::qWait(50);
            editor.grab().save(shots + "/editcartmask.png");
            panel->reject();
        });
        dialog->categoriesPage()->editMasks(dialog->categoriesPage()->grid()->model()->index(1, ccMasks));
        NewPasswordDialog pwd;
        pwd.show();
        QTest::qWait(50);
        pwd.grab().save(shots + "/pwdonly.png");
    }
};

QTEST_MAIN(PreferencesDialogTest)
#include "PreferencesDialogTest.moc"
