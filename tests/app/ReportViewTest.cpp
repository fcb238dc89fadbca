// The report view: the item model over the core's display order (checked by
// QAbstractItemModelTester), header sorting, hour groups, selection and
// enumeration, the current row and finding a time, and big reports.

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/widgets/ReportView.h"
#include "core/report/ReportModel.h"
#include "core/settings/IniFile.h"
#include "core/engine/LocalTime.h"
#include "core/settings/TimeZones.h"

using namespace tvx;
using namespace tvx::app;

namespace {

constexpr int32_t kMar15_2024 = 1710460800;  // 2024-03-15 00:00 UTC; the tests show UTC

// The time is midnight plus the offset in seconds, so playCart(7, 30, ...) lands 27000 seconds
// into the day. Status, type and channel are the same in each record made here, which leaves time,
// cart and description to tell rows apart.
AuditRecord playCart(int h, int m, const char* cart, const char* desc)
{
    AuditRecord r = makeEmptyAuditRecord();
    r.TransactionType = ttPlayCart;
    r.Status = stOk;
    r.Ch = 1;
    r.RealTime = kMar15_2024 + h * 3600 + m * 60;
    setFieldText(r.CartNo, cart);
    setFieldText(r.Description, desc);
    return r;
}

// Five rows in file order over three hours.
AuditRecordArray smallDay()
{
    // File order is already time order, so positions 0 to 4 follow the clock. The lower-case
    // "alpha" matters: a plain byte sort would put it after "Gamma", while the sort tests expect
    // it first.
    return {playCart(6, 10, "300", "Gamma"), playCart(6, 40, "100", "alpha"), playCart(7, 5, "200", "Beta"),
            playCart(7, 30, "050", "Delta"), playCart(9, 0, "400", "Echo")};
}

// Reads the core's own text in display order, so a test can compare a whole column after a sort
// without going through the item model. The unnamed flag is left untouched so that the walk covers
// all shown rows.
QStringList column(const ReportView& view, ReportField field)
{
    QStringList texts;
    view.forEachShownRow([&](std::size_t p, bool&) {
        texts << QString::fromStdString(view.report()->displayText(p, field));
    });
    return texts;
}

} // namespace

class ReportViewTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class; it serves as the program folder so that a run does not
    // touch the user's real one.
    QTemporaryDir m_dir;
    // Declared before the view on purpose: members are destroyed in reverse order, so the view
    // goes first and does not outlive the report it was given by raw pointer.
    std::unique_ptr<ReportModel> m_report;
    std::unique_ptr<ReportView> m_view;

    // Gives each test a fresh report and a visible view over it. The old view is replaced before
    // the old report, so a second call does not leave a view pointing at a deleted report.
    void open(AuditRecordArray records, const DstState& state = DstState{})
    {
        m_view = std::make_unique<ReportView>();
        m_report = std::make_unique<ReportModel>();
        m_view->setReport(m_report.get());
        // The fill is bracketed by beginUpdate and endUpdate, and the view is attached beforehand,
        // so the rows arrive through the same path as a refill of a view already in use.
        m_view->beginUpdate();
        QVERIFY(m_report->fillReportView(std::move(records), state));
        m_view->endUpdate();
        // A fixed size and a shown widget give the header real geometry, which the width checks
        // and the simulated clicks depend on.
        m_view->resize(1200, 400);
        m_view->show();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path().toStdString());
    }

    // Runs after each test, also after a failed one. The view is dropped first because it still
    // refers to the report.
    void cleanup()
    {
        m_view.reset();
        m_report.reset();
    }

    void modelStaysConsistentAcrossViewsAndSorts()
    {
        open(smallDay());
        // Attached before the switches so that it follows the model's signals through every view
        // change and sort. In QtTest mode a broken model rule is reported as a failure of this
        // test.
        QAbstractItemModelTester tester(m_view->itemModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The default view comes last because the check after the loop expects it to be still
        // active once an unknown name has been refused.
        for (std::string_view name : {kViewHourGroup, kViewLoggedOnly, kViewLoggedByHour, kViewDefault}) {
            QVERIFY(m_view->setActiveView(std::string(name)));
            QVERIFY(m_view->setSort(rfDesc, true));
        }
        QVERIFY(!m_view->setActiveView("noSuchView"));
        QCOMPARE(m_report->activeView().Name, std::string(kViewDefault));
    }

    void columnsCaptionsAndCells()
    {
        open(smallDay());
        ReportItemModel* model = m_view->itemModel();
        QCOMPARE(model->columnCount(), 12);
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Description"));
        QCOMPARE(model->headerData(11, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Status code for item"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("06:10:00"));
        QCOMPARE(model->index(1, 6).data().toString(), QStringLiteral("alpha"));
        QCOMPARE(model->index(1, 11).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
        // The sort key is compared as a number, not as the shown text: 06:40 must give a larger
        // value than 06:10.
        QVERIFY(model->index(1, 0).data(rrSortKey).toLongLong() > model->index(0, 0).data(rrSortKey).toLongLong());
        // The view's widths, or wider where a value or the title needs it.
        QCOMPARE(m_view->header()->sectionSize(0), std::max(80, m_view->fittedColumnWidth(0)));
        QCOMPARE(m_view->header()->sectionSize(6), 200);
    }

    // Every value of a column shows whole (the long free texts up to twice
    // the view's width); a width the user sets, and the groups the user
    // collapses, outlast sorts and refills.
    void columnsFitAndKeepWhatTheUserSet()
    {
        // Three rows get unusually long values in different columns, so the fit is tested on
        // content and not just on the titles.
        AuditRecordArray records = smallDay();
        setFieldText(records[1].WindowName, "XS-FUNCTION-NAME-THIRTY-CHARS");
        setFieldText(records[2].CustNo, "WWWWWWW");
        records[3].Status = 10; // a long status name
        open(records);
        ReportItemModel* model = m_view->itemModel();
        const QFontMetrics metrics = m_view->fontMetrics();
        for (int c = 0; c < model->columnCount(); ++c) {
            const ReportField field = model->fieldOfColumn(c);
            // These two columns hold the long free texts, whose width is capped, so a full fit is
            // not promised for them.
            if (field == rfDesc || field == rfAgency)
                continue;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                // The 8 pixels stand for the room a cell needs around its text; a section exactly
                // as wide as the text would fail.
                QVERIFY2(m_view->header()->sectionSize(c) >= metrics.horizontalAdvance(text) + 8,
                         qPrintable(QStringLiteral("column %1: %2").arg(c).arg(text)));
            }
        }
        // The status column has to fit the longest name of all known codes, not just those in this
        // report, so the widest is measured over the full range from 0 to kLastKnownStatus.
        int statusWidest = 0;
        for (int code = 0; code <= kLastKnownStatus; ++code)
            statusWidest = std::max(statusWidest, metrics.horizontalAdvance(QString::fromStdString(statusToStr(code))));
        QVERIFY(m_view->header()->sectionSize(model->columnOfField(rfStatus)) > statusWidest);

        const int cart = model->columnOfField(rfCartNo);
        // Resizing the section from code plays the user's drag. The sort and the refresh that
        // follow both have a chance to refit the columns, and the width must still be 333
        // afterwards.
        m_view->header()->resizeSection(cart, 333);
        QVERIFY(m_view->setSort(rfCartNo, true));
        m_view->refresh();
        QCOMPARE(m_view->header()->sectionSize(cart), 333);

        QVERIFY(m_view->setActiveView(std::string(kViewHourGroup)));
        ReportItemModel* grouped = m_view->itemModel();
        QCOMPARE(grouped->groupCount(), 3);
        // The middle group is the one collapsed, so a state restored to the wrong group would show
        // up in a neighbour on either side.
        m_view->collapse(grouped->groupIndex(1));
        QVERIFY(m_view->setSort(rfDesc, false));
        m_view->refresh();
        QVERIFY(m_view->isExpanded(grouped->groupIndex(0)));
        QVERIFY(!m_view->isExpanded(grouped->groupIndex(1)));
        QVERIFY(m_view->isExpanded(grouped->groupIndex(2)));
        // Expanding everything must also forget the remembered collapse; otherwise the refresh
        // would close the middle group again.
        m_view->expandAllGroups();
        m_view->refresh();
        QVERIFY(m_view->isExpanded(grouped->groupIndex(1)));
    }

    // The day clocks go back: the second pass of the repeated hour reads
    // "01:20:00 (2)", on a shaded band, with the UTC offsets in its tooltip.
    void repeatedHourSecondPassIsMarked()
    {
        // The zone rules are fetched for 2019 because the state below is worked out for a day of
        // that year.
        TimeZoneInformation zone;
        QVERIFY(getTimeZoneInfo("Eastern Standard Time", 2019, zone));
        DstState state = getDstState(zone, encodeDate(2019, 11, 3));
        state.ObserveDST = true;
        const int32_t d = 1572739200; // 2019-11-03 00:00 UTC
        AuditRecordArray records = {playCart(0, 0, "100", "first pass"), playCart(0, 0, "200", "second pass")};
        // The two records are an hour apart in UTC but share one wall time: 05:20 less four hours
        // and 06:20 less five hours are both 01:20. The clocks go back at 06:00 UTC, between them.
        records[0].RealTime = d + 5 * 3600 + 20 * 60; // 01:20 EDT
        records[1].RealTime = d + 6 * 3600 + 20 * 60; // 01:20 EST
        open(records, state);
        ReportItemModel* model = m_view->itemModel();
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("01:20:00"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("01:20:00 (2)"));
        QVERIFY(!model->index(0, 0).data(Qt::ToolTipRole).isValid());
        const QString hint = model->index(1, 0).data(Qt::ToolTipRole).toString();
        QVERIFY2(hint.contains(QStringLiteral("UTC-05:00")) && hint.contains(QStringLiteral("UTC-04:00")), qPrintable(hint));
        // Column 3 is checked, not the time column, to show that the band runs along the row.
        QVERIFY(!model->index(0, 3).data(Qt::BackgroundRole).isValid());
        QVERIFY(model->index(1, 3).data(Qt::BackgroundRole).isValid());
        // The core's text, from which report files are written, is unchanged.
        QCOMPARE(m_report->displayText(1, rfRealTime), std::string("01:20:00"));
        // The fit must be measured on the marked text, which is longer than the core's text for
        // the same cell.
        QVERIFY(m_view->header()->sectionSize(0) > m_view->fontMetrics().horizontalAdvance(QStringLiteral("01:20:00 (2)")));
    }

    void headerClicksSortAscendingThenDescending()
    {
        open(smallDay());
        // Each sort is expected to emit busyChanged twice, true at the start and false at the end,
        // so six clicks give twelve signals.
        QSignalSpy busy(m_view.get(), &ReportView::busyChanged);
        struct Click {
            ReportField Field;
            bool Descending;
            QStringList Carts;
        };
        // The clicks build on one another: a click on a new column sorts ascending, and a further
        // click on the same column flips the direction. Reordering the entries changes the
        // expected results.
        const Click clicks[] = {
            {rfCartNo, false, {"050", "100", "200", "300", "400"}},
            {rfCartNo, true, {"400", "300", "200", "100", "050"}},
            {rfCartNo, false, {"050", "100", "200", "300", "400"}},
            {rfDesc, false, {"100", "200", "050", "400", "300"}},  // alpha Beta Delta Echo Gamma
            {rfRealTime, false, {"300", "100", "200", "050", "400"}},
            {rfRealTime, true, {"400", "050", "200", "100", "300"}},
        };
        QHeaderView* header = m_view->header();
        for (const Click& c : clicks) {
            const int section = m_view->itemModel()->columnOfField(c.Field);
            // The section position is relative to the header's viewport, so the click is sent
            // there, just inside the left edge of the section.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
            QCOMPARE(m_report->sortField(), c.Field);
            QCOMPARE(m_report->sortDescending(), c.Descending);
            QCOMPARE(column(*m_view, rfCartNo), c.Carts);
            QCOMPARE(header->sortIndicatorSection(), section);
        }
        QCOMPARE(busy.count(), 2 * int(std::size(clicks)));
        QCOMPARE(busy.first().first().toBool(), true);
        QCOMPARE(busy.last().first().toBool(), false);
    }

    void sortKeepsTheCurrentRow()
    {
        open(smallDay());
        QVERIFY(m_view->setCurrentPosition(1));  // cart 100
        QVERIFY(m_view->setSort(rfCartNo, true));
        // The current row follows its record, not its number. Descending by cart the order is 400,
        // 300, 200, 100, 050, so cart 100 moves from position 1 to 3.
        QCOMPARE(m_view->currentPosition(), 3);
        QCOMPARE(m_report->displayText(3, rfCartNo), std::string("100"));
    }

    void hourGroupsShowCountsAndCollapse()
    {
        open(smallDay());
        QVERIFY(m_view->setActiveView(std::string(kViewHourGroup)));
        ReportItemModel* model = m_view->itemModel();
        QVERIFY(m_view->hasGrouping());
        // With grouping on, the top-level rows are the hours, not the records, and the hour adds a
        // column in front of the twelve others.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->columnCount(), 13);
        const QStringList headings{"Hour: 6 (2)", "Hour: 7 (2)", "Hour: 9 (1)"};
        const int counts[] = {2, 2, 1};
        for (int g = 0; g < 3; ++g) {
            const QModelIndex group = model->index(g, 0);
            QCOMPARE(group.data().toString(), headings[g]);
            QVERIFY(group.data(rrIsGroup).toBool());
            QCOMPARE(model->rowCount(group), counts[g]);
            QVERIFY(m_view->isExpanded(group));
        }
        // Second row of the 7 o'clock group. Its position is 3 because the two rows of hour 6 and
        // one of hour 7 come before it; its time sits in column 1, as column 0 is the hour.
        const QModelIndex child = model->index(1, 1, model->index(1, 0));
        QCOMPARE(child.data().toString(), QStringLiteral("07:30:00"));
        QCOMPARE(model->positionOfIndex(child), 3);
        // The two mappings must be each other's inverse, or current row and selection would drift
        // once rows are grouped.
        QCOMPARE(model->indexOfPosition(3, 1), child);
        QVERIFY(model->index(1, 0, model->index(1, 0)).data().toString().isEmpty());  // hour shown in the heading

        m_view->collapseAllGroups();
        QVERIFY(!m_view->isExpanded(model->index(0, 0)));
        m_view->expandAllGroups();
        QVERIFY(m_view->isExpanded(model->index(2, 0)));
        // Finding a row in a collapsed group opens it.
        m_view->collapseAllGroups();
        QCOMPARE(m_view->findTime(encodeDate(2024, 3, 15) + encodeTime(9, 0, 0)), 4);
        QVERIFY(m_view->isExpanded(model->index(2, 0)));
    }

    void selectionIsEnumeratedInDisplayOrder()
    {
        open(smallDay());
        ReportItemModel* model = m_view->itemModel();
        // Selected out of order on purpose, to show that enumeration follows the display and not
        // the order of selecting.
        for (int row : {3, 0, 2})
            m_view->selectionModel()->select(model->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(m_view->selectedCount(), 3u);
        std::vector<std::size_t> seen;
        m_view->forEachSelectedRow([&](std::size_t p, bool& stop) {
            seen.push_back(p);
            // Setting the flag on the second row ends the walk, so row 3 is selected but not
            // visited.
            stop = seen.size() == 2;
        });
        QCOMPARE(seen, (std::vector<std::size_t>{0, 2}));

        // Grouped: a selected heading selects none of its rows.
        QVERIFY(m_view->setActiveView(std::string(kViewHourGroup)));
        // Switching the view leaves no selection behind, so the counts that follow start from
        // zero.
        QCOMPARE(m_view->selectedCount(), 0u);
        m_view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(m_view->selectedCount(), 0u);
        // Given unsorted and returned in ascending order. A selection range cannot span two
        // parents, so positions 1 to 4 fall into three ranges: 1 in hour 6, 2 and 3 in hour 7, and
        // 4 in hour 9.
        m_view->selectPositions({4, 1, 2, 3});
        QCOMPARE(m_view->selectedPositions(), (std::vector<std::size_t>{1, 2, 3, 4}));
        QCOMPARE(m_view->selectionModel()->selection().size(), 3);  // one range per group
    }

    void findTimeMakesTheRowCurrent()
    {
        open(smallDay());
        const DateTime day = encodeDate(2024, 3, 15);
        struct Case {
            DateTime Target;
            long Expected;  // the current position afterwards
        };
        // The search takes the first row at or after the target: 07:00 finds 07:05 at position 2,
        // and 07:30 matches exactly. The last case depends on the one before it, since finding
        // nothing must leave position 3 current.
        const Case cases[] = {
            {day + encodeTime(7, 0, 0), 2},
            {day, 0},
            {day + encodeTime(7, 30, 0), 3},
            {day + encodeTime(23, 0, 0), 3},  // none: nothing changes
        };
        for (const Case& c : cases) {
            m_view->findTime(c.Target);
            QCOMPARE(m_view->currentPosition(), c.Expected);
            QCOMPARE(m_view->selectedPositions(), (std::vector<std::size_t>{std::size_t(c.Expected)}));
        }
        // Five rows have positions 0 to 4, so 5 is the first one out of range; it is refused and
        // the current row stays.
        QVERIFY(!m_view->setCurrentPosition(5));
        QCOMPARE(m_view->currentPosition(), 3);
    }

    void millionRowReport()
    {
        AuditRecordArray records;
        constexpr int kRows = 1'000'000;
        records.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            AuditRecord r = playCart(0, 0, "1000", "Spot");
            // Integer division puts twelve rows in each second. The last index, 999999, gives
            // second 83333, which is 23:08:53.
            r.RealTime = kMar15_2024 + i / 12;  // twelve records a second, all day
            records.push_back(r);
        }
        // Moved so that a million records are not copied on the way into the report.
        open(std::move(records));
        ReportItemModel* model = m_view->itemModel();
        QCOMPARE(model->rowCount(), kRows);
        QCOMPARE(model->index(kRows - 1, 0).data().toString(), QStringLiteral("23:08:53"));
        QVERIFY(m_view->setCurrentPosition(kRows - 1));
        QCOMPARE(m_view->currentPosition(), long(kRows - 1));
        m_view->selectAll();
        QCOMPARE(m_view->selectedCount(), std::size_t(kRows));

        QVERIFY(m_view->setActiveView(std::string(kViewHourGroup)));
        QCOMPARE(model->rowCount(), 24);
        // Hour 23 starts at second 82800, which is row 993600, and that leaves 6400 rows for it.
        // Its last child, row 6399, must therefore map back to the last position of the report.
        QCOMPARE(model->index(23, 0).data().toString(), QStringLiteral("Hour: 23 (6400)"));
        QCOMPARE(model->positionOfIndex(model->index(6399, 1, model->index(23, 0))), long(kRows - 1));
    }
};

QTEST_MAIN(ReportViewTest)
#include "ReportViewTest.moc"
