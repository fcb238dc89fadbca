/*
 * Shows a report core in a Qt tree, flat or with one level of group headings. The model keeps
 * copies of the core's field list, groups and shown count, while cell texts are read from the core
 * when asked for. Display position is the common coordinate: the model turns positions into
 * indexes and back, and the view's selection, current row and time search are expressed in
 * positions. A change to the core goes between beginUpdate() and endUpdate(), which reset the
 * model and then set widths, heading spans, sort arrow and collapsed groups again. Appending
 * records has a path of its own without a reset, so selection and scroll place can be kept.
 */
#include "app/widgets/ReportView.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <cstdlib>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <algorithm>

namespace tvx::app {

namespace {

// The text of a group key: the hour, or the date of a day group.
QString groupKeyText(tvx::ReportField field, int64_t key)
{
    if (field == tvx::rfDateField)
        return QString::fromStdString(tvx::formatRowTime(static_cast<tvx::DateTime>(key), tvx::TimePattern::Date));
    return QString::number(key);
}

Qt::Alignment alignmentOf(tvx::FieldAlign align)
{
    // Qt::AlignCenter already centres both ways; any other value falls to the left, centred
    // vertically.
    return align == tvx::FieldAlign::Center ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
}

// Record texts are 8-bit text in the system's character set.
QString rowText(const std::string& text)
{
    // Each byte becomes one character, so decoding cannot fail and the text keeps its length.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The tooltip of a time in the second pass of the repeated hour: which pass,
// and the UTC offset that tells it from the first.
QString secondPassHint(const tvx::DstState& state)
{
    // The bias counts minutes west of UTC, so its sign is turned first. A bias of 300 gives
    // "UTC-05:00", and -210 gives "UTC+03:30".
    const auto offset = [](int biasMinutes) {
        const int east = -biasMinutes;
        return QStringLiteral("UTC%1%2:%3")
            .arg(east < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(std::abs(east) / 60, 2, 10, QLatin1Char('0'))
            .arg(std::abs(east) % 60, 2, 10, QLatin1Char('0'));
    };
    return QStringLiteral("Second pass of the repeated hour: clocks went back at the end of daylight saving. "
                          "This time is standard time (%1); the first pass was %2.")
        .arg(offset(state.Bias), offset(state.Bias + state.DaylightBias));
}

} // namespace

// --- ReportItemModel ----------------------------------------------------------------------------

ReportItemModel::ReportItemModel(tvx::ReportModel& report, QObject* parent)
    : QAbstractItemModel(parent), m_report(report)
{
    // No view is attached yet, so the first copy is taken without reset signals.
    readCore();
}

// Calls nest, and only the outermost one starts the reset. Until the matching endUpdate() the core
// may change while the copies here still describe the old layout.
void ReportItemModel::beginUpdate()
{
    if (m_updateDepth++ == 0)
        beginResetModel();
}

void ReportItemModel::endUpdate()
{
    // An end without a begin is ignored, and the test order keeps the depth from going below zero.
    // After two begins, the first end brings the depth to 1 and returns; the second brings it to 0
    // and finishes the reset.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // Must come before endResetModel(), because the views ask for the new row and column counts as
    // soon as that signal arrives.
    readCore();
    endResetModel();
}

// Row counts, columns and index mapping answer from these copies, so the core can change before
// the views are told. Whoever calls this later than the constructor must do so between the
// matching pair of Qt signals.
void ReportItemModel::readCore()
{
    const tvx::ReportViewDef& view = m_report.activeView();
    m_fields = view.Fields;
    m_grouped = view.GroupField.has_value();
    m_showCounts = view.ShowGroupCounts;
    m_groups = m_report.groups();
    m_shown = m_report.countDisplayed();
}

// Describes an index by what survives a new layout: the record's row number, or a group's key and
// text. It has to run before readCore(), since it reads the old groups, and it takes the old
// display order as an argument because the core has already moved on.
ReportItemModel::IndexAnchor ReportItemModel::anchorOf(const QModelIndex& index,
                                                        const std::vector<uint32_t>& order) const
{
    IndexAnchor anchor;
    anchor.Column = index.column();
    const long position = positionOfIndex(index);
    if (position >= 0) {
        // A position past the old order gets a row number that indexOfAnchor() finds out of range,
        // and so ends as an invalid index.
        anchor.Row = static_cast<std::size_t>(position) < order.size() ? order[static_cast<std::size_t>(position)]
                                                                        : UINT32_MAX;
        return anchor;
    }
    anchor.Group = true;
    const std::size_t g = static_cast<std::size_t>(index.row());
    if (m_grouped && index.internalId() == 0 && g < m_groups.size()) {
        anchor.GroupKey = m_groups[g].Key;
        anchor.GroupText = m_groups[g].Text;
    }
    return anchor;
}

// The way back from anchorOf(), to be called after readCore() because it searches the new groups.
// A record that is no longer displayed has position -1 and yields an invalid index.
QModelIndex ReportItemModel::indexOfAnchor(const IndexAnchor& anchor, const std::vector<long>& positions) const
{
    if (!anchor.Group) {
        const long position = anchor.Row < positions.size() ? positions[anchor.Row] : -1;
        return position >= 0 ? indexOfPosition(static_cast<std::size_t>(position), anchor.Column) : QModelIndex();
    }
    // Groups are searched by identity, not by their old number: when a new group comes in ahead of
    // it, the group that was number 2 is now number 3.
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        // Text groups are numbered in order, so their text tells them.
        const bool same = m_groups[g].Text.empty() ? m_groups[g].Key == anchor.GroupKey
                                                   : m_groups[g].Text == anchor.GroupText;
        if (same)
            return createIndex(static_cast<int>(g), anchor.Column, quintptr{0});
    }
    return {};
}

// Takes one of three ways: inside an open update only the core changes; rows added at the end of a
// flat list are announced as an insertion; anything else is announced as a layout change with the
// persistent indexes moved by hand. The result is filled in even when the append fails.
bool ReportItemModel::appendRecords(tvx::AuditRecordArray records, tvx::ReportAppend* result)
{
    tvx::ReportAppend appended;
    if (m_updateDepth > 0) {
        // Inside an update the reset at its end shows the rows.
        const bool ok = m_report.appendRecords(std::move(records), &appended);
        if (result != nullptr)
            *result = appended;
        return ok;
    }
    // The display order before the change tells which rows the persistent
    // indexes stand for (the list holds the old layout until told otherwise).
    const std::vector<uint32_t> orderBefore = m_report.displayOrder();
    // The count the views know of, and so the first row number of a possible insertion.
    const std::size_t shownBefore = m_shown;

    // The core changes before any signal goes out. Views still get the old row count, because
    // rowCount() answers from m_shown until readCore() runs.
    const bool ok = m_report.appendRecords(std::move(records), &appended);
    if (result != nullptr)
        *result = appended;
    if (!ok)
        return false;
    // With the new rows at the end of a flat list, every old index keeps its row, so nothing has
    // to be moved.
    if (appended.ShownAtEnd && !m_grouped) {
        const std::size_t shownAfter = m_report.countDisplayed();
        // With 100 rows shown before and 103 after, rows 100 to 102 are inserted, the last one
        // included. If the count did not grow there is no range to announce, and no signal is
        // sent.
        if (shownAfter > shownBefore) {
            beginInsertRows({}, static_cast<int>(shownBefore), static_cast<int>(shownAfter - 1));
            // Has to sit between begin and end, so that rowCount() grows exactly when Qt expects
            // it.
            readCore();
            endInsertRows();
        }
        return true;
    }
    emit layoutAboutToBeChanged();
    // Taken after the signal: the selection keeps indexes of its own made then.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<IndexAnchor> anchors;
    anchors.reserve(static_cast<std::size_t>(persistent.size()));
    for (const QModelIndex& index : persistent)
        anchors.push_back(anchorOf(index, orderBefore));
    // From here on the old groups are gone; all anchors must have been taken by now.
    readCore();
    // Display positions of the rows the anchors name.
    std::vector<long> positions(m_report.rowCount(), -1);
    const std::vector<uint32_t>& order = m_report.displayOrder();
    // Turns the order around, from position-to-row into row-to-position. For three rows and the
    // order {2, 0} the result is {1, -1, 0}: row 1 is not displayed and keeps -1.
    for (std::size_t p = 0; p < order.size(); ++p)
        positions[order[p]] = static_cast<long>(p);
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const IndexAnchor& anchor : anchors)
        moved.push_back(indexOfAnchor(anchor, positions));
    // Both lists must match entry by entry, which is why invalid indexes were put into the new
    // list too instead of being left out.
    changePersistentIndexList(persistent, moved);
    emit layoutChanged();
    return true;
}

tvx::ReportField ReportItemModel::fieldOfColumn(int column) const
{
    // A column out of range is answered with rfRealTime, not with an error, so a caller that must
    // tell the two apart checks the column first.
    if (column < 0 || static_cast<std::size_t>(column) >= m_fields.size())
        return tvx::rfRealTime;
    return m_fields[static_cast<std::size_t>(column)].Field;
}

// Gives the first column that shows the field, or -1 if the view has none.
int ReportItemModel::columnOfField(tvx::ReportField field) const
{
    for (std::size_t c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].Field == field)
            return static_cast<int>(c);
    return -1;
}

