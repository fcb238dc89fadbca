// The Stations page: the station checks in order, new stations and their zone,
// the default station, deleting stations, and leaving a station being edited.
#include "PrefsFixture.h"

// Drives the Stations page through its named widgets and checks four results: the message boxes
// raised, the row made current, the stations held in m_stations and the settings file. A test that
// needs stations writes the fixture file first and then calls open(), since the dialog takes its
// stations from that file. Answers to message boxes are queued before the click or call that
// raises them, because the box is answered inside that call. The texts then collect in m_boxes, in
// order. Rows 0 and 1 start as KAAA Rock, the default station, and KBBB Jazz.
class PrefsStationsTest final : public TPrefsFixture {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around a test function and, for a data-driven one, around its
    // data rows one by one, so a row starts from a new SetUpHome.
    void init() { SetUpHome(); }
    void cleanup() { TearDownHome(); }

    // The order shows because several editors are blank at once: "name first" empties name, call
    // letters and number, yet expects just the name message. "station number" empties the log path
    // too, so the number has to be checked before the path.
    void stationChecksRunInOrder_data()
    {
        QTest::addColumn<QStringList>("blank"); // editors emptied
        QTest::addColumn<QString>("logPath");
        QTest::addColumn<int>("answer");        // to the invalid log path question; 0: none asked
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("row");
        QTest::newRow("name first") << QStringList{"edtStnName", "edtStnID", "edtStnNo"} << "" << 0
                                    << "Stations: You must enter a Station Name value." << "rowStnName";
        QTest::newRow("call letters") << QStringList{"edtStnID", "edtStnNo"} << "" << 0
                                      << "Stations: You must enter Call Letters." << "rowStnID";
        QTest::newRow("station number") << QStringList{"edtStnNo", "edtLogPath"} << "" << 0
                                        << "Stations: You must enter a Station Number." << "rowStnNo";
        QTest::newRow("log path") << QStringList{"edtLogPath"} << "" << 0 << "Stations: You must enter a Log Path."
                                  << "rowLogPath";
        // The two path rows blank nothing and set a path that does not exist. No and Cancel must
        // have the same outcome: the station is not stored.
        QTest::newRow("invalid log path, no") << QStringList{} << "/no/such/folder" << int(mbNo)
                                              << "Stations: The Log Path is invalid.\r\nOK to Continue?" << "rowLogPath";
        QTest::newRow("invalid log path, cancel") << QStringList{} << "/no/such/folder" << int(mbCancel)
                                                  << "Stations: The Log Path is invalid.\r\nOK to Continue?" << "rowLogPath";
    }

