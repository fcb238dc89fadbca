// The filter dialog: its lists, the round trip of the three sets, the check
// commands, the maintenance fields and a scripted OK / Cancel.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/report/TransactionFilterDialog.h"
#include "core/engine/AuditRecord.h"
#include "core/settings/IniFile.h"

using namespace tvx;
using namespace tvx::app;

// The three set types travel through QVariant in the columns of setsRoundTrip_data(), so each has
// to be known to the metatype system.
Q_DECLARE_METATYPE(tvx::TransactionTypeSet)
Q_DECLARE_METATYPE(tvx::StatusSet)
Q_DECLARE_METATYPE(tvx::ChannelSet)

namespace {

// Finds a list by object name at any depth in the dialog. The result is null when there is no such
// list, so a renamed widget shows up in the QVERIFY2 of the first test.
QListWidget* findList(TransactionFilterDialog& dlg, const char* name)
{
    return dlg.findChild<QListWidget*>(QString::fromLatin1(name));
}

// Returns the texts in display order, which is what the sorting check compares.
QStringList lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Counts only fully checked lines; a partially checked one would count as 0.
int checkedCount(const QListWidget* list)
{
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        n += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

// The menu is looked up below the list and the action below the menu, so the same action name can
// be used in the menu of each list. Returns null if either is not found.
QAction* menuAction(QListWidget* list, const char* menu, const char* action)
{
    auto* m = list->findChild<QMenu*>(QString::fromLatin1(menu));
    return m ? m->findChild<QAction*>(QString::fromLatin1(action)) : nullptr;
}

// Set has to be named at the call, as in setOf<ChannelSet>({1, 8}), because the compiler cannot
// deduce it from a list of unsigned numbers. Duplicates make no difference to a set.
template <typename Set>
Set setOf(std::initializer_list<unsigned> members)
{
    Set set;
    for (unsigned m : members)
        set.include(m);
    return set;
}

} // namespace

// Each test builds its own dialog, so checks, selections and titles do not leak from one test to
// the next. Only the program folder is shared.
class TransactionFilterDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so the program folder is set before any
    // dialog is constructed.
    void init()
    {
        QVERIFY(m_home.isValid());
        setProgramFolder(m_home.path().toStdString());
    }

    // Looks at a dialog on which setUp() was never called: everything starts checked, and the
    // three getters therefore return the full sets.
    void createdWithSortedNamedLinesAllChecked()
    {
        TransactionFilterDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Set Transaction Filters"));
        // Transaction and status codes start at 0, so the number of lines is the last known code
        // plus one. Channels stay in number order and are left out of the sorting check.
        const struct {
            const char* name;
            int count;
            bool sorted;
        } lists[] = {{"TransactionTypeList", kLastKnownTransactionType + 1, true},
                     {"StatusTypeList", kLastKnownStatus + 1, true},
                     {"ChannelList", 8, false}};
        for (const auto& l : lists) {
            QListWidget* list = findList(dlg, l.name);
            QVERIFY2(list, l.name);
            QCOMPARE(list->count(), l.count);
            QCOMPARE(checkedCount(list), l.count);
            // Sorting a copy without regard to case and comparing it with the original proves the
            // order without a fixed list of names.
            QStringList sorted = lines(list);
            sorted.sort(Qt::CaseInsensitive);
            if (l.sorted)
                QCOMPARE(lines(list), sorted);
        }
        QCOMPARE(lines(findList(dlg, "ChannelList")).first(), QStringLiteral("Channel 1"));
        QCOMPARE(lines(findList(dlg, "ChannelList")).last(), QStringLiteral("Channel 8"));
        // Each line carries its code and shows that code's name.
        QListWidget* txn = findList(dlg, "TransactionTypeList");
        // Sorting by name separates the row from the code, so row 0 need not be code 0. The code
        // has to be read from Qt::UserRole.
        for (int i = 0; i < txn->count(); ++i)
            QCOMPARE(txn->item(i)->text().toStdString(), transactionTypeToStr(txn->item(i)->data(Qt::UserRole).toInt()));
        QCOMPARE(dlg.transactionTypes(), allTransactionTypes());
        QCOMPARE(dlg.statusTypes(), allStatusTypes());
        QCOMPARE(dlg.channels(), allChannels());
    }