QModelIndex ReportItemModel::groupIndex(int group) const
{
    if (!m_grouped || group < 0 || group >= groupCount())
        return {};
    return createIndex(group, 0, quintptr{0});
}

QString ReportItemModel::groupCaption(int group) const
{
    if (!m_grouped || group < 0 || group >= groupCount())
        return {};
    const tvx::ReportGroup& g = m_groups[static_cast<std::size_t>(group)];
    const tvx::ReportField field = *m_report.activeView().GroupField;
    const std::string_view caption = m_report.fieldInfo(field).Caption;
    // A group's own text goes before its key; only groups without text show the key, formatted for
    // the field.
    QString text = QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())) + QStringLiteral(": ")
                   + (g.Text.empty() ? groupKeyText(field, g.Key) : rowText(g.Text));
    if (m_showCounts)
        text += QStringLiteral(" (%1)").arg(g.Count);
    return text;
}

// Sets the index encoding the whole model relies on: internal id 0 is a top-level row, which is a
// group heading when grouped and a record when flat, and id g + 1 is a record inside group g.
// Every function that makes or reads an index must keep to it.
QModelIndex ReportItemModel::indexOfPosition(std::size_t position, int column) const
{
    if (position >= m_shown || column < 0 || column >= columnCount())
        return {};
    if (!m_grouped)
        return createIndex(static_cast<int>(position), column, quintptr{0});
    // The groups are in display order: find the one holding position.
    const auto it = std::upper_bound(m_groups.begin(), m_groups.end(), position,
                                     [](std::size_t p, const tvx::ReportGroup& g) { return p < g.First; });
    // The position lies before the first group's start.
    if (it == m_groups.begin())
        return {};
    // The search stopped at the first group that starts after the position, so the one before it
    // is wanted. With groups starting at 0, 5 and 9, position 6 stops at group 2, giving g = 1 and
    // row 6 - 5 = 1.
    const auto g = static_cast<std::size_t>(std::distance(m_groups.begin(), it) - 1);
    // Guards against a position that lies behind the group's last row but before the next group.
    if (position >= m_groups[g].First + m_groups[g].Count)
        return {};
    return createIndex(static_cast<int>(position - m_groups[g].First), column, static_cast<quintptr>(g + 1));
}

