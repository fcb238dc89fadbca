// The Cart Categories page and the import and export of both lists: new rows,
// the row checks, the mask drop-down, and an import that replaces a list by one
// of the same size.
#include "PrefsFixture.h"

// Several tests compare positions in two orders: m_categories keeps its own row order, while the
// grid shows categories by name. In the fixture both start as Music, then Spots, so the same index
// serves for either until a row is added.
class PrefsCategoriesTest final : public TPrefsFixture {
    Q_OBJECT

private slots:
    void init() { SetUpHome(); }
    void cleanup() { TearDownHome(); }

    void importReplaceWithTheSameCountIsSaved()
    {
        writeFixture();
        const QString ccf = home() + "/other.ccf";
        // The names are deliberately out of order, Promos before Jingles, to show the sorting on
        // save.
        writeFile(ccf, "[Cart Masks]\nCount=2\nName0=Promos\nMasks0=P###\nName1=Jingles\nMasks1=J###\n");
        const QString stns = home() + "/other.stns";
        QString stations = StationsText(logs());
        // The first station gets a new name but keeps its GUID, so the default station still
        // exists after the replacement and doesn't hold up the save. The second changes both.
        stations.replace("KAAA Rock", "KAAA Classic Rock").replace("KBBB Jazz", "KEEE Country").replace(kGuidB, "{EEEEEEEE-0000-0000-0000-000000000005}");
        writeFile(stns, stations);

        auto dialog = open();
        // The file name and the answer are both queued before the call, as the import asks for
        // them while it runs.
        TFileDialogs::setNextFileName(ccf);
        TMessageService::setNextAnswer(mbNo); // replace
        dialog->CategoriesPage()->ImportCategories();
        TFileDialogs::setNextFileName(stns);
        TMessageService::setNextAnswer(mbNo); // replace
        dialog->StationsPage()->ImportStations();
        QCOMPARE(m_boxes, (QStringList{"Do you want to append cart categories?\r\nAnswer \"No\" to replace existing categories.",
                                       "Do you want to append stations?\r\nAnswer \"No\" to replace existing stations."}));
        QCOMPARE(m_categories.Count(), 2);
        QCOMPARE(m_stations.Count(), 2);
        // Both counts are still 2, so a change can't be told by comparing sizes; Apply must be
        // enabled all the same.
        QVERIFY(button(*dialog, "btnApply")->isEnabled());
        QVERIFY(dialog->Apply());

        // Fresh lists, so the checks below see what was written to the file and not what the
        // dialog holds.
        TGeneralDataSet categories, stationsRead;
        pLoadCategoryInfo(categories, SettingsPath(), kCartMasksSection, false);
        QCOMPARE(categories.Count(), 2);
        QCOMPARE(QString::fromStdString(categories.Row(0).Text(ccName)), QString("Jingles")); // sorted on save
        // Row 1 is Promos after sorting, and its mask moved with it.
        QCOMPARE(QString::fromStdString(categories.Row(1).Text(ccMasks)), QString("P###"));
        pLoadStationsInfo(stationsRead, SettingsPath(), kStationsSection, false);
        QCOMPARE(QString::fromStdString(stationsRead.Row(0).Text(scName)), QString("KAAA Classic Rock"));
        QCOMPARE(QString::fromStdString(stationsRead.Row(1).Text(scName)), QString("KEEE Country"));
    }

    void importAppendAndExport()
    {
        writeFixture();
        auto dialog = open();
        const QString exported = home() + "/out.stns";
        TFileDialogs::setNextFileName(exported);
        dialog->StationsPage()->ExportStations();
        TFileDialogs::setNextFileName(exported);
        TMessageService::setNextAnswer(mbYes); // append
        dialog->StationsPage()->ImportStations();
        // The file holds the same two stations already in the list; appending gives 2 + 2 = 4, so
        // matching entries are neither merged nor skipped.
        QCOMPARE(m_stations.Count(), 4);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 4"));
        TFileDialogs::setNextFileName(exported);
        TMessageService::setNextAnswer(mbCancel);
        dialog->StationsPage()->ImportStations();
        // Cancel at the append question leaves the list as it was, although a file had been
        // chosen.
        QCOMPARE(m_stations.Count(), 4);

        const QString ccf = home() + "/out.ccf";
        TFileDialogs::setNextFileName(ccf);
        dialog->CategoriesPage()->ExportCategories();
        TGeneralDataSet read;
        pLoadCategoryInfo(read, ccf.toStdString(), kCartMasksSection, false);
        QCOMPARE(read.Count(), 2);
        QCOMPARE(QString::fromStdString(read.Row(1).Text(ccMasks)), QString("2###,3###"));
    }

    void newCategoryAsksNameAndFirstMask_data()
    {
        QTest::addColumn<bool>("nameOk");
        QTest::addColumn<bool>("maskOk");
        QTest::newRow("both given") << true << true;
        // The mask would have been accepted here, but it must never be asked for once the name is
        // cancelled.
        QTest::newRow("name cancelled") << false << true;
        QTest::newRow("mask cancelled") << true << false;
    }

