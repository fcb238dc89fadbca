// The Cart Categories page and the import and export of both lists: new rows,
// the row checks, the mask drop-down, and an import that replaces a list by one
// of the same size.
#include "PreferencesFixture.h"

class PreferencesCategoriesTest final : public PreferencesFixture {
    Q_OBJECT

private slots:
    void init() { setUpHome(); }
    void cleanup() { tearDownHome(); }

    void importReplaceWithTheSameCountIsSaved()
    {
        writeFixture();
        const QString ccf = home() + "/other.ccf";
        writeFile(ccf, "[Cart Masks]\nCount=2\nName0=Promos\nMasks0=P###\nName1=Jingles\nMasks1=J###\n");
        const QString stns = home() + "/other.stns";
        QString stations = stationsText(logs());
        stations.replace("KAAA Rock", "KAAA Classic Rock").replace("KBBB Jazz", "KEEE Country").replace(kGuidB, "{EEEEEEEE-0000-0000-0000-000000000005}");
        writeFile(stns, stations);

        auto dialog = open();
        FileDialogs::setNextFileName(ccf);
        MessageService::setNextAnswer(mbNo); // replace
        dialog->categoriesPage()->importCategories();
        FileDialogs::setNextFileName(stns);
        MessageService::setNextAnswer(mbNo); // replace
        dialog->stationsPage()->importStations();
        QCOMPARE(m_boxes, (QStringList{"Do you want to append cart categories?\r\nAnswer \"No\" to replace existing categories.",
                                       "Do you want to append stations?\r\nAnswer \"No\" to replace existing stations."}));
        QCOMPARE(m_categories.count(), 2);
        QCOMPARE(m_stations.count(), 2);
        QVERIFY(button(*dialog, "btnApply")->isEnabled());
        QVERIFY(dialog->apply());

        GeneralDataSet categories, stationsRead;
        loadCategoryInfo(categories, settingsPath(), kCartMasksSection, false);
        QCOMPARE(categories.count(), 2);
        QCOMPARE(QString::fromStdString(categories.row(0).text(ccName)), QString("Jingles")); // sorted on save
        QCOMPARE(QString::fromStdString(categories.row(1).text(ccMasks)), QString("P###"));
        loadStationsInfo(stationsRead, settingsPath(), kStationsSection, false);
        QCOMPARE(QString::fromStdString(stationsRead.row(0).text(scName)), QString("KAAA Classic Rock"));
        QCOMPARE(QString::fromStdString(stationsRead.row(1).text(scName)), QString("KEEE Country"));
    }

    void importAppendAndExport()
    {
        writeFixture();
        auto dialog = open();
        const QString exported = home() + "/out.stns";
        FileDialogs::setNextFileName(exported);
        dialog->stationsPage()->exportStations();
        FileDialogs::setNextFileName(exported);
        MessageService::setNextAnswer(mbYes); // append
        dialog->stationsPage()->importStations();
        QCOMPARE(m_stations.count(), 4);
        QCOMPARE(label(*dialog, "lblStationCount"), QString("Station Count: 4"));
        FileDialogs::setNextFileName(exported);
        MessageService::setNextAnswer(mbCancel);
        dialog->stationsPage()->importStations();
        QCOMPARE(m_stations.count(), 4);

        const QString ccf = home() + "/out.ccf";
        FileDialogs::setNextFileName(ccf);
        dialog->categoriesPage()->exportCategories();
        GeneralDataSet read;
        loadCategoryInfo(read, ccf.toStdString(), kCartMasksSection, false);
        QCOMPARE(read.count(), 2);
        QCOMPARE(QString::fromStdString(read.row(1).text(ccMasks)), QString("2###,3###"));
    }

    void newCategoryAsksNameAndFirstMask_data()
    {
        QTest::addColumn<bool>("nameOk");
        QTest::addColumn<bool>("maskOk");
        QTest::newRow("both given") << true << true;
        QTest::newRow("name cancelled") << false << true;
        QTest::newRow("mask cancelled") << true << false;
    }