// Reverse of indexOfPosition(). It gives -1 for an invalid index, one of another model and a group
// heading; callers use that to tell headings from records.
long ReportItemModel::positionOfIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    if (!m_grouped)
        return index.row();
    if (index.internalId() == 0)
        return -1;
    // Undoes the + 1 of the encoding: id 2 and row 1, with group 1 starting at 5, give position 6.
    const std::size_t g = index.internalId() - 1;
    if (g >= m_groups.size())
        return -1;
    return static_cast<long>(m_groups[g].First + static_cast<std::size_t>(index.row()));
}

QModelIndex ReportItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    // The top level holds the groups, or the records themselves in a flat list.
    if (!parent.isValid()) {
        if (row >= rowCount())
            return {};
        return createIndex(row, column, quintptr{0});
    }
    // Only group rows have children.
    if (!m_grouped || parent.internalId() != 0 || parent.row() >= groupCount())
        return {};
    const tvx::ReportGroup& g = m_groups[static_cast<std::size_t>(parent.row())];
    if (static_cast<std::size_t>(row) >= g.Count)
        return {};
    // Storing the parent's row in the id lets parent() find the way back without a search.
    return createIndex(row, column, static_cast<quintptr>(parent.row() + 1));
}

QModelIndex ReportItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !m_grouped || child.internalId() == 0)
        return {};
    // The parent is given in column 0, the only column for which rowCount() reports children.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
}

int ReportItemModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_grouped ? groupCount() : static_cast<int>(m_shown);
    // Records have no children, and a heading reports its own only in column 0, as Qt expects of
    // tree models.
    if (parent.column() != 0 || !m_grouped || parent.internalId() != 0 || parent.row() >= groupCount())
        return 0;
    return static_cast<int>(m_groups[static_cast<std::size_t>(parent.row())].Count);
}

int ReportItemModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(m_fields.size());
}

bool ReportItemModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