    // The first three columns go into the dialog and the last three are expected back. They differ
    // only in the last row: channels {0, 4, 9, 15} return as {4}, since the lines cover channels 1
    // to 8. In the same way transaction code 22 survives but 25 and 31 are dropped.
    void setsRoundTrip_data()
    {
        QTest::addColumn<TransactionTypeSet>("txn");
        QTest::addColumn<StatusSet>("status");
        QTest::addColumn<ChannelSet>("channels");
        QTest::addColumn<TransactionTypeSet>("txnBack");
        QTest::addColumn<StatusSet>("statusBack");
        QTest::addColumn<ChannelSet>("channelsBack");
        QTest::newRow("empty") << TransactionTypeSet{} << StatusSet{} << ChannelSet{} << TransactionTypeSet{} << StatusSet{}
                               << ChannelSet{};
        QTest::newRow("all") << allTransactionTypes() << allStatusTypes() << allChannels() << allTransactionTypes()
                             << allStatusTypes() << allChannels();
        QTest::newRow("mixed") << setOf<TransactionTypeSet>({0, 5, 22}) << setOf<StatusSet>({1, 17, 33})
                               << setOf<ChannelSet>({1, 8}) << setOf<TransactionTypeSet>({0, 5, 22})
                               << setOf<StatusSet>({1, 17, 33}) << setOf<ChannelSet>({1, 8});
        // Members without a line are not read back.
        QTest::newRow("unknown members") << setOf<TransactionTypeSet>({3, 25, 31}) << setOf<StatusSet>({2, 36, 39})
                                         << setOf<ChannelSet>({0, 4, 9, 15}) << setOf<TransactionTypeSet>({3})
                                         << setOf<StatusSet>({2}) << setOf<ChannelSet>({4});
    }

    // The dialog is never shown here; setUp() and the getters work on the check marks alone. The
    // title passed in replaces the default one.
    void setsRoundTrip()
    {
        QFETCH(TransactionTypeSet, txn);
        QFETCH(StatusSet, status);
        QFETCH(ChannelSet, channels);
        TransactionFilterDialog dlg;
        dlg.setUp(txn, status, QStringLiteral("Select Transaction Filters"), false, channels);
        QTEST(dlg.transactionTypes(), "txnBack");
        QTEST(dlg.statusTypes(), "statusBack");
        QTEST(dlg.channels(), "channelsBack");
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Transaction Filters"));
    }

    // Rows count from 0 and channels from 1, so channel 3 must check the line at row 2 and no
    // other.
    void channelLineStandsForNextChannel()
    {
        TransactionFilterDialog dlg;
        dlg.setUp(allTransactionTypes(), allStatusTypes(), QString(), false, setOf<ChannelSet>({3}));
        QListWidget* channels = findList(dlg, "ChannelList");
        QCOMPARE(checkedCount(channels), 1);
        QCOMPARE(channels->item(2)->checkState(), Qt::Checked);
        QCOMPARE(channels->item(2)->text(), QStringLiteral("Channel 3"));
    }