    void newCategoryAsksNameAndFirstMask()
    {
        QFETCH(bool, nameOk);
        QFETCH(bool, maskOk);
        writeFixture();
        auto dialog = open();
        onModal<QInputDialog>([nameOk, maskOk](QInputDialog* box) {
            QCOMPARE(box->windowTitle(), QString("Category Name"));
            QCOMPARE(box->labelText(), QString("Enter a Name:"));
            QCOMPARE(box->textValue(), QString("New Cart Category"));
            box->setTextValue("Imaging");
            if (!nameOk) {
                box->reject();
                return;
            }
            onModal<CartMaskEditDialog>([maskOk](CartMaskEditDialog* editor) {
                QCOMPARE(editor->cartMask(), QString());
                editor->setCartMask("9##a");
                maskOk ? editor->accept() : editor->reject();
            });
            box->accept();
        });
        dialog->categoriesPage()->insertCategory();
        const bool added = nameOk && maskOk;
        QCOMPARE(m_categories.count(), added ? 3 : 2);
        QCOMPARE(dialog->categoriesPage()->modified(), added);
        if (added) {
            QCOMPARE(QString::fromStdString(getCategoryMasks(m_categories, "Imaging")), QString("9##A"));
            QCOMPARE(QString::fromStdString(m_categories.row(2).text(ccColor)), QString::number(clNavy));
            QCOMPARE(dialog->categoriesPage()->currentListRow(), 2);
            // Shown in name order: Imaging, Music, Spots.
            QCOMPARE(dialog->categoriesPage()->grid()->model()->index(0, ccName).data().toString(), QString("Imaging"));
        }
    }

    void categoryRowChecks()
    {
        writeFixture();
        auto dialog = open();
        auto* page = dialog->categoriesPage();
        auto* grid = page->grid();
        // An empty name is refused.
        const QModelIndex name = grid->model()->index(0, ccName);
        grid->setCurrentIndex(name);
        grid->edit(name);
        auto* editor = grid->findChild<QLineEdit*>("edtCategoryName");
        QVERIFY(editor);
        editor->setText("  ");
        MessageService::setNextAnswer(mbOK);
        page->postEdit();
        QCOMPARE(m_boxes, QStringList{"You must name the cart category."});
        QCOMPARE(QString::fromStdString(m_categories.row(0).text(ccName)), QString("Music"));
        QVERIFY(!page->modified());

        // Emptying the mask list is refused and the cell keeps its value.
        m_boxes.clear();
        onModal<CartMaskPanel>([](CartMaskPanel* panel) {
            QCOMPARE(panel->masks(), (QStringList{"2###", "3###"}));
            panel->list()->setCurrentRow(0);
            panel->deleteMask();
            panel->list()->setCurrentRow(0);
            panel->deleteMask();
            panel->findChild<QPushButton*>("btnDone")->click();
        });
        MessageService::setNextAnswer(mbOK);
        page->editMasks(grid->model()->index(1, ccMasks));
        QCOMPARE(m_boxes, QStringList{"You must define at least one cart mask."});
        QCOMPARE(QString::fromStdString(m_categories.row(1).text(ccMasks)), QString("2###,3###"));

        // Adding a mask gives the sorted comma text; deleting a row asks nothing.
        onModal<CartMaskPanel>([](CartMaskPanel* panel) {
            onModal<CartMaskEditDialog>([](CartMaskEditDialog* editor) {
                editor->setCartMask("0###");
                editor->accept();
            });
            panel->addMask();
            panel->findChild<QPushButton*>("btnDone")->click();
        });
        page->editMasks(grid->model()->index(1, ccMasks));
        QCOMPARE(QString::fromStdString(m_categories.row(1).text(ccMasks)), QString("0###,2###,3###"));
        QVERIFY(page->modified());
        grid->setCurrentIndex(grid->model()->index(0, ccName));
        page->deleteCategory();
        QCOMPARE(m_categories.count(), 1);
        QCOMPARE(m_boxes.size(), 1);
    }

    void aCategoryNameBeingTypedIsSavedByApply()
    {
        writeFixture();
        auto dialog = open();
        auto* grid = dialog->categoriesPage()->grid();
        const QModelIndex name = grid->model()->index(0, ccName);
        grid->setCurrentIndex(name);
        grid->edit(name);
        grid->findChild<QLineEdit*>("edtCategoryName")->setText("Muzak");
        QVERIFY(dialog->apply());
        GeneralDataSet read;
        loadCategoryInfo(read, settingsPath(), kCartMasksSection, false);
        QCOMPARE(QString::fromStdString(read.row(0).text(ccName)), QString("Muzak"));
    }
};

QTEST_MAIN(PreferencesCategoriesTest)
#include "PreferencesCategoriesTest.moc"
