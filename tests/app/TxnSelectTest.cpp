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

#include "app/report/TxnSelect.h"
#include "core/engine/AuditRecord.h"
#include "core/settings/IniFile.h"

using namespace tvx;
using namespace tvx::app;

// Without these declarations the sets could not be stored in the QVariant columns that
// setsRoundTrip() fetches.
Q_DECLARE_METATYPE(tvx::TTxnTypeSet)
Q_DECLARE_METATYPE(tvx::TStatusSet)
Q_DECLARE_METATYPE(tvx::TChannelSet)

namespace {

// Searches the whole widget tree of the dialog by object name, and gives null if the name or the
// widget type does not match.
QListWidget* List(TfrmTxnSelect& dlg, const char* name)
{
    return dlg.findChild<QListWidget*>(QString::fromLatin1(name));
}

// Collects the line texts from top to bottom, so a comparison of two results also compares their
// order.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Works on the check marks only; whether a line is selected plays no part.
int CheckedCount(const QListWidget* list)
{
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        n += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

// Goes from list to menu to action, which keeps equal action names in different menus apart. A
// missing menu gives null and is not searched.
QAction* MenuAction(QListWidget* list, const char* menu, const char* action)
{
    auto* m = list->findChild<QMenu*>(QString::fromLatin1(menu));
    return m ? m->findChild<QAction*>(QString::fromLatin1(action)) : nullptr;
}

// Builds a set from plain numbers. The caller names the type, as in SetOf<TChannelSet>({3}), since
// the arguments say nothing about it.
template <typename Set>
Set SetOf(std::initializer_list<unsigned> members)
{
    Set set;
    for (unsigned m : members)
        set.Include(m);
    return set;
}

} // namespace

// The tests are independent of each other: each creates a dialog on the stack and loses it at the
// end, with all its checks and selections.
class TxnSelectTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this ahead of each test and each data row. It comes before the dialog
    // constructors, so they already find the temporary folder set.
    void init()
    {
        QVERIFY(m_home.isValid());
        SetProgramFolder(m_home.path().toStdString());
    }

    // Describes the state straight after construction, without SetUp(): the default title, full
    // lists, and getters that return the complete sets.
    void createdWithSortedNamedLinesAllChecked()
    {
        TfrmTxnSelect dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Set Transaction Filters"));
        // The + 1 is there because codes run from 0 to the last known one. The last field tells
        // whether the lines must be in alphabetical order, which the channels are not asked to be.
        const struct {
            const char* name;
            int count;
            bool sorted;
        } lists[] = {{"lbxTxnTypes", kLastKnownTxnType + 1, true},
                     {"lbxStatusTypes", kLastKnownStatus + 1, true},
                     {"lbxChannels", 8, false}};
        for (const auto& l : lists) {
            QListWidget* list = List(dlg, l.name);
            QVERIFY2(list, l.name);
            QCOMPARE(list->count(), l.count);
            QCOMPARE(CheckedCount(list), l.count);
            // The expected order is made from the list's own lines, ignoring case, so the test
            // need not repeat the names.
            QStringList sorted = Lines(list);
            sorted.sort(Qt::CaseInsensitive);
            if (l.sorted)
                QCOMPARE(Lines(list), sorted);
        }
        QCOMPARE(Lines(List(dlg, "lbxChannels")).first(), QStringLiteral("Channel 1"));
        QCOMPARE(Lines(List(dlg, "lbxChannels")).last(), QStringLiteral("Channel 8"));
        // Each line carries its code and shows that code's name.
        QListWidget* txn = List(dlg, "lbxTxnTypes");
        // Text and code are checked as a pair on each line. The row number cannot stand in for the
        // code, because the lines are ordered by name.
        for (int i = 0; i < txn->count(); ++i)
            QCOMPARE(txn->item(i)->text().toStdString(), TxnTypeToStr(txn->item(i)->data(Qt::UserRole).toInt()));
        QCOMPARE(dlg.TxnTypes(), AllTxnTypes());
        QCOMPARE(dlg.StatusTypes(), AllStatusTypes());
        QCOMPARE(dlg.Channels(), AllChannels());
    }

    // Input and expected output are separate columns because they may differ. In the last row
    // status codes {2, 36, 39} come back as {2}: a code without a line has no check mark to hold
    // it, so it is lost on the way through the dialog.
    void setsRoundTrip_data()
    {
        QTest::addColumn<TTxnTypeSet>("txn");
        QTest::addColumn<TStatusSet>("status");
        QTest::addColumn<TChannelSet>("channels");
        QTest::addColumn<TTxnTypeSet>("txnBack");
        QTest::addColumn<TStatusSet>("statusBack");
        QTest::addColumn<TChannelSet>("channelsBack");
        QTest::newRow("empty") << TTxnTypeSet{} << TStatusSet{} << TChannelSet{} << TTxnTypeSet{} << TStatusSet{}
                               << TChannelSet{};
        QTest::newRow("all") << AllTxnTypes() << AllStatusTypes() << AllChannels() << AllTxnTypes()
                             << AllStatusTypes() << AllChannels();
        QTest::newRow("mixed") << SetOf<TTxnTypeSet>({0, 5, 22}) << SetOf<TStatusSet>({1, 17, 33})
                               << SetOf<TChannelSet>({1, 8}) << SetOf<TTxnTypeSet>({0, 5, 22})
                               << SetOf<TStatusSet>({1, 17, 33}) << SetOf<TChannelSet>({1, 8});
        // Members without a line are not read back.
        QTest::newRow("unknown members") << SetOf<TTxnTypeSet>({3, 25, 31}) << SetOf<TStatusSet>({2, 36, 39})
                                         << SetOf<TChannelSet>({0, 4, 9, 15}) << SetOf<TTxnTypeSet>({3})
                                         << SetOf<TStatusSet>({2}) << SetOf<TChannelSet>({4});
    }