// Gives a typed value where the field has one, so that numbers compare as numbers; as texts, "10"
// would come before "9". Fields without a typed form fall back to their display text.
QVariant ReportItemModel::sortKey(uint32_t row, tvx::ReportField field) const
{
    const tvx::ReportRow& r = m_report.row(row);
    switch (field) {
    case tvx::rfRealTime:
        return QVariant::fromValue<qlonglong>(m_report.realMoment(row));
    case tvx::rfLogTime:
        return r.LogTime;
    case tvx::rfHourField:
        return int(r.Hour);
    case tvx::rfDateField:
        return tvx::rowDate(r);
    default:
        break;
    }
    if (tvx::isCalcField(field)) {
        const tvx::ExprValue value = m_report.calcValue(row, field);
        switch (value.Type) {
        case tvx::ExprType::Integer:
            return QVariant::fromValue<qlonglong>(value.Integer);
        case tvx::ExprType::Real:
            return value.Real;
        case tvx::ExprType::Text:
            return rowText(value.Text);
        // An empty result becomes an invalid QVariant, which stays distinct from 0 and from an
        // empty text.
        case tvx::ExprType::Null:
            return {};
        }
    }
    return rowText(m_report.fieldText(row, field));
}

QVariant ReportItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() >= columnCount())
        return {};
    const tvx::ReportViewField& vf = m_fields[static_cast<std::size_t>(index.column())];
    // Headings are handled first, since they stand for no record and the position lookup below
    // would give -1.
    const bool groupRow = m_grouped && index.internalId() == 0;

    if (groupRow) {
        if (index.row() >= groupCount())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            // The caption sits in the first column only; ReportView::spanGroupRows() stretches
            // that cell across the row.
            return index.column() == 0 ? QVariant(groupCaption(index.row())) : QVariant();
        case rrSortKey:
            // The view remembers collapsed groups by this key.
            return QVariant::fromValue<qlonglong>(m_groups[static_cast<std::size_t>(index.row())].Key);
        case rrDisplayPosition:
            return QVariant::fromValue<qlonglong>(-1);
        case rrIsGroup:
            return true;
        default:
            return {};
        }
    }

    const long position = positionOfIndex(index);
    const std::vector<uint32_t>& order = m_report.displayOrder();
    // The position comes from the copied layout but the order is the core's live one. While an
    // update is open the core may already have fewer rows, and such a cell is left empty.
    if (position < 0 || static_cast<std::size_t>(position) >= order.size())
        return {};
    const uint32_t row = order[static_cast<std::size_t>(position)];
    switch (role) {
    case Qt::DisplayRole:
        // The group heading already shows a group-by field.
        if (vf.GroupBy && m_grouped)
            return QString();
        if (vf.Field == tvx::rfRealTime && m_report.row(row).SecondPass)
            return rowText(m_report.fieldText(row, vf.Field)) + QLatin1String(tvx::kSecondPassMark.data(),
                                                                               qsizetype(tvx::kSecondPassMark.size()));
        return rowText(m_report.fieldText(row, vf.Field));
    case Qt::ToolTipRole:
        if (vf.Field == tvx::rfRealTime && m_report.row(row).SecondPass)
            return secondPassHint(m_report.rowDst(row));
        return {};
    case Qt::BackgroundRole:
        // The repeated hour's second pass: a shaded band across the row.
        if (m_report.row(row).SecondPass)
            return QBrush(QColor(255, 244, 214));
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(m_report.fieldInfo(vf.Field).Align));
    case rrSortKey:
        return sortKey(row, vf.Field);
    case rrDisplayPosition:
        return QVariant::fromValue<qlonglong>(position);
    case rrIsGroup:
        return false;
    default:
        return {};
    }
}

QVariant ReportItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const tvx::ReportFieldInfo info = m_report.fieldInfo(fieldOfColumn(section));
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(info.Caption.data(), static_cast<qsizetype>(info.Caption.size()));
    case Qt::ToolTipRole:
        return QString::fromLatin1(info.Hint.data(), static_cast<qsizetype>(info.Hint.size()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(info.Align));
    default:
        return {};
    }
}

Qt::ItemFlags ReportItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Spares the view from asking records for children. Headings must not carry the flag, or they
    // could not be expanded.
    if (!(m_grouped && index.internalId() == 0))
        f |= Qt::ItemNeverHasChildren;
    return f;
}

// --- ReportView ----------------------------------------------------------------------------