    // A failed check has to leave things as they were. Apply is clicked from another page;
    // afterwards the Stations page is shown with the failing row current, the edit is still open,
    // and neither the list nor the file has changed.
    void stationChecksRunInOrder()
    {
        QFETCH(QStringList, blank);
        QFETCH(QString, logPath);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, row);
        writeFixture();
        auto dialog = open();
        // Read after open(), so the comparison at the end covers what Apply does and not what
        // opening does.
        const QByteArray before = readFile(settingsFile());
        for (const QString& name : blank)
            edit(*dialog, name.toLatin1())->clear();
        if (!logPath.isEmpty())
            edit(*dialog, "edtLogPath")->setText(logPath);
        // Changing the editors from code must have opened an edit, or the same check after Apply
        // would not show that the edit was kept.
        QVERIFY(dialog->StationsPage()->Editing());
        // Rows with answer 0 meet a plain message that takes OK; the path rows meet a question and
        // bring their own button.
        if (answer)
            TMessageService::setNextAnswer(TMsgDlgBtn(answer));
        else
            TMessageService::setNextAnswer(mbOK);
        // Apply runs the station checks first, from any page.
        dialog->Pages()->setCurrentIndex(TfrmPrefs_v2::pgMiscellaneous);
        button(*dialog, "btnApply")->click();
        QCOMPARE(m_boxes, QStringList{message});
        QCOMPARE(dialog->Pages()->currentIndex(), int(TfrmPrefs_v2::pgStations));
        QCOMPARE(dialog->StationsPage()->Grid()->CurrentRowName(), row);
        QVERIFY(dialog->StationsPage()->Editing());
        // In the "call letters" row edtStnID is empty by now, yet the list must still hold
        // KAAA-FM: editor text reaches it after the checks pass.
        QCOMPARE(QString::fromStdString(m_stations.Row(0).Text(scID)), QString("KAAA-FM"));
        QCOMPARE(readFile(settingsFile()), before);
    }

    // Return and Tab step forward, Shift+Tab steps back: name, call letters, number, then call
    // letters again. Moving through the rows must not open an edit, which the last check covers.
    void enterAndTabMoveToTheNextRow()
    {
        writeFixture();
        auto dialog = open();
        // Keyboard focus belongs to the active window, so the dialog is made active before rows
        // are focused and keys sent.
        QApplication::setActiveWindow(dialog.get());
        auto* grid = dialog->StationsPage()->Grid();
        grid->FocusRow("rowStnName");
        QCOMPARE(grid->CurrentRowName(), QString("rowStnName"));
        QTest::keyClick(edit(*dialog, "edtStnName"), Qt::Key_Return);
        QCOMPARE(grid->CurrentRowName(), QString("rowStnID"));
        QTest::keyClick(edit(*dialog, "edtStnID"), Qt::Key_Tab);
        QCOMPARE(grid->CurrentRowName(), QString("rowStnNo"));
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the key event is built
        // that way.
        QTest::keyClick(edit(*dialog, "edtStnNo"), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->CurrentRowName(), QString("rowStnID"));
        // The hidden inventory rows and the read-only zone name are passed over.
        grid->FocusRow("rowLogPath");
        QTest::keyClick(edit(*dialog, "edtLogPath"), Qt::Key_Return);
        QCOMPARE(grid->CurrentRowName(), QString("rowTimeZoneName"));
        QVERIFY(!dialog->StationsPage()->Editing());
    }

    void logPathButtonBrowsesForAFolder()
    {
        writeFixture();
        auto dialog = open();
        const QString other = home() + "/other";
        QVERIFY(QDir().mkpath(other));
        TFileDialogs::setNextFileName(other);
        button(*dialog, "btnLogPath")->click();
        // The editor shows the folder with the platform's separators, so the expected path is
        // converted too.
        QCOMPARE(edit(*dialog, "edtLogPath")->text(), QDir::toNativeSeparators(other));
        QVERIFY(dialog->StationsPage()->Editing());
        TFileDialogs::setNextFileName(QString()); // cancelled: the path stays
        button(*dialog, "btnLogPath")->click();
        QCOMPARE(edit(*dialog, "edtLogPath")->text(), QDir::toNativeSeparators(other));
    }

    // Choosing another station first checks the one being edited. With blank call letters that
    // fails, so the drop-down has to return from index 1 to 0 and the editors must keep KAAA Rock.
    void leavingAStationThatFailsItsChecksStaysOnIt()
    {
        writeFixture();
        auto dialog = open();
        auto* select = dialog->findChild<QComboBox*>("cbxSelectStation");
        edit(*dialog, "edtStnID")->clear();
        TMessageService::setNextAnswer(mbOK);
        select->setCurrentIndex(1);
        // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the test
        // emits it to act as the user.
        emit select->activated(1);
        QCOMPARE(m_boxes, QStringList{"Stations: You must enter Call Letters."});
        QCOMPARE(select->currentIndex(), 0);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KAAA Rock"));
        QVERIFY(dialog->StationsPage()->Editing());
        // Cancel drops the edit; the list then moves freely.
        dialog->StationsPage()->Cancel();
        QCOMPARE(edit(*dialog, "edtStnID")->text(), QString("KAAA-FM"));
        select->setCurrentIndex(1);
        emit select->activated(1);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("KBBB Jazz"));
        // An edit that was cancelled must not count as a change to save.
        QVERIFY(!dialog->StationsPage()->Modified());
    }

    // Yes to the question that stops the post on No or Cancel lets the path through, and the list
    // then holds it as typed.
    void invalidLogPathStoredAfterYes()
    {
        writeFixture();
        auto dialog = open();
        edit(*dialog, "edtLogPath")->setText("/no/such/folder");
        TMessageService::setNextAnswer(mbYes);
        QVERIFY(dialog->StationsPage()->Post());
        QCOMPARE(m_boxes, QStringList{"Stations: The Log Path is invalid.\r\nOK to Continue?"});
        QCOMPARE(QString::fromStdString(m_stations.Row(0).Text(scLogPath)), QString("/no/such/folder"));
        QVERIFY(dialog->StationsPage()->Modified());
    }

    // Insert fills the editors with a placeholder name, a GUID and the local zone; Post then makes
    // them the third station.
    void newStationStartsWithTheLocalZone()
    {
        writeFixture();
        auto dialog = open();
        auto* page = dialog->StationsPage();
        page->Insert();
        QCOMPARE(page->EditState(), TPrefsStationsPage::TEditState::Insert);
        QCOMPARE(edit(*dialog, "edtStnName")->text(), QString("< Enter New Station Name >"));
        QCOMPARE(page->Grid()->CurrentRowName(), QString("rowStnName"));
        QCOMPARE(edit(*dialog, "edtTimeZoneName")->text(), QString("Eastern Standard Time"));
        QCOMPARE(dialog->findChild<QComboBox*>("cbxTimeZone")->currentIndex(), dialog->LocalTimeZone());
        QVERIFY(!edit(*dialog, "edtStnGUID")->text().isEmpty());
        edit(*dialog, "edtStnName")->setText("KCCC News");
        edit(*dialog, "edtStnID")->setText("KCCC");
        edit(*dialog, "edtStnNo")->setText("c3");
        QCOMPARE(edit(*dialog, "edtStnNo")->text(), QString("c3")); // typed keys are upper-cased; see below
        QTest::keyClicks(edit(*dialog, "edtStnNo"), "x", Qt::NoModifier);
        // Emptied first so that the result comes from the next two keys alone: c3 typed has to
        // read C3, and C3 is what Post stores.
        edit(*dialog, "edtStnNo")->clear();
        QTest::keyClicks(edit(*dialog, "edtStnNo"), "c3");
        QCOMPARE(edit(*dialog, "edtStnNo")->text(), QString("C3"));
        // The folder has to exist, or Post would raise the invalid path question with no answer
        // queued.
        edit(*dialog, "edtLogPath")->setText(logs());
        QVERIFY(page->Post());
        QCOMPARE(m_stations.Count(), 3);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 3"));
        // Sorted by name, and the editor stays on the new station.
        QCOMPARE(QString::fromStdString(m_stations.Row(2).Text(scName)), QString("KCCC News"));
        // KCCC News sorts after KAAA Rock and KBBB Jazz, which gives index 2.
        QCOMPARE(page->CurrentIndex(), 2);
        QCOMPARE(QString::fromStdString(m_stations.Row(2).Text(scNo)), QString("C3"));
    }

    void aStationWithoutZoneFailsTheZoneCheck()
    {
        writeFixture();
        {
            // Suffix 01 is the second station, the one Last() shows. The block ends the ini object
            // before open() reads the same file.
            TvxIniFile ini(SettingsPath());
            ini.WriteString("Stations", "TimeZoneName_01", "");
            ini.WriteString("Stations", "TimeZoneText_01", "");
        }
        auto dialog = open();
        auto* page = dialog->StationsPage();
        page->Last();
        auto* zones = dialog->findChild<QComboBox*>("cbxTimeZone");
        QCOMPARE(zones->currentIndex(), -1);
        // Changes a field that has nothing to do with the zone, so that the station is being
        // edited when Post runs.
        edit(*dialog, "edtStnID")->setText("KBBB");
        TMessageService::setNextAnswer(mbOK);
        QVERIFY(!page->Post());
        QCOMPARE(m_boxes, QStringList{"Stations: You must select a Time Zone."});
        QCOMPARE(page->Grid()->CurrentRowName(), QString("rowTimeZone"));
        // The "..." button picks the machine's zone, and the station goes through.
        button(*dialog, "btnLocalTimeZone")->click();
        QCOMPARE(zones->currentIndex(), dialog->LocalTimeZone());
        QCOMPARE(edit(*dialog, "edtTimeZoneName")->text(), QString("Eastern Standard Time"));
        QVERIFY(page->Post());
        QCOMPARE(QString::fromStdString(m_stations.Row(1).Text(scTimeZoneName)), QString("Eastern Standard Time"));
        QCOMPARE(QString::fromStdString(m_stations.Row(1).Text(scTimeZoneText)), zones->currentText());
    }

    void deletingTheDefaultStationThenApplyAsksToAssignOne_data()
    {
        QTest::addColumn<int>("assign");
        QTest::newRow("yes: pick one") << int(mbYes);
        QTest::newRow("no: save without") << int(mbNo);
    }

    // Deleting the default station clears the assignment at once, and Apply then asks about it.
    // Yes stops the save so that a station can be picked, and the file still counts 2; No saves 1
    // station and the null GUID.
    void deletingTheDefaultStationThenApplyAsksToAssignOne()
    {
        QFETCH(int, assign);
        writeFixture();
        auto dialog = open();
        TMessageService::setNextAnswer(mbYes);
        dialog->StationsPage()->Delete();
        QCOMPARE(m_boxes, QStringList{"You are about to delete the Default Station.\r\nThe Default Station will be "
                                      "cleared.\r\nAre you sure you want to delete the Default Station?"});
        QCOMPARE(m_stations.Count(), 1);
        QCOMPARE(label(*dialog, "lblDefaultStation"), QString("Default Station: NOT ASSIGNED"));
        QCOMPARE(dialog->StationsPage()->DefaultStationGUID(), kNull);

        // Drops the delete question, so the comparisons below cover just what Apply asks.
        m_boxes.clear();
        TMessageService::setNextAnswer(TMsgDlgBtn(assign));
        // Yes is followed by a second box with the instruction, which needs its own answer.
        if (assign == mbYes)
            TMessageService::setNextAnswer(mbOK);
        dialog->Pages()->setCurrentIndex(TfrmPrefs_v2::pgCartCategories);
        const bool applied = dialog->Apply();
        const QString question = "Stations: No default station is assigned.\r\nDo you want to assign one?";
        const TvxIniFile ini(SettingsPath());
        if (assign == mbYes) {
            QVERIFY(!applied);
            QCOMPARE(m_boxes, (QStringList{question, "Select the station, then click [Set Default Station] button."}));
            QCOMPARE(dialog->Pages()->currentIndex(), int(TfrmPrefs_v2::pgStations));
            QCOMPARE(ini.ReadInteger("Stations", "Count", 0), 2);
        } else {
            QVERIFY(applied);
            QCOMPARE(m_boxes, QStringList{question});
            QCOMPARE(ini.ReadInteger("Stations", "Count", 0), 1);
            QCOMPARE(QString::fromStdString(ini.ReadString("General", "DefaultStationGUID", "")), kNull);
            // The fallback "x" tells an empty stored name from a missing key, which would read as
            // "x".
            QCOMPARE(QString::fromStdString(ini.ReadString("General", "DefaultStation", "x")), QString());
        }
    }

    // A station that is not the default gets the short question. Cancel keeps it, so the count
    // goes 2, 2, 1.
    void deletingAnotherStationAsksDeleteRecord()
    {
        writeFixture();
        auto dialog = open();
        dialog->StationsPage()->Last();
        TMessageService::setNextAnswer(mbCancel);
        dialog->StationsPage()->Delete();
        QCOMPARE(m_stations.Count(), 2);
        TMessageService::setNextAnswer(mbOK);
        dialog->StationsPage()->Delete();
        QCOMPARE(m_boxes, (QStringList{"Delete record?", "Delete record?"}));
        QCOMPARE(m_stations.Count(), 1);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 1"));
        QCOMPARE(dialog->findChild<QComboBox*>("cbxSelectStation")->count(), 1);
    }

    void aDefaultStationThatIsGoneStopsTheSave()
    {
        writeFixture();
        { TvxIniFile(SettingsPath()).WriteString("General", "DefaultStationGUID", "{CCCCCCCC-0000-0000-0000-000000000003}"); }
        auto dialog = open();
        // Gives Apply a change from another page to save. Its key must be missing afterwards, so
        // the station check has to come before that write.
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        TMessageService::setNextAnswer(mbOK);
        QVERIFY(!dialog->Apply());
        // KAAA Rock is still in the list under its own GUID, so the default is looked up by GUID
        // and the stored name serves the message.
        QCOMPARE(m_boxes, QStringList{"Stations: The assigned default station does not exist.\r\n[ KAAA Rock ]\r\n"
                                      "Select a new Default Station."});
        QVERIFY(!TvxIniFile(SettingsPath()).ValueExists("OpenDlg", "EnableDoubleClick"));
    }

    void deletingAllStationsAndConfirmingSavesAnEmptyList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(mbYes);
        QTest::newRow("no") << int(mbNo);
        QTest::newRow("cancel") << int(mbCancel);
    }

    // Yes saves the empty list by removing the whole section. No and Cancel make Apply fail and
    // leave the file alone, so loading it again gives 2 stations.
    void deletingAllStationsAndConfirmingSavesAnEmptyList()
    {
        QFETCH(int, answer);
        writeFixture();
        auto dialog = open();
        TMessageService::setNextAnswer(mbYes); // the default station
        dialog->StationsPage()->Delete();
        TMessageService::setNextAnswer(mbOK); // "Delete record?"
        dialog->StationsPage()->Delete();
        QCOMPARE(m_stations.Count(), 0);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 0"));
        // With no station left there is nothing to make the default and nothing to edit, so both
        // controls have to be off.
        QVERIFY(!dialog->findChild<QPushButton*>("btnSetDefaultStation")->isEnabled());
        QVERIFY(!edit(*dialog, "edtStnName")->isEnabled());
        m_boxes.clear();
        TMessageService::setNextAnswer(TMsgDlgBtn(answer));
        QCOMPARE(dialog->Apply(), answer == mbYes);
        QCOMPARE(m_boxes, QStringList{"Stations: No Stations are defined.\r\nOK to continue?"});
        TvxIniFile ini(SettingsPath());
        QCOMPARE(ini.SectionExists("Stations"), answer != mbYes);
        pLoadStationsInfo(m_stations, SettingsPath(), kStationsSection, false);
        QCOMPARE(m_stations.Count(), answer == mbYes ? 0 : 2);
    }

    // No fixture is written, so the list is empty. The export has to end at the message, and no
    // file name is queued.
    void exportWithoutStationsSaysSo()
    {
        auto dialog = open();
        TMessageService::setNextAnswer(mbOK);
        dialog->StationsPage()->ExportStations();
        QCOMPARE(m_boxes, QStringList{"There are no stations to export."});
    }
};

// QTEST_MAIN supplies main() with a QApplication. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(PrefsStationsTest)
#include "PrefsStationsTest.moc"