    // Each row names a list and its two buttons. The literals are stored as QString, matching the
    // column type that QFETCH asks for.
    void checkButtonsActOnTheirOwnList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("uncheck");
        QTest::addColumn<QString>("check");
        QTest::newRow("txn") << "TransactionTypeList" << "btnTransactionUnCheckAll" << "btnTransactionCheckAll";
        QTest::newRow("status") << "StatusTypeList" << "btnStsUnCheckAll" << "btnStsCheckAll";
        QTest::newRow("channels") << "ChannelList" << "btnChnUnCheckAll" << "btnChnCheckAll";
    }

    // Starts from the fresh dialog, where all is checked. After the uncheck button the named list
    // must count 0 and the others must still be full; the check button then restores it.
    void checkButtonsActOnTheirOwnList()
    {
        QFETCH(QString, list);
        QFETCH(QString, uncheck);
        QFETCH(QString, check);
        TransactionFilterDialog dlg;
        auto* uncheckButton = dlg.findChild<QPushButton*>(uncheck);
        auto* checkButton = dlg.findChild<QPushButton*>(check);
        QVERIFY(uncheckButton && checkButton);
        uncheckButton->click();
        const QList<QListWidget*> lists = dlg.findChildren<QListWidget*>();
        for (QListWidget* l : lists)
            QCOMPARE(checkedCount(l), l->objectName() == list ? 0 : l->count());
        checkButton->click();
        for (QListWidget* l : lists)
            QCOMPARE(checkedCount(l), l->count());
    }

    void popupSelectedItemsNeedTwoLines()
    {
        TransactionFilterDialog dlg;
        QListWidget* status = findList(dlg, "StatusTypeList");
        QAction* checkSelected = menuAction(status, "puStatusTypes", "actCheckSelected");
        QAction* unCheckSelected = menuAction(status, "puStatusTypes", "actUnCheckSelected");
        QVERIFY(checkSelected && unCheckSelected);
        QCOMPARE(checkSelected->text(), QStringLiteral("Check Selected Items"));

        // One selected line is not enough to enable the two actions; the second one, selected
        // below, is.
        status->item(4)->setSelected(true);
        QVERIFY(!checkSelected->isEnabled());
        QVERIFY(!unCheckSelected->isEnabled());
        status->item(9)->setSelected(true);
        QVERIFY(checkSelected->isEnabled());
        unCheckSelected->trigger();
        QCOMPARE(checkedCount(status), status->count() - 2);
        QCOMPARE(status->item(4)->checkState(), Qt::Unchecked);
        QCOMPARE(status->item(9)->checkState(), Qt::Unchecked);

        // Unchecking all lines leaves the selection alone, so the next trigger checks exactly the
        // two lines that are still selected.
        menuAction(status, "puStatusTypes", "actUnCheckAll")->trigger();
        QCOMPARE(checkedCount(status), 0);
        checkSelected->trigger();
        QCOMPARE(checkedCount(status), 2);
        menuAction(status, "puStatusTypes", "actCheckAll")->trigger();
        QCOMPARE(checkedCount(status), status->count());

        // The channel list's items do not depend on the selection.
        QListWidget* channels = findList(dlg, "ChannelList");
        // Here the action is enabled before anything is selected, and a single selected line is
        // enough. Row 0 is channel 1, so that is the member missing afterwards.
        QAction* channelSelected = menuAction(channels, "puChannels", "actUnCheckSelected");
        QVERIFY(channelSelected && channelSelected->isEnabled());
        channels->item(0)->setSelected(true);
        channelSelected->trigger();
        QCOMPARE(dlg.channels(), allChannels() - setOf<ChannelSet>({1}));
    }

    // Covers the template name, the data view and the cart filter. The last two arguments of
    // fillMaintFields() are zero-based positions in the two lists: 1 picks "Group By Hour" and 2
    // picks "Spots".
    void maintenanceFields()
    {
        TransactionFilterDialog dlg;
        const QStringList titles{"Default", "Group By Hour"};
        const QStringList carts{"--- (All Carts) ---", "Music", "Spots"};
        dlg.fillMaintFields(QStringLiteral("Morning"), titles, carts, 1, 2);
        QCOMPARE(dlg.templateName(), QStringLiteral("Morning"));
        QCOMPARE(dlg.dataViewIndex(), 1);
        QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("cbxDataView"))->currentText(), titles[1]);
        QCOMPARE(dlg.cartFilterText(), QStringLiteral("Spots"));
        // A cart filter that is not in the list leaves nothing selected, so the text reads back
        // empty instead of staying at "Spots".
        dlg.selectCartFilter(QStringLiteral("Gone"));
        QCOMPARE(dlg.cartFilterText(), QString());
        // Index 7 lies beyond the two titles and must end as no selection, -1, not as the nearest
        // entry.
        dlg.fillMaintFields(QString(), titles, carts, 7, -1);
        QCOMPARE(dlg.dataViewIndex(), -1);
        QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("edtTemplateName"))->maxLength(), 30);

        // The fourth argument of setUp() switches the three fields. Going from false to true on
        // one dialog shows that a locked field can be opened again.
        for (bool enabled : {false, true}) {
            dlg.setUp(allTransactionTypes(), allStatusTypes(), QString(), enabled, allChannels());
            for (const char* name : {"edtTemplateName", "cbxDataView", "cbxCartFilter"})
                QCOMPARE(dlg.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), enabled);
        }
    }

    // Drives the dialog like a user would. execute() does not return until the dialog is closed,
    // so the clicks have to be queued beforehand.
    void okReturnsEditedSetsCancelReturnsFalse()
    {
        TransactionFilterDialog dlg;
        dlg.setUp(allTransactionTypes(), allStatusTypes(), QStringLiteral("Select Transaction Filters"), false,
                  allChannels());
        QListWidget* txn = findList(dlg, "TransactionTypeList");
        // The list is sorted by name, so the code of its first line is read from the item and not
        // assumed to be 0.
        const int code = txn->item(0)->data(Qt::UserRole).toInt();
        // The timer fires once the event loop inside execute() runs. The OK click must come last,
        // because it ends the dialog; the edits before it are what the getters return afterwards.
        QTimer::singleShot(0, &dlg, [&] {
            QVERIFY(dlg.isVisible());
            dlg.findChild<QPushButton*>(QStringLiteral("btnTransactionUnCheckAll"))->click();
            txn->item(0)->setCheckState(Qt::Checked);
            dlg.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        QVERIFY(dlg.execute());
        QCOMPARE(dlg.transactionTypes(), setOf<TransactionTypeSet>({static_cast<unsigned>(code)}));
        QCOMPARE(dlg.statusTypes(), allStatusTypes());

        // The same dialog is run a second time, now closed with Cancel, and must report false.
        QTimer::singleShot(0, &dlg, [&] { dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
        QVERIFY(!dlg.execute());
    }

    // The pair is centred with a 25 pixel gap in the formula, while Cancel starts 100 pixels after
    // OK. With a 700 pixel panel and 75 pixel buttons, OK would sit at (700 - 150 - 25) / 2 = 262
    // and Cancel at 362.
    void bottomButtonsCentredSideBySide()
    {
        TransactionFilterDialog dlg;
        dlg.resize(700, 600);
        dlg.show();
        // Positions are read only after the window is on screen, when the layout for the new size
        // has been done.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("btnOK"));
        auto* cancel = dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        const int panel = ok->parentWidget()->width();
        QCOMPARE(ok->x(), (panel - ok->width() - cancel->width() - 25) / 2);
        QCOMPARE(cancel->x(), ok->x() + 100);
        QVERIFY(ok->geometry().right() < cancel->x());
        dlg.hide();
    }

private:
    // One folder serves the whole run; init() sets it again for each test but does not empty it.
    QTemporaryDir m_home;
};

// Creates the application object that widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TransactionFilterDialogTest)
#include "TransactionFilterDialogTest.moc"