ReportView::ReportView(QWidget* parent) : QTreeView(parent)
{
    // The view measures one row and takes its height for all, which keeps long lists fast; it
    // holds only while every row is equally high.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // applyColumns() turns the branch marks on for grouped views.
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setSortingEnabled(false);  // the core sorts; clicks are handled below
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportView::onHeaderClicked);
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // This signal also comes when the code itself resizes a column. m_applyingColumns tells
        // the two apart, so it must be set around any resize that should not count as the user's
        // choice.
        if (m_applyingColumns || m_items == nullptr || m_report == nullptr || section >= m_items->columnCount())
            return;
        // Kept by view name and field, not by column number, so a width is found again after
        // switching views.
        m_userWidths[{m_report->activeView().Name, int(m_items->fieldOfColumn(section))}] = size;
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { rememberGroupState(index, true); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { rememberGroupState(index, false); });
}

// Records only what the user opens or closes: changes made while m_applyingColumns is set are
// skipped, as are indexes that are not headings.
void ReportView::rememberGroupState(const QModelIndex& index, bool collapsed)
{
    if (m_applyingColumns || m_report == nullptr || !index.isValid() || index.parent().isValid() ||
        !index.data(rrIsGroup).toBool())
        return;
    // The set belongs to one view at a time. It is emptied at the first opening or closing in
    // another view, not at the switch itself, so going there and back without touching a group
    // keeps it.
    if (m_collapsedView != m_report->activeView().Name) {
        m_collapsedView = m_report->activeView().Name;
        m_collapsedGroups.clear();
    }
    const qlonglong key = index.data(rrSortKey).toLongLong();
    if (collapsed)
        m_collapsedGroups.insert(key);
    else
        m_collapsedGroups.erase(key);
}

// Finds the widest text among the title, the known names of a code field and a sample of the shown
// rows. It returns 0 when there is no such column.
int ReportView::fittedColumnWidth(int column) const
{
    if (m_items == nullptr || m_report == nullptr || column < 0 || column >= m_items->columnCount())
        return 0;
    constexpr int kPadding = 14;      // the cell's margins
    constexpr int kSortIndicator = 18; // room for the header's sort arrow
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics titles = header()->fontMetrics();
    int widest = titles.horizontalAdvance(m_items->headerData(column, Qt::Horizontal).toString()) + kSortIndicator;
    const auto take = [&](const QString& text) { widest = std::max(widest, cells.horizontalAdvance(text)); };
    const tvx::ReportField field = m_items->fieldOfColumn(column);
    // Names of a code table: a rare one ("FailBadCartNo") is as wide as it is
    // whether or not a sample meets it.
    if (field == tvx::rfStatus)
        for (int code = 0; code <= tvx::kLastKnownStatus; ++code)
            take(QString::fromStdString(tvx::statusToStr(code)));
    if (field == tvx::rfAction)
        for (int code = 0; code <= tvx::kLastKnownTransactionType; ++code)
            take(QString::fromStdString(tvx::transactionTypeToStr(code)));
    // The shown rows, sampled evenly: a few thousand rows tell the width.
    const std::size_t shown = m_items->shownCount();
    constexpr std::size_t kSample = 4000;
    // Below 8000 rows the step is 1 and all are measured. With 10,000 rows it is 2, which measures
    // 5000 of them.
    const std::size_t step = std::max<std::size_t>(1, shown / kSample);
    for (std::size_t position = 0; position < shown; position += step)
        take(m_items->indexOfPosition(position, column).data().toString());
    // The steps may miss the last row: with 10,000 rows and step 2 they end at position 9998.
    if (shown > 0)
        take(m_items->indexOfPosition(shown - 1, column).data().toString());
    return widest + kPadding;
}

// The report is used in place, not copied, so it must live until another one or null is set here.
// Null leaves the view without a model.
void ReportView::setReport(tvx::ReportModel* report)
{
    ReportItemModel* old = m_items;
    m_report = report;
    m_items = report != nullptr ? new ReportItemModel(*report, this) : nullptr;
    setModel(m_items);
    // Deleted only after setModel() has detached the view from it.
    delete old;
    if (m_items != nullptr) {
        // Connected after setModel(), so the view's own reset handler runs first, and before
        // rowsReset, so that listeners find the headings already spanned.
        connect(m_items, &QAbstractItemModel::modelReset, this, &ReportView::spanGroupRows);
        connect(m_items, &QAbstractItemModel::modelReset, this, &ReportView::rowsReset);
    }
    applyColumns();
    // A newly made model has sent no reset, so listeners are told by hand.
    emit rowsReset();
}

