// The Archive page of the preferences dialog: the location and the start-up
// check box stored and read back, Browse, and the Test button on an SQLite
// archive, on an SQLite file that is not there, and on server URIs whose
// password the page must never show.
#include "ArchiveFixture.h"
#include "PreferencesFixture.h"
#include "app/settings/PreferencesArchivePage.h"
#include "app/shell/HelpViewer.h"
#include "core/archive/ArchiveStore.h"
#include "core/demo/DemoFolder.h"

class PreferencesArchiveTest final : public PreferencesFixture {
    Q_OBJECT

    static PreferencesArchivePage* page(PreferencesDialog& dialog)
    {
        dialog.pages()->setCurrentIndex(PreferencesDialog::pgArchive);
        return dialog.findChild<PreferencesArchivePage*>();
    }

    // Types the location as a user does, so the dialog sees the change.
    static void typeLocation(PreferencesDialog& dialog, const QString& location)
    {
        QLineEdit* edit = dialog.findChild<QLineEdit*>("edtArchiveLocation");
        edit->clear();
        QTest::keyClicks(edit, location);
    }

    static QString test(PreferencesDialog& dialog)
    {
        dialog.findChild<QPushButton*>("btnArchiveTest")->click();
        PreferencesArchivePage* archive = page(dialog);
        if (!QTest::qWaitFor([archive] { return !archive->testing(); }, 30000))
            return QStringLiteral("(no answer)");
        return dialog.findChild<QLabel*>("lblArchiveTest")->text();
    }

private slots:
    void init() { setUpHome(); }
    void cleanup() { tearDownHome(); }

    void locationAndCheckBoxAreStoredAndReadBack()
    {
        writeFixture();
        {
            auto dialog = open();
            QVERIFY(page(*dialog) != nullptr);
            QCOMPARE(dialog->pages()->tabText(PreferencesDialog::pgArchive), QString("Archive"));
            QCOMPARE(dialog->helpTopic(), 15011);
            QVERIFY(helpTopicExists(15011));
            QCOMPARE(edit(*dialog, "edtArchiveLocation")->text(), QString());
            QVERIFY(!dialog->findChild<QCheckBox*>("chkArchiveAtStart")->isChecked());
            typeLocation(*dialog, "~/archives/group.sqlite");
            QVERIFY(button(*dialog, "btnApply")->isEnabled());
            dialog->findChild<QCheckBox*>("chkArchiveAtStart")->setChecked(true);
            QVERIFY(dialog->apply());
        }
        const IniFile ini(settingsPath());
        QCOMPARE(QString::fromStdString(ini.readString("Archive", "Location", "")), QString("~/archives/group.sqlite"));
        QCOMPARE(QString::fromStdString(ini.readString("Archive", "ArchiveNewDaysAtStart", "")), QString("True"));
        {
            auto dialog = open();
            QCOMPARE(edit(*dialog, "edtArchiveLocation")->text(), QString("~/archives/group.sqlite"));
            QVERIFY(dialog->findChild<QCheckBox*>("chkArchiveAtStart")->isChecked());
            QVERIFY(!button(*dialog, "btnApply")->isEnabled());
            // Emptied: no archive, and the start-up run is off.
            typeLocation(*dialog, "");
            dialog->findChild<QCheckBox*>("chkArchiveAtStart")->setChecked(false);
            QVERIFY(dialog->apply());
        }
        const IniFile after(settingsPath());
        QCOMPARE(QString::fromStdString(after.readString("Archive", "Location", "unset")), QString());
        QVERIFY(!after.readBool("Archive", "ArchiveNewDaysAtStart", true));
        QCOMPARE(m_boxes, QStringList{});
    }

    void savingWithoutAnArchiveAddsNoSection()
    {
        writeFixture();
        auto dialog = open();
        dialog->findChild<QCheckBox*>("chkEnableDoubleClick")->setChecked(true);
        QVERIFY(dialog->apply());
        QVERIFY(!IniFile(settingsPath()).sectionExists("Archive"));
    }

    void browseSetsTheLocation()
    {
        writeFixture();
        auto dialog = open();
        const QString chosen = home() + "/chosen.sqlite";
        FileDialogs::setNextFileName(chosen);
        page(*dialog)->browse();
        QCOMPARE(edit(*dialog, "edtArchiveLocation")->text(), chosen);
        QVERIFY(button(*dialog, "btnApply")->isEnabled());
        FileDialogs::setNextFileName({}); // Cancel keeps it
        page(*dialog)->browse();
        QCOMPARE(edit(*dialog, "edtArchiveLocation")->text(), chosen);
    }

    void testReportsTheArchivedDays()
    {
        DemoFolderSummary demo;
        std::string problem;
        QVERIFY2(makeDemoFolder(home().toStdString(), 2, encodeDate(2026, 3, 9), 300, demo, problem), problem.c_str());
        const QString location = home() + "/archive/group.sqlite";
        ArchiveIngestSummary summary;
        QVERIFY2(archive_fixture::archiveProgramFolder(location.toStdString(), summary, problem), problem.c_str());
        QCOMPARE(summary.New, 6);
        auto dialog = open();
        typeLocation(*dialog, location);
        QCOMPARE(test(*dialog), "SQLite archive at " + location + ": 6 archived days, schema version " +
                                    QString::number(tvx::kArchiveSchemaVersion) + ".");
        QCOMPARE(m_boxes, QStringList{});
    }

    void testNeverMakesAnSqliteFile()
    {
        writeFixture();
        auto dialog = open();
        const QString location = home() + "/none/archive.sqlite";
        typeLocation(*dialog, location);
        QCOMPARE(test(*dialog), "There is no archive at " + location + " yet. The first archived day makes it.");
        QVERIFY(!QFileInfo::exists(location));
        QVERIFY(!QFileInfo::exists(home() + "/none"));
        QVERIFY(dialog->findChild<QLabel*>("lblArchivePassword")->isHidden());
    }

    void testNeverShowsThePassword_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("shown");
        // Port 1 of the loopback: refused at once.
        QTest::newRow("user part") << "postgresql://tally:s3cret@127.0.0.1:1/group"
                                   << "postgresql://tally:***@127.0.0.1:1/group";
        QTest::newRow("query") << "postgres://tally@127.0.0.1:1/group?password=s3cret&sslmode=disable"
                               << "password=***";
    }

    void testNeverShowsThePassword()
    {
        QFETCH(QString, uri);
        QFETCH(QString, shown);
        writeFixture();
        auto dialog = open();
        QVERIFY(dialog->findChild<QLabel*>("lblArchivePassword")->isHidden());
        typeLocation(*dialog, uri);
        // Kept as typed, with a word about where a password belongs.
        QVERIFY(!dialog->findChild<QLabel*>("lblArchivePassword")->isHidden());
        const QString said = test(*dialog);
        QVERIFY2(said.contains(shown), qPrintable(said));
        QVERIFY2(!said.contains("s3cret"), qPrintable(said));
        QVERIFY(said != "(no answer)");
    }
};

QTEST_MAIN(PreferencesArchiveTest)
#include "PreferencesArchiveTest.moc"
