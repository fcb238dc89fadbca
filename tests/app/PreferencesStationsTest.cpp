// The Stations page: the station checks in order, new stations and their zone,
// the default station, deleting stations, and leaving a station being edited.
#include "PreferencesFixture.h"

// The tests follow a change through three stages. Altering an editor makes the page editing(),
// post() runs the checks and stores the record in m_stations, and apply() writes the lists to the
// settings file. In the fixture, row 0 is KAAA Rock, the default station, and row 1 is KBBB Jazz.
class PreferencesStationsTest final : public PreferencesFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row as well as each test, so a row never
    // sees the folder or lists of the one before.
    void init() { setUpHome(); }
    void cleanup() { tearDownHome(); }

    void stationChecksRunInOrder_data()
    {
        QTest::addColumn<QStringList>("blank"); // editors emptied
        QTest::addColumn<QString>("logPath");
        QTest::addColumn<int>("answer");        // to the invalid log path question; 0: none asked
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("row");
        // Three editors are blank here but a single message is expected, which proves the checks
        // stop at the first failure. The next rows blank fewer editors and so reach the later
        // checks.
        QTest::newRow("name first") << QStringList{"edtStnName", "edtStnID", "edtStnNo"} << "" << 0
                                    << "Stations: You must enter a Station Name value." << "rowStnName";
        QTest::newRow("call letters") << QStringList{"edtStnID", "edtStnNo"} << "" << 0
                                      << "Stations: You must enter Call Letters." << "rowStnID";
        QTest::newRow("station number") << QStringList{"edtStnNo", "edtLogPath"} << "" << 0
                                        << "Stations: You must enter a Station Number." << "rowStnNo";
        QTest::newRow("log path") << QStringList{"edtLogPath"} << "" << 0 << "Stations: You must enter a Log Path."
                                  << "rowLogPath";
        QTest::newRow("invalid log path, no") << QStringList{} << "/no/such/folder" << int(mbNo)
                                              << "Stations: The Log Path is invalid.\r\nOK to Continue?" << "rowLogPath";
        // Cancel and No end alike: the page stays in editing on the log path row. The Yes answer
        // is covered by invalidLogPathStoredAfterYes().
        QTest::newRow("invalid log path, cancel") << QStringList{} << "/no/such/folder" << int(mbCancel)
                                                  << "Stations: The Log Path is invalid.\r\nOK to Continue?" << "rowLogPath";
    }

    void stationChecksRunInOrder()
    {
        QFETCH(QStringList, blank);
        QFETCH(QString, logPath);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, row);
        writeFixture();
        auto dialog = open();
        // Kept to show at the end that the refused Apply left the file unchanged, byte for byte.
        const QByteArray before = readFile(settingsFile());
        for (const QString& name : blank)
            edit(*dialog, name.toLatin1())->clear();
        if (!logPath.isEmpty())
            edit(*dialog, "edtLogPath")->setText(logPath);
        // Changing an editor's text from code is enough to start an edit.
        QVERIFY(dialog->stationsPage()->editing());
        // The answer has to be queued before the click, since the box comes up inside it. Rows
        // with 0 show a plain message, which takes OK.
        if (answer)
            MessageService::setNextAnswer(MessageButton(answer));
        else
            MessageService::setNextAnswer(mbOK);
        // Apply runs the station checks first, from any page.
        dialog->pages()->setCurrentIndex(PreferencesDialog::pgMiscellaneous);
        button(*dialog, "btnApply")->click();
        QCOMPARE(m_boxes, QStringList{message});
        // Apply was pressed on the Miscellaneous page, so the failed check must have brought the
        // Stations page forward and focused the offending row.
        QCOMPARE(dialog->pages()->currentIndex(), int(PreferencesDialog::pgStations));
        QCOMPARE(dialog->stationsPage()->grid()->currentRowName(), row);
        QVERIFY(dialog->stationsPage()->editing());
        // A failed check stores nothing: even in the rows that blank the call letters, the list
        // still holds KAAA-FM.
        QCOMPARE(QString::fromStdString(m_stations.row(0).text(scID)), QString("KAAA-FM"));
        QCOMPARE(readFile(settingsFile()), before);
    }

    void enterAndTabMoveToTheNextRow()
    {
        writeFixture();
        auto dialog = open();
        // Keyboard focus is given to widgets of the active window, and the grid's current row is
        // expected to follow the focus.
        QApplication::setActiveWindow(dialog.get());
        auto* grid = dialog->stationsPage()->grid();
        grid->focusRow("rowStnName");
        QCOMPARE(grid->currentRowName(), QString("rowStnName"));
        QTest::keyClick(edit(*dialog, "edtStnName"), Qt::Key_Return);
        QCOMPARE(grid->currentRowName(), QString("rowStnID"));
        QTest::keyClick(edit(*dialog, "edtStnID"), Qt::Key_Tab);
        QCOMPARE(grid->currentRowName(), QString("rowStnNo"));
        // Qt delivers Shift+Tab as its own key, Key_Backtab, with the Shift modifier.
        QTest::keyClick(edit(*dialog, "edtStnNo"), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->currentRowName(), QString("rowStnID"));
        // The hidden inventory rows and the read-only zone name are passed over.
        grid->focusRow("rowLogPath");
        QTest::keyClick(edit(*dialog, "edtLogPath"), Qt::Key_Return);
        QCOMPARE(grid->currentRowName(), QString("rowTimeZoneName"));
        // Moving between rows changes no value, so it must not start an edit.
        QVERIFY(!dialog->stationsPage()->editing());
    }

    void logPathButtonBrowsesForAFolder()
    {
        writeFixture();
        auto dialog = open();
        const QString other = home() + "/other";
        QVERIFY(QDir().mkpath(other));
        // Queued in place of the folder chooser's result, so it must be set before the click.
        FileDialogs::setNextFileName(other);
        button(*dialog, "btnLogPath")->click();
        QCOMPARE(edit(*dialog, "edtLogPath")->text(), QDir::toNativeSeparators(other));
        // A folder picked by browsing counts as an edit, just as typed text does.
        QVERIFY(dialog->stationsPage()->editing());
        FileDialogs::setNextFileName(QString()); // cancelled: the path stays
        button(*dialog, "btnLogPath")->click();
        QCOMPARE(edit(*dialog, "edtLogPath")->text(), QDir::toNativeSeparators(other));
    }

    void leavingAStationThatFailsItsChecksStaysOnIt()
    {
        writeFixture();
        auto dialog = open();
        auto* select = dialog->findChild<QComboBox*>("cbxSelectStation");
        edit(*dialog, "edtStnID")->clear();
        MessageService::setNextAnswer(mbOK);
        select->setCurrentIndex(1);
        // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the
        // test emits it to act as the user.
        emit select->activated(1);
        QCOMPARE(m_boxes, QStringList{"Stations: You must enter Call Letters."});
        // The failed check also puts the selector back, so it again names the station shown in the
        // editors.
        QCOMPARE(select->currentIndex(), 0);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KAAA Rock"));
        QVERIFY(dialog->stationsPage()->editing());
        // Cancel drops the edit; the list then moves freely.
        dialog->stationsPage()->cancel();
        QCOMPARE(edit(*dialog, "edtStnID")->text(), QString("KAAA-FM"));
        select->setCurrentIndex(1);
        emit select->activated(1);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KBBB Jazz"));
        // The cancelled edit never reached the list, and moving to another station is no change
        // either.
        QVERIFY(!dialog->stationsPage()->modified());
    }

    void invalidLogPathStoredAfterYes()
    {
        writeFixture();
        auto dialog = open();
        edit(*dialog, "edtLogPath")->setText("/no/such/folder");
        MessageService::setNextAnswer(mbYes);
        // post() runs the same checks as Apply but stops at the list; Yes lets the path through
        // although no such folder exists.
        QVERIFY(dialog->stationsPage()->post());
        QCOMPARE(m_boxes, QStringList{"Stations: The Log Path is invalid.\r\nOK to Continue?"});
        QCOMPARE(QString::fromStdString(m_stations.row(0).text(scLogPath)), QString("/no/such/folder"));
        // modified() tells that the list has a stored change, whereas editing() is about values
        // still in the editors.
        QVERIFY(dialog->stationsPage()->modified());
    }

    void newStationStartsWithTheLocalZone()
    {
        writeFixture();
        auto dialog = open();
        auto* page = dialog->stationsPage();
        page->insert();
        // insert() opens a record in the editors; the list grows when post() accepts it, as the
        // count of 3 below shows.
        QCOMPARE(page->editState(), PreferencesStationsPage::EditState::Insert);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("< Enter New Station Name >"));
        QCOMPARE(page->grid()->currentRowName(), QString("rowStnName"));
        // Follows from the zone handed to open(): America/New_York is matched to the Windows zone
        // name "Eastern Standard Time".
        QCOMPARE(edit(*dialog, "edtTimeZoneName")->text(), QString("Eastern Standard Time"));
        QCOMPARE(dialog->findChild<QComboBox*>("cbxTimeZone")->currentIndex(), dialog->localTimeZone());
        // The new station gets its GUID at insert time, before anything is typed.
        QVERIFY(!edit(*dialog, "edtStnGUID")->text().isEmpty());
        edit(*dialog, "edtStnName")->setText("KCCC News");
        edit(*dialog, "edtStnID")->setText("KCCC");
        edit(*dialog, "edtStnNo")->setText("c3");
        QCOMPARE(edit(*dialog, "edtStnNo")->text(), QString("c3")); // typed keys are upper-cased; see below
        QTest::keyClicks(edit(*dialog, "edtStnNo"), "x", Qt::NoModifier);
        edit(*dialog, "edtStnNo")->clear();
        // Real key events are needed here: "c3" typed becomes "C3", while the same text given to
        // setText() above stays "c3".
        QTest::keyClicks(edit(*dialog, "edtStnNo"), "c3");
        QCOMPARE(edit(*dialog, "edtStnNo")->text(), QString("C3"));
        edit(*dialog, "edtLogPath")->setText(logs());
        // The log folder exists and the other fields are filled, so no box comes up and no answer
        // is queued.
        QVERIFY(page->post());
        QCOMPARE(m_stations.count(), 3);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 3"));
        // Sorted by name, and the editor stays on the new station.
        QCOMPARE(QString::fromStdString(m_stations.row(2).text(scName)), QString("KCCC News"));
        // By name the order is KAAA Rock, KBBB Jazz, KCCC News, which puts the new station at
        // index 2.
        QCOMPARE(page->currentIndex(), 2);
        QCOMPARE(QString::fromStdString(m_stations.row(2).text(scNo)), QString("C3"));
    }

    void aStationWithoutZoneFailsTheZoneCheck()
    {
        writeFixture();
        {
            // The inner scope closes the file before open() loads it. Index 01 is KBBB Jazz, so
            // the default station keeps its zone.
            IniFile ini(settingsPath());
            ini.writeString("Stations", "TimeZoneName_01", "");
            ini.writeString("Stations", "TimeZoneText_01", "");
        }
        auto dialog = open();
        auto* page = dialog->stationsPage();
        // Moves to KBBB Jazz, the station whose zone was blanked.
        page->last();
        auto* zones = dialog->findChild<QComboBox*>("cbxTimeZone");
        // With no stored zone the list has no selection, rather than falling back to the machine's
        // zone as a new station does.
        QCOMPARE(zones->currentIndex(), -1);
        // Any small change will do: it puts the record into editing, so that post() has something
        // to check.
        edit(*dialog, "edtStnID")->setText("KBBB");
        MessageService::setNextAnswer(mbOK);
        QVERIFY(!page->post());
        QCOMPARE(m_boxes, QStringList{"Stations: You must select a Time Zone."});
        QCOMPARE(page->grid()->currentRowName(), QString("rowTimeZone"));
        // The "..." button picks the machine's zone, and the station goes through.
        button(*dialog, "btnLocalTimeZone")->click();
        QCOMPARE(zones->currentIndex(), dialog->localTimeZone());
        QCOMPARE(edit(*dialog, "edtTimeZoneName")->text(), QString("Eastern Standard Time"));
        // A zone with daylight saving presets "Station Observes DST"; one without clears it.
        auto* observes = dialog->findChild<QCheckBox*>("chkObserveDST");
        QVERIFY(observes->isChecked());
        int phoenix = -1;
        // Finds the zone by its text, so the test doesn't depend on its position; the loop ends at
        // the first match.
        for (int i = 0; i < zones->count() && phoenix < 0; ++i)
            if (zones->itemText(i).contains("(Phoenix)"))
                phoenix = i;
        QVERIFY(phoenix >= 0);
        // The check box follows the zone on a change of index alone; unlike the station selector,
        // no activated() signal is needed.
        zones->setCurrentIndex(phoenix);
        QVERIFY(!observes->isChecked());
        zones->setCurrentIndex(dialog->localTimeZone());
        QVERIFY(observes->isChecked());
        // The navigator's glyph buttons say what they do to a screen reader.
        QCOMPARE(dialog->findChild<QToolButton*>("nbPost")->accessibleName(), QString("Save the changes to the record"));
        QCOMPARE(dialog->findChild<QToolButton*>("nbCancel")->accessibleName(),
                 QString("Discard the changes to the record"));
        QVERIFY(page->post());
        QCOMPARE(QString::fromStdString(m_stations.row(1).text(scTimeZoneName)), QString("Eastern Standard Time"));
        // Both zone fields are stored from the one selection: the zone name and the display text
        // of the list entry.
        QCOMPARE(QString::fromStdString(m_stations.row(1).text(scTimeZoneText)), zones->currentText());
    }

    void deletingTheDefaultStationThenApplyAsksToAssignOne_data()
    {
        QTest::addColumn<int>("assign");
        QTest::newRow("yes: pick one") << int(mbYes);
        QTest::newRow("no: save without") << int(mbNo);
    }

    void deletingTheDefaultStationThenApplyAsksToAssignOne()
    {
        QFETCH(int, assign);
        writeFixture();
        auto dialog = open();
        // Deleting the default station asks its own question, answered with Yes; other stations
        // get "Delete record?", answered with OK.
        MessageService::setNextAnswer(mbYes);
        dialog->stationsPage()->remove();
        QCOMPARE(m_boxes, QStringList{"You are about to delete the Default Station.\r\nThe Default Station will be "
                                      "cleared.\r\nAre you sure you want to delete the Default Station?"});
        QCOMPARE(m_stations.count(), 1);
        QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: NOT ASSIGNED"));
        // Clearing the default leaves the null GUID rather than an empty text, and that is also
        // what gets saved.
        QCOMPARE(dialog->stationsPage()->defaultStationGUID(), kNull);

        m_boxes.clear();
        MessageService::setNextAnswer(MessageButton(assign));
        // Only the Yes branch shows a second box. An OK queued for the No branch would be left
        // over and fail the test in tearDownHome().
        if (assign == mbYes)
            MessageService::setNextAnswer(mbOK);
        dialog->pages()->setCurrentIndex(PreferencesDialog::pgCartCategories);
        const bool applied = dialog->apply();
        const QString question = "Stations: No default station is assigned.\r\nDo you want to assign one?";
        // Opened after apply(), so it reads the file as the save left it.
        const IniFile ini(settingsPath());
        if (assign == mbYes) {
            QVERIFY(!applied);
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(m_boxes, (QStringList{question, "Select the station, then click [Set Default Station] button."}));
            QCOMPARE(dialog->pages()->currentIndex(), int(PreferencesDialog::pgStations));
            // The list in memory is down to one station, yet the file still says 2: choosing to
            // assign a default stops the whole save.
            QCOMPARE(ini.readInteger("Stations", "Count", 0), 2);
        } else {
            QVERIFY(applied);
            QCOMPARE(m_boxes, QStringList{question});
            QCOMPARE(ini.readInteger("Stations", "Count", 0), 1);
            QCOMPARE(QString::fromStdString(ini.readString("General", "DefaultStationGUID", "")), kNull);
            // The fallback "x" differs from the expected value, so a missing key can't pass for a
            // saved one.
            QCOMPARE(QString::fromStdString(ini.readString("General", "DefaultStation", "x")), QString());
        }
    }

    void deletingAnotherStationAsksDeleteRecord()
    {
        writeFixture();
        auto dialog = open();
        dialog->stationsPage()->last();
        // Cancel must leave the record in place; the same deletion is then repeated with OK, which
        // explains the two identical questions below.
        MessageService::setNextAnswer(mbCancel);
        dialog->stationsPage()->remove();
        QCOMPARE(m_stations.count(), 2);
        MessageService::setNextAnswer(mbOK);
        dialog->stationsPage()->remove();
        QCOMPARE(m_boxes, (QStringList{"Delete record?", "Delete record?"}));
        QCOMPARE(m_stations.count(), 1);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 1"));
        QCOMPARE(dialog->findChild<QComboBox*>("cbxSelectStation")->count(), 1);
    }

    void aDefaultStationThatIsGoneStopsTheSave()
    {
        // The default's GUID is changed to one no station has, while its name still matches KAAA
        // Rock. The save must fail, so the default is looked up by GUID and the name serves for
        // the message.
        writeFixture();
        { IniFile(settingsPath()).writeString("General", "DefaultStationGUID", "{CCCCCCCC-0000-0000-0000-000000000003}"); }
        auto dialog = open();
        // An unrelated change on another page, made so the last check can show that nothing of it
        // was saved either.
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        MessageService::setNextAnswer(mbOK);
        QVERIFY(!dialog->apply());
        QCOMPARE(m_boxes, QStringList{"Stations: The assigned default station does not exist.\r\n[ KAAA Rock ]\r\n"
                                      "Select a new Default Station."});
        QVERIFY(!IniFile(settingsPath()).valueExists("OpenDlg", "EnableDoubleClick"));
    }

    void deletingAllStationsAndConfirmingSavesAnEmptyList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(mbYes);
        QTest::newRow("no") << int(mbNo);
        QTest::newRow("cancel") << int(mbCancel);
    }

    void deletingAllStationsAndConfirmingSavesAnEmptyList()
    {
        QFETCH(int, answer);
        writeFixture();
        auto dialog = open();
        MessageService::setNextAnswer(mbYes); // the default station
        // Row 0 is the default station, so the first deletion asks about that; the one left is an
        // ordinary station and takes the plain question.
        dialog->stationsPage()->remove();
        MessageService::setNextAnswer(mbOK); // "Delete record?"
        dialog->stationsPage()->remove();
        QCOMPARE(m_stations.count(), 0);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 0"));
        // With no record left there is nothing to edit or make the default, so these controls are
        // disabled.
        QVERIFY(!dialog->findChild<QPushButton*>("btnSetDefaultStation")->isEnabled());
        QVERIFY(!edit(*dialog, "edtStnName")->isEnabled());
        m_boxes.clear();
        MessageService::setNextAnswer(MessageButton(answer));
        // Yes alone lets the save go on; No and Cancel both make apply() return false.
        QCOMPARE(dialog->apply(), answer == mbYes);
        QCOMPARE(m_boxes, QStringList{"Stations: No Stations are defined.\r\nOK to continue?"});
        IniFile ini(settingsPath());
        // Saving an empty list removes the whole [Stations] section instead of writing a count of
        // 0.
        QCOMPARE(ini.sectionExists("Stations"), answer != mbYes);
        // Reloads from the file: after Yes there are 0 stations, and after No or Cancel the
        // original 2 come back.
        loadStationsInfo(m_stations, settingsPath(), kStationsSection, false);
        QCOMPARE(m_stations.count(), answer == mbYes ? 0 : 2);
    }

    void exportWithoutStationsSaysSo()
    {
        // Without writeFixture() the new folder has no settings file, so both lists start empty.
        // No file name is queued, as the export is expected to stop at the message.
        auto dialog = open();
        MessageService::setNextAnswer(mbOK);
        dialog->stationsPage()->exportStations();
        QCOMPARE(m_boxes, QStringList{"There are no stations to export."});
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PreferencesStationsTest)
#include "PreferencesStationsTest.moc"