// Group headings ("Hour: 7 (123)", "Date: 03/01/2024 (14)") run across the row
// rather than being squeezed into the first column, which may be narrow.
void ReportView::spanGroupRows()
{
    if (m_items == nullptr || !m_items->grouped())
        return;
    // The span is a property of single rows in the view, so it is set again after each reset and
    // append.
    for (int g = 0; g < m_items->groupCount(); ++g)
        setFirstColumnSpanned(g, QModelIndex(), true);
}

void ReportView::beginUpdate()
{
    // Busy is raised before the model closes and lowered after the columns are done, so it covers
    // the whole update.
    setBusy(true);
    if (m_items != nullptr)
        m_items->beginUpdate();
}

void ReportView::endUpdate()
{
    if (m_items != nullptr) {
        // Must come before applyColumns(), which walks the model's columns and the active view's
        // fields side by side and needs both to agree.
        m_items->endUpdate();
        applyColumns();
    }
    setBusy(false);
}

void ReportView::refresh()
{
    // An empty update is enough to read the core again. Like any model reset it drops the
    // selection and the current row.
    beginUpdate();
    endUpdate();
}

// Narrows free-text columns until the header fits the given width. Columns the user sized, and
// hidden ones, are left alone; if the rest cannot give enough, the header stays wider.
void ReportView::fitColumnsToWidth(int width)
{
    if (m_items == nullptr || m_report == nullptr)
        return;
    int excess = header()->length() - width;
    if (excess <= 0)
        return;
    const tvx::ReportViewDef& view = m_report->activeView();
    const int minimum = fontMetrics().averageCharWidth() * 16;
    std::vector<int> freeColumns;
    for (int c = 0; c < m_items->columnCount(); ++c) {
        const tvx::ReportViewField& field = view.Fields[static_cast<std::size_t>(c)];
        const bool freeText = field.Field == tvx::rfDesc || field.Field == tvx::rfAgency;
        if (freeText && m_userWidths.count({view.Name, int(field.Field)}) == 0 && !header()->isSectionHidden(c))
            freeColumns.push_back(c);
    }
    // Each free-text column gives up to what it has above the minimum, the
    // widest first, until the rest fits.
    std::sort(freeColumns.begin(), freeColumns.end(),
              [this](int a, int b) { return header()->sectionSize(a) > header()->sectionSize(b); });
    // Keeps these resizes from being stored as user widths, which would shut the columns out of
    // the next fitting.
    m_applyingColumns = true;
    for (int c : freeColumns) {
        const int spare = header()->sectionSize(c) - minimum;
        if (spare <= 0)
            continue;
        // With an excess of 200 and a minimum of 130, columns of 300 and 200 give 170 and then the
        // remaining 30.
        const int cut = std::min(spare, excess);
        header()->resizeSection(c, header()->sectionSize(c) - cut);
        excess -= cut;
        if (excess <= 0)
            break;
    }
    m_applyingColumns = false;
}