    // Sets go in through SetUp() and are read back from the check marks without showing the
    // dialog. The window title must follow the argument too.
    void setsRoundTrip()
    {
        QFETCH(TTxnTypeSet, txn);
        QFETCH(TStatusSet, status);
        QFETCH(TChannelSet, channels);
        TfrmTxnSelect dlg;
        dlg.SetUp(txn, status, QStringLiteral("Select Transaction Filters"), false, channels);
        QTEST(dlg.TxnTypes(), "txnBack");
        QTEST(dlg.StatusTypes(), "statusBack");
        QTEST(dlg.Channels(), "channelsBack");
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Transaction Filters"));
    }

    // Guards against being off by one: channel 3 belongs to row 2, whose text must also say 3.
    void channelLineStandsForNextChannel()
    {
        TfrmTxnSelect dlg;
        dlg.SetUp(AllTxnTypes(), AllStatusTypes(), QString(), false, SetOf<TChannelSet>({3}));
        QListWidget* channels = List(dlg, "lbxChannels");
        QCOMPARE(CheckedCount(channels), 1);
        QCOMPARE(channels->item(2)->checkState(), Qt::Checked);
        QCOMPARE(channels->item(2)->text(), QStringLiteral("Channel 3"));
    }

    // Pairs each list with its own uncheck and check buttons by object name; a wrong name makes
    // the button lookup in the test fail.
    void checkButtonsActOnTheirOwnList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("uncheck");
        QTest::addColumn<QString>("check");
        QTest::newRow("txn") << "lbxTxnTypes" << "btnTxnUnCheckAll" << "btnTxnCheckAll";
        QTest::newRow("status") << "lbxStatusTypes" << "btnStsUnCheckAll" << "btnStsCheckAll";
        QTest::newRow("channels") << "lbxChannels" << "btnChnUnCheckAll" << "btnChnCheckAll";
    }

    // Clicks the two buttons of one list and inspects all the lists after each click, so a button
    // wired to the wrong list is caught on both sides: its own list stays full and another becomes
    // empty.
    void checkButtonsActOnTheirOwnList()
    {
        QFETCH(QString, list);
        QFETCH(QString, uncheck);
        QFETCH(QString, check);
        TfrmTxnSelect dlg;
        auto* uncheckButton = dlg.findChild<QPushButton*>(uncheck);
        auto* checkButton = dlg.findChild<QPushButton*>(check);
        QVERIFY(uncheckButton && checkButton);
        uncheckButton->click();
        const QList<QListWidget*> lists = dlg.findChildren<QListWidget*>();
        for (QListWidget* l : lists)
            QCOMPARE(CheckedCount(l), l->objectName() == list ? 0 : l->count());
        checkButton->click();
        for (QListWidget* l : lists)
            QCOMPARE(CheckedCount(l), l->count());
    }

    // Checks when the popup actions for selected lines are enabled and which lines they change.
    // The selection made at the start is used again further down, so the steps must keep their
    // order.
    void popupSelectedItemsNeedTwoLines()
    {
        TfrmTxnSelect dlg;
        QListWidget* status = List(dlg, "lbxStatusTypes");
        QAction* checkSelected = MenuAction(status, "puStatusTypes", "actCheckSelected");
        QAction* unCheckSelected = MenuAction(status, "puStatusTypes", "actUnCheckSelected");
        QVERIFY(checkSelected && unCheckSelected);
        QCOMPARE(checkSelected->text(), QStringLiteral("Check Selected Items"));

        status->item(4)->setSelected(true);
        QVERIFY(!checkSelected->isEnabled());
        QVERIFY(!unCheckSelected->isEnabled());
        // With a second line selected the actions become available. Unchecking then lowers the
        // count by exactly two, and the other lines keep their marks.
        status->item(9)->setSelected(true);
        QVERIFY(checkSelected->isEnabled());
        unCheckSelected->trigger();
        QCOMPARE(CheckedCount(status), status->count() - 2);
        QCOMPARE(status->item(4)->checkState(), Qt::Unchecked);
        QCOMPARE(status->item(9)->checkState(), Qt::Unchecked);

        // Clears the check marks but not the selection, which is why checking the selected lines
        // afterwards gives 2.
        MenuAction(status, "puStatusTypes", "actUnCheckAll")->trigger();
        QCOMPARE(CheckedCount(status), 0);
        checkSelected->trigger();
        QCOMPARE(CheckedCount(status), 2);
        MenuAction(status, "puStatusTypes", "actCheckAll")->trigger();
        QCOMPARE(CheckedCount(status), status->count());

        // The channel list's items do not depend on the selection.
        QListWidget* channels = List(dlg, "lbxChannels");
        // This action has to be enabled with no line selected, unlike its counterpart on the
        // status list. It then works with one line: selecting row 0 removes channel 1 from the
        // set.
        QAction* channelSelected = MenuAction(channels, "puChannels", "actUnCheckSelected");
        QVERIFY(channelSelected && channelSelected->isEnabled());
        channels->item(0)->setSelected(true);
        channelSelected->trigger();
        QCOMPARE(dlg.Channels(), AllChannels() - SetOf<TChannelSet>({1}));
    }

    // The dialog is filled twice and then set up twice. Each fill replaces the texts and choices
    // of the one before, so the checks belong to the call just above them.
    void maintenanceFields()
    {
        TfrmTxnSelect dlg;
        const QStringList titles{"Default", "Group By Hour"};
        const QStringList carts{"--- (All Carts) ---", "Music", "Spots"};
        // The positions count from 0: data view 1 is "Group By Hour" and cart filter 2 is "Spots".
        dlg.FillMaintFields(QStringLiteral("Morning"), titles, carts, 1, 2);
        QCOMPARE(dlg.TemplateName(), QStringLiteral("Morning"));
        QCOMPARE(dlg.DataViewIndex(), 1);
        QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("cbxDataView"))->currentText(), titles[1]);
        QCOMPARE(dlg.CartFilterText(), QStringLiteral("Spots"));
        // An unknown name clears the cart choice; the earlier "Spots" must not remain.
        dlg.SelectCartFilter(QStringLiteral("Gone"));
        QCOMPARE(dlg.CartFilterText(), QString());
        // There are only two titles, so position 7 is out of range and results in -1, the value
        // for nothing chosen.
        dlg.FillMaintFields(QString(), titles, carts, 7, -1);
        QCOMPARE(dlg.DataViewIndex(), -1);
        QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("edtTemplateName"))->maxLength(), 30);

        // Locks and then unlocks the maintenance fields through the enabled argument, using the
        // same dialog to show that the lock is not permanent.
        for (bool enabled : {false, true}) {
            dlg.SetUp(AllTxnTypes(), AllStatusTypes(), QString(), enabled, AllChannels());
            for (const char* name : {"edtTemplateName", "cbxDataView", "cbxCartFilter"})
                QCOMPARE(dlg.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), enabled);
        }
    }

    // Runs the dialog twice, once to OK and once to Cancel. Execute() blocks while the dialog is
    // open, so each script is handed to a timer first.
    void okReturnsEditedSetsCancelReturnsFalse()
    {
        TfrmTxnSelect dlg;
        dlg.SetUp(AllTxnTypes(), AllStatusTypes(), QStringLiteral("Select Transaction Filters"), false,
                  AllChannels());
        QListWidget* txn = List(dlg, "lbxTxnTypes");
        // Taken from the item itself, as the first line holds whichever code sorts first by name.
        const int code = txn->item(0)->data(Qt::UserRole).toInt();
        // Runs inside the dialog's own event loop. It unchecks everything, checks the first line
        // again and only then clicks OK, so the set returned must hold that one code. The local
        // variables it refers to live until the end of the test.
        QTimer::singleShot(0, &dlg, [&] {
            QVERIFY(dlg.isVisible());
            dlg.findChild<QPushButton*>(QStringLiteral("btnTxnUnCheckAll"))->click();
            txn->item(0)->setCheckState(Qt::Checked);
            dlg.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        QVERIFY(dlg.Execute());
        QCOMPARE(dlg.TxnTypes(), SetOf<TTxnTypeSet>({static_cast<unsigned>(code)}));
        QCOMPARE(dlg.StatusTypes(), AllStatusTypes());

        // Queued separately, because the first timer fired only once.
        QTimer::singleShot(0, &dlg, [&] { dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
        QVERIFY(!dlg.Execute());
    }

    // Checks the placing of OK and Cancel within their panel. The halves are whole numbers: a
    // remaining width of 525 puts OK at 262, not 262.5, and Cancel always 100 further on. The last
    // check makes sure that the buttons do not overlap.
    void bottomButtonsCentredSideBySide()
    {
        TfrmTxnSelect dlg;
        dlg.resize(700, 600);
        dlg.show();
        // The size of the panel is settled when the window appears, so nothing is measured before
        // that.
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
    // Kept as a member so that the folder outlasts each single test; it is removed together with
    // the test object.
    QTemporaryDir m_home;
};

QTEST_MAIN(TxnSelectTest)
#include "TxnSelectTest.moc"