    void newCategoryAsksNameAndFirstMask()
    {
        QFETCH(bool, nameOk);
        QFETCH(bool, maskOk);
        writeFixture();
        auto dialog = open();
        // Set up before InsertCategory(), which doesn't return until its dialogs are closed.
        OnModal<QInputDialog>([nameOk, maskOk](QInputDialog* box) {
            QCOMPARE(box->windowTitle(), QString("Category Name"));
            QCOMPARE(box->labelText(), QString("Enter a Name:"));
            QCOMPARE(box->textValue(), QString("New Cart Category"));
            box->setTextValue("Imaging");
            if (!nameOk) {
                box->reject();
                return;
            }
            // Queued from inside the name box's action and before accept(), because the mask
            // editor opens once the name box has closed.
            OnModal<TfrmEditCartMask>([maskOk](TfrmEditCartMask* editor) {
                QCOMPARE(editor->Mask(), QString());
                // The lower-case letter is deliberate: the mask is stored as "9##A".
                editor->SetMask("9##a");
                maskOk ? editor->accept() : editor->reject();
            });
            box->accept();
        });
        dialog->CategoriesPage()->InsertCategory();
        // The category is added when both dialogs are accepted; cancelling either one leaves the
        // list and the modified state untouched.
        const bool added = nameOk && maskOk;
        QCOMPARE(m_categories.Count(), added ? 3 : 2);
        QCOMPARE(dialog->CategoriesPage()->Modified(), added);
        if (added) {
            QCOMPARE(QString::fromStdString(fGetCategoryMasks(m_categories, "Imaging")), QString("9##A"));
            // The new category starts in navy, and the colour is held as the decimal text of its
            // value.
            QCOMPARE(QString::fromStdString(m_categories.Row(2).Text(ccColor)), QString::number(clNavy));
            // The new row is last in the list, at index 2, while the grid shows it first.
            // CurrentListRow() gives the list's index, not the grid's.
            QCOMPARE(dialog->CategoriesPage()->CurrentListRow(), 2);
            // Shown in name order: Imaging, Music, Spots.
            QCOMPARE(dialog->CategoriesPage()->Grid()->model()->index(0, ccName).data().toString(), QString("Imaging"));
        }
    }

    void categoryRowChecks()
    {
        writeFixture();
        auto dialog = open();
        auto* page = dialog->CategoriesPage();
        auto* grid = page->Grid();
        // An empty name is refused.
        const QModelIndex name = grid->model()->index(0, ccName);
        grid->setCurrentIndex(name);
        grid->edit(name);
        // The line editor exists only while the cell is being edited, so it is looked up after
        // edit().
        auto* editor = grid->findChild<QLineEdit*>("edtCategoryName");
        QVERIFY(editor);
        // Two spaces, to show that a name of blanks alone counts as no name.
        editor->setText("  ");
        TMessageService::setNextAnswer(mbOK);
        page->PostEdit();
        QCOMPARE(m_boxes, QStringList{"You must name the cart category."});
        QCOMPARE(QString::fromStdString(m_categories.Row(0).Text(ccName)), QString("Music"));
        QVERIFY(!page->Modified());

        // Emptying the mask list is refused and the cell keeps its value.
        m_boxes.clear();
        OnModal<TCartMaskPanel>([](TCartMaskPanel* panel) {
            QCOMPARE(panel->Masks(), (QStringList{"2###", "3###"}));
            panel->List()->setCurrentRow(0);
            panel->DeleteMask();
            // Row 0 again: once the first mask is gone, the second has moved up into its place.
            panel->List()->setCurrentRow(0);
            panel->DeleteMask();
            panel->findChild<QPushButton*>("btnDone")->click();
        });
        TMessageService::setNextAnswer(mbOK);
        page->EditMasks(grid->model()->index(1, ccMasks));
        QCOMPARE(m_boxes, QStringList{"You must define at least one cart mask."});
        // The panel's deletions don't reach the list by themselves; the refused result leaves both
        // masks stored.
        QCOMPARE(QString::fromStdString(m_categories.Row(1).Text(ccMasks)), QString("2###,3###"));

        // Adding a mask gives the sorted comma text; deleting a row asks nothing.
        OnModal<TCartMaskPanel>([](TCartMaskPanel* panel) {
            // AddMask() opens a second modal dialog on top of the panel, so its action has to be
            // queued first.
            OnModal<TfrmEditCartMask>([](TfrmEditCartMask* editor) {
                editor->SetMask("0###");
                editor->accept();
            });
            panel->AddMask();
            panel->findChild<QPushButton*>("btnDone")->click();
        });
        page->EditMasks(grid->model()->index(1, ccMasks));
        // The new mask was added last but comes first in the text, as the masks are sorted before
        // they are joined.
        QCOMPARE(QString::fromStdString(m_categories.Row(1).Text(ccMasks)), QString("0###,2###,3###"));
        QVERIFY(page->Modified());
        grid->setCurrentIndex(grid->model()->index(0, ccName));
        page->DeleteCategory();
        QCOMPARE(m_categories.Count(), 1);
        // The one box is the earlier refusal of an empty mask list, so deleting the category added
        // none.
        QCOMPARE(m_boxes.size(), 1);
    }

    void aCategoryNameBeingTypedIsSavedByApply()
    {
        writeFixture();
        auto dialog = open();
        auto* grid = dialog->CategoriesPage()->Grid();
        const QModelIndex name = grid->model()->index(0, ccName);
        grid->setCurrentIndex(name);
        grid->edit(name);
        // The cell editor is left open on purpose, without PostEdit(): Apply() itself has to take
        // over the typed name before saving.
        grid->findChild<QLineEdit*>("edtCategoryName")->setText("Muzak");
        QVERIFY(dialog->Apply());
        TGeneralDataSet read;
        pLoadCategoryInfo(read, SettingsPath(), kCartMasksSection, false);
        // Muzak still sorts before Spots, so it is read back as row 0.
        QCOMPARE(QString::fromStdString(read.Row(0).Text(ccName)), QString("Muzak"));
    }
};

QTEST_MAIN(PrefsCategoriesTest)
#include "PrefsCategoriesTest.moc"