// Brings header and groups in line with the active view. The width grows in steps: the defined or
// default width, then the display pattern, then the contents, then the indentation; a width set by
// the user overrides them all.
void ReportView::applyColumns()
{
    if (m_items == nullptr || m_report == nullptr)
        return;
    m_applyingColumns = true;
    setRootIsDecorated(m_items->grouped());
    const tvx::ReportViewDef& view = m_report->activeView();
    for (int c = 0; c < m_items->columnCount(); ++c) {
        const tvx::ReportViewField& field = view.Fields[static_cast<std::size_t>(c)];
        int width = field.ScreenWidth > 0 ? field.ScreenWidth : header()->defaultSectionSize();
        // A column with a display pattern is never narrower than its text.
        if (!field.Format.empty()) {
            // The pattern is measured as a run of the digit 8, one for each of its characters,
            // plus a margin of 12 pixels.
            const int text = fontMetrics().horizontalAdvance(QString(qsizetype(field.Format.size()), QLatin1Char('8')));
            width = std::max(width, text + 12);
        }
        // Every value shows whole; only the long free texts keep to at most
        // twice the view's width.
        const int fitted = fittedColumnWidth(c);
        const bool freeText = field.Field == tvx::rfDesc || field.Field == tvx::rfAgency;
        // For a width of 100 and contents of 350, a free text gets 200 and any other field the
        // full 350.
        width = std::max(width, freeText ? std::min(fitted, 2 * width) : fitted);
        // Under a group the first column is indented; a data field there keeps its width.
        if (c == 0 && m_items->grouped() && !field.GroupBy)
            width += indentation();
        // A width the user set stays.
        const auto user = m_userWidths.find({view.Name, int(field.Field)});
        header()->resizeSection(c, user != m_userWidths.end() ? user->second : width);
    }
    spanGroupRows();
    const int sortColumn = m_items->columnOfField(m_report->sortField());
    // A sort field that is not among the columns gives -1, for which Qt shows no arrow.
    header()->setSortIndicator(sortColumn,
                               m_report->sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (m_items->grouped()) {
        // A reset leaves the tree closed, so all groups are opened first and the remembered ones
        // closed again. m_applyingColumns is still set, so this does not alter the remembered set.
        expandAll();
        // The groups the user collapsed stay collapsed (in the same view).
        if (m_collapsedView == view.Name && !m_collapsedGroups.empty()) {
            for (int g = 0; g < m_items->groupCount(); ++g) {
                const QModelIndex group = m_items->groupIndex(g);
                if (m_collapsedGroups.count(group.data(rrSortKey).toLongLong()) != 0)
                    collapse(group);
            }
        }
    }
    m_applyingColumns = false;
}

bool ReportView::setActiveView(const std::string& name)
{
    if (m_report == nullptr)
        return false;
    beginUpdate();
    const bool ok = m_report->setActiveView(name);
    // Called on failure too, since every beginUpdate() needs its end.
    endUpdate();
    // Sent after the update, when the columns already belong to the new view.
    if (ok)
        emit viewSelected();
    return ok;
}

bool ReportView::setSort(tvx::ReportField field, bool descending)
{
    if (m_report == nullptr)
        return false;
    // Keep the place: the current row, by row number, stays current.
    const long current = currentPosition();
    const std::vector<uint32_t>& order = m_report->displayOrder();
    const long row = current >= 0 && static_cast<std::size_t>(current) < order.size()
                         ? static_cast<long>(order[static_cast<std::size_t>(current)])
                         : -1;
    beginUpdate();
    const bool ok = m_report->setSort(field, descending);
    endUpdate();
    // Nothing is restored when no record was current, for example when a heading was.
    if (ok && row >= 0) {
        const std::vector<uint32_t>& sorted = m_report->displayOrder();
        const auto it = std::find(sorted.begin(), sorted.end(), static_cast<uint32_t>(row));
        if (it != sorted.end())
            setCurrentPosition(static_cast<long>(it - sorted.begin()));
    }
    return ok;
}

void ReportView::onHeaderClicked(int section)
{
    if (m_report == nullptr || m_items == nullptr || section < 0 || section >= m_items->columnCount())
        return;
    const tvx::ReportField field = m_items->fieldOfColumn(section);
    // A new column starts ascending; clicking the sorted column again switches between the two
    // directions.
    const bool descending = field == m_report->sortField() && !m_report->sortDescending();
    setSort(field, descending);
}

bool ReportView::hasGrouping() const
{
    return m_items != nullptr && m_items->grouped();
}

void ReportView::collapseAllGroups()
{
    if (!hasGrouping())
        return;
    collapseAll();
    m_collapsedView = m_report->activeView().Name;
    // The set is rebuilt from the groups now present. A group that comes in later with another key
    // is not in it and will open.
    m_collapsedGroups.clear();
    for (int g = 0; g < m_items->groupCount(); ++g)
        m_collapsedGroups.insert(m_items->groupIndex(g).data(rrSortKey).toLongLong());
}

void ReportView::expandAllGroups()
{
    if (!hasGrouping())
        return;
    expandAll();
    // With the set empty, the next applyColumns() leaves every group open.
    m_collapsedGroups.clear();
}

void ReportView::forEachShownRow(const RowProc& proc) const
{
    if (m_items == nullptr)
        return;
    bool stop = false;
    // The callback ends the walk by setting its second argument.
    for (std::size_t p = 0; p < m_items->shownCount() && !stop; ++p)
        proc(p, stop);
}

void ReportView::forEachSelectedRow(const RowProc& proc) const
{
    bool stop = false;
    // The walk runs over a list made beforehand, so the callback may change the selection without
    // disturbing it.
    for (std::size_t p : selectedPositions()) {
        proc(p, stop);
        if (stop)
            break;
    }
}

// Returns display positions in ascending order without duplicates; selected headings are left out.
std::vector<std::size_t> ReportView::selectedPositions() const
{
    std::vector<std::size_t> positions;
    if (m_items == nullptr || selectionModel() == nullptr)
        return positions;
    // Walk the selection ranges, not the selected indexes: selecting all of
    // a million rows is one range.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (!range.isValid() || range.model() != m_items)
            continue;
        const QModelIndex first = m_items->index(range.top(), 0, range.parent());
        const long start = m_items->positionOfIndex(first);
        if (start < 0)
            continue;  // group rows
        // All rows of a range share one parent, so their positions follow each other: rows 2 to 4
        // with start 7 give 7, 8 and 9.
        for (int r = range.top(); r <= range.bottom(); ++r)
            positions.push_back(static_cast<std::size_t>(start + (r - range.top())));
    }
    // Ranges come in the order they were selected, and several may touch the same row through
    // different columns.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// Replaces the selection. Positions that are not shown are skipped, and if none is left the old
// selection is simply cleared.
void ReportView::selectPositions(const std::vector<std::size_t>& positions)
{
    if (m_items == nullptr || selectionModel() == nullptr)
        return;
    std::vector<std::size_t> sorted(positions);
    std::sort(sorted.begin(), sorted.end());
    // One range per run of consecutive positions inside one group.
    QItemSelection selection;
    QModelIndex runFirst, runLast;
    for (std::size_t p : sorted) {
        const QModelIndex index = m_items->indexOfPosition(p);
        if (!index.isValid())
            continue;
        // The comparison also lets a repeated position through: in a flat list 3, 4, 4, 7 become
        // the ranges 3 to 4 and 7. A change of group ends a run, since a range cannot span two
        // parents.
        if (runLast.isValid() && index.parent() == runLast.parent() && index.row() <= runLast.row() + 1) {
            runLast = index;
            continue;
        }
        if (runFirst.isValid())
            selection.select(runFirst, runLast);
        runFirst = runLast = index;
    }
    // The last run has no follower to close it, so it is added here.
    if (runFirst.isValid())
        selection.select(runFirst, runLast);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

long ReportView::currentPosition() const
{
    return m_items != nullptr ? m_items->positionOfIndex(currentIndex()) : -1;
}

bool ReportView::setCurrentPosition(long position)
{
    if (m_items == nullptr || position < 0)
        return false;
    const QModelIndex index = m_items->indexOfPosition(static_cast<std::size_t>(position));
    if (!index.isValid())
        return false;
    // A record in a collapsed group cannot be scrolled to. Opening the group this way also takes
    // it off the remembered collapsed ones.
    if (index.parent().isValid())
        expand(index.parent());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The core keeps a current position of its own, which has to follow the view's.
    if (m_report != nullptr)
        m_report->setCurrentPosition(position);
    return true;
}

// Returns -1 when the core finds no row and also when the row cannot be made current; focus moves
// only on success.
long ReportView::findTime(tvx::DateTime target)
{
    if (m_report == nullptr)
        return -1;
    const long position = m_report->findTime(target);
    if (position < 0 || !setCurrentPosition(position))
        return -1;
    setFocus();
    return position;
}

bool ReportView::appendRecords(tvx::AuditRecordArray records, tvx::ReportAppend* result)
{
    if (m_items == nullptr)
        return false;
    QScrollBar* bar = verticalScrollBar();
    // Must be read before the append, which can change the bar's maximum. A list that fits without
    // scrolling counts as being at its end.
    const bool atEnd = bar->value() >= bar->maximum();
    // A persistent index follows its record through the insertion or layout change, so the same
    // row can be put back at the top.
    const QPersistentModelIndex top(indexAt(QPoint(0, 0)));
    const bool ok = m_items->appendRecords(std::move(records), result);
    if (!ok)
        return false;
    if (m_items->grouped()) {
        // New groups open, unless the user closed a group of that key before.
        m_applyingColumns = true;
        spanGroupRows();
        for (int g = 0; g < m_items->groupCount(); ++g) {
            const QModelIndex group = m_items->groupIndex(g);
            // A group stays closed only if its key was remembered for this very view; a set left
            // from another view does not count.
            if (!isExpanded(group) &&
                (m_collapsedView != m_report->activeView().Name ||
                 m_collapsedGroups.count(group.data(rrSortKey).toLongLong()) == 0))
                expand(group);
        }
        m_applyingColumns = false;
    }
    // A user at the end keeps following new rows, while one reading further up keeps the same top
    // row.
    if (atEnd)
        scrollToBottom();
    else if (top.isValid())
        scrollTo(top, QAbstractItemView::PositionAtTop);
    return true;
}

// Counts nested calls, so busyChanged is sent only at the first raise and the last release; a
// release too many is ignored.
void ReportView::setBusy(bool busy)
{
    if (busy) {
        if (m_busyDepth++ == 0)
            emit busyChanged(true);
    } else if (m_busyDepth > 0 && --m_busyDepth == 0) {
        emit busyChanged(false);
    }
}

} // namespace tvx::app
