/*
 * Searches the chosen stations' audit files, and the archive for days whose files are gone, and
 * lists what aired in a sortable table. find opens the archive, has makeQuery turn the controls
 * into a query and a station list, then feeds items into AiredItemsModel in batches. The search
 * runs on the window's own thread and lets events through, so m_searching keeps a second one out
 * and m_stopRequested ends it. An item knows its station only by position, so one search's names,
 * GUIDs and counts are replaced together. Affidavits use the same controls but gather their lines
 * separately.
 */
#include "app/find/FindAiredItemsWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/multiday/MultiDaySetupDialog.h"
#include "app/report/AuditReportWindow.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/PrinterPaper.h"
#include "app/widgets/WaitCursor.h"
#include "core/report/ReportModel.h"
#include "core/settings/CartMasks.h"
#include "core/settings/Stations.h"
#include "print/AffidavitPages.h"

namespace tvx::app {

namespace {

// Latin-1 makes one character of each byte, so record text with bytes above 127 can't fail to
// decode as it could when read as UTF-8.
QString fromStd(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// The order is that of AiredSearchBy: makeQuery casts the chosen index straight to it, so a new
// kind needs the same position in both.
const char* const kSearchKinds[] = {"Cart Mask", "Customer No", "Agency", "Description"};
// Found items are held back until this many are waiting, as each insertion makes the view work.
// 1,200 matches between two progress reports go in as 500, 500 and 200.
constexpr int kRowsPerBatch = 500;
constexpr const char* kArchiveNote = "%1 station days from the audit files, %2 from the archive (their files are gone).";
constexpr const char* kArchiveNotOpened = "The archive could not be opened; the audit files alone were searched: %1";

// "2TVX Sydney: 12   KPHX Phoenix: 3" and the total.
QString countsText(const QStringList& names, const std::vector<std::size_t>& counts)
{
    QStringList parts;
    std::size_t total = 0;
    // Stops at the shorter list. Counts of 12 and 3 read "15 found" and then the station parts;
    // with no stations the text is just "0 found".
    for (std::size_t s = 0; s < counts.size() && s < static_cast<std::size_t>(names.size()); ++s) {
        parts << QStringLiteral("%1: %2").arg(names[static_cast<qsizetype>(s)]).arg(counts[s]);
        total += counts[s];
    }
    return QStringLiteral("%1 found").arg(total) + (parts.isEmpty() ? QString() : QStringLiteral("  -  ") + parts.join(QStringLiteral("   ")));
}

} // namespace

// ---- results model -------------------------------------------------------------------------

void AiredItemsModel::clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void AiredItemsModel::append(std::vector<AiredItem> items)
{
    // An empty batch has to leave here, since beginInsertRows may not be given a last row before
    // the first. With 1,000 rows present, 500 more are announced as 1000 to 1499.
    if (items.empty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
    m_items.insert(m_items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    endInsertRows();
}

int AiredItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int AiredItemsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString AiredItemsModel::text(const AiredItem& item, int column) const
{
    switch (column) {
    case ColStation:
        return m_names.value(item.Station);
    case ColDate:
        return QString::fromStdString(formatDateTime("mm/dd/yyyy", item.Day));
    case ColRealTime: {
        QString t = fromStd(item.text(rfRealTime));
        // When the clocks go back, an hour of times occurs twice; the mark tells the second 01:30
        // from the first.
        if (item.Row.SecondPass)
            t += QString::fromLatin1(kSecondPassMark.data(), static_cast<qsizetype>(kSecondPassMark.size()));
        return t;
    }
    case ColLogTime: return fromStd(item.text(rfLogTime));
    case ColAction: return fromStd(item.text(rfAction));
    case ColCartNo: return fromStd(item.text(rfCartNo));
    case ColDesc: return fromStd(item.text(rfDesc));
    case ColLength: return fromStd(item.text(rfLength));
    case ColAgency: return fromStd(item.text(rfAgency));
    case ColCustNo: return fromStd(item.text(rfCustNo));
    case ColStatus: return fromStd(item.text(rfStatus));
    default: return {};
    }
}

QVariant AiredItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const AiredItem& it = item(index.row());
    if (role == Qt::DisplayRole)
        return text(it, index.column());
    // Sorting needs values, not the text shown: as text 12/31/2023 would come after 01/01/2024,
    // while the day numbers compare correctly. Columns without a case of their own sort by their
    // text.
    if (role == SortKeyRole) {
        switch (index.column()) {
        case ColStation: return static_cast<int>(it.Station);
        case ColDate: return it.Day;
        // The moment, so the hour that comes twice sorts in the order it aired.
        case ColRealTime: return static_cast<qlonglong>(it.moment());
        case ColLogTime: return it.Row.LogTime;
        case ColLength: return static_cast<int>(it.Record.Length);
        default: return text(it, index.column());
        }
    }
    return {};
}

QVariant AiredItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by column, so its order must follow the column numbers. The first two entries only
    // fill places, as Station and Date are answered before the lookup.
    static const ReportField fields[] = {rfRealTime, rfRealTime, rfRealTime, rfLogTime, rfAction, rfCartNo,
                                         rfDesc, rfLength, rfAgency, rfCustNo, rfStatus};
    if (section == ColStation)
        return QStringLiteral("Station");
    if (section == ColDate)
        return QStringLiteral("Date");
    if (section < 0 || section >= ColumnCount)
        return {};
    const std::string_view caption = reportFieldInfo(fields[section], tvx::ReportKind::SingleDay).Caption;
    return QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
}

// Sorts the items themselves instead of using a proxy, so a row number in the view is the same in
// m_items; openReportAt and resultRows count on that.
void AiredItemsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    // Each key is worked out once and paired with the item's present row; computing it inside the
    // comparison would build the text columns again and again.
    std::vector<std::pair<QVariant, std::size_t>> keys;
    keys.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        keys.emplace_back(data(index(static_cast<int>(i), column), SortKeyRole), i);
    const auto less = [](const QVariant& a, const QVariant& b) {
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    };
    // Stable, so equal keys keep their present order: sorting by time and then by station leaves
    // each station's items in time order. Descending swaps the operands instead of reversing the
    // result, so ties keep their order there too.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        return order == Qt::AscendingOrder ? less(a.first, b.first) : less(b.first, a.first);
    });
    std::vector<AiredItem> sorted;
    sorted.reserve(m_items.size());
    for (const auto& k : keys)
        sorted.push_back(m_items[k.second]);
    const QModelIndexList before = persistentIndexList();
    // The reverse lookup, old row to new. If the sorted keys hold old rows 2, 0, 1, then newRow is
    // 1, 2, 0. With it the selection and the current row move along with their items.
    std::vector<int> newRow(m_items.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        newRow[keys[i].second] = static_cast<int>(i);
    m_items = std::move(sorted);
    for (const QModelIndex& old : before)
        changePersistentIndex(old, index(newRow[static_cast<std::size_t>(old.row())], old.column()));
    emit layoutChanged();
}

// ---- window ----------------------------------------------------------------------------------

FindAiredItemsWindow::FindAiredItemsWindow(MainWindow& main, QWidget* parent)
    : QWidget(parent, Qt::Window), m_main(main)
{
    // registerFindAiredItemsWindow looks the window up by this name; changing it in one place
    // would open a new window each time.
    setObjectName(QStringLiteral("FindAiredItemsWindow"));
    setWindowTitle(QString::fromLatin1(kFindAiredItemsCaption));
    buildLayout();
    reloadLists();
    resize(1000, 640);
}

void FindAiredItemsWindow::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    auto* queryBox = new QGroupBox(QStringLiteral("Find"), this);
    auto* form = new QFormLayout(queryBox);
    m_searchBy = new QComboBox(queryBox);
    m_searchBy->setObjectName(QStringLiteral("SearchByChoice"));
    for (const char* kind : kSearchKinds)
        m_searchBy->addItem(QString::fromLatin1(kind));
    m_value = new QLineEdit(queryBox);
    m_value->setObjectName(QStringLiteral("SearchValueEdit"));
    m_value->setPlaceholderText(QStringLiteral("e.g. 3712, 37##, 3712,4###"));
    m_value->setToolTip(QStringLiteral("Cart masks: four characters; ? or * any character, # any digit; "
                                       "several masks separated by commas"));
    form->addRow(QStringLiteral("Search &by:"), m_searchBy);
    form->addRow(QStringLiteral("&Value:"), m_value);
    m_template = new QComboBox(queryBox);
    m_template->setObjectName(QStringLiteral("TemplateChoice"));
    form->addRow(QStringLiteral("&Template:"), m_template);
    m_cartFilter = new QComboBox(queryBox);
    m_cartFilter->setObjectName(QStringLiteral("CartFilterChoice"));
    form->addRow(QStringLiteral("Cart &filter:"), m_cartFilter);
    m_firstDay = new QDateEdit(queryBox);
    m_firstDay->setObjectName(QStringLiteral("FirstDayEdit"));
    m_lastDay = new QDateEdit(queryBox);
    m_lastDay->setObjectName(QStringLiteral("LastDayEdit"));
    for (QDateEdit* edit : {m_firstDay, m_lastDay}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    }
    const QDate today = QDate::currentDate();
    // Thirty days ending yesterday, both ends included: on March 31 the range is March 1 to March
    // 30.
    m_firstDay->setDate(today.addDays(-1 - 29));
    m_lastDay->setDate(today.addDays(-1));
    form->addRow(QStringLiteral("F&rom:"), m_firstDay);
    form->addRow(QStringLiteral("T&hru:"), m_lastDay);
    top->addWidget(queryBox, 2);

    auto* stationBox = new QGroupBox(QStringLiteral("Stations"), this);
    auto* stationLayout = new QVBoxLayout(stationBox);
    m_allStations = new QCheckBox(QStringLiteral("&All stations"), stationBox);
    m_allStations->setObjectName(QStringLiteral("AllStationsCheck"));
    m_allStations->setChecked(true);
    m_stations = new QListWidget(stationBox);
    m_stations->setObjectName(QStringLiteral("StationList"));
    m_stations->setEnabled(false);
    stationLayout->addWidget(m_allStations);
    stationLayout->addWidget(m_stations);
    connect(m_allStations, &QCheckBox::toggled, m_stations, [this](bool all) { m_stations->setEnabled(!all); });
    top->addWidget(stationBox, 1);

    auto* buttons = new QVBoxLayout;
    m_find = new QPushButton(QStringLiteral("&Find"), this);
    m_find->setObjectName(QStringLiteral("FindButton"));
    m_find->setDefault(true);
    m_stop = new QPushButton(QStringLiteral("&Stop"), this);
    m_stop->setObjectName(QStringLiteral("StopButton"));
    m_affidavit = new QPushButton(QStringLiteral("Affida&vit"), this);
    m_affidavit->setObjectName(QStringLiteral("AffidavitButton"));
    m_affidavit->setToolTip(QStringLiteral("Affidavit of performance for the customer or agency"));
    auto* affidavitMenu = new QMenu(m_affidavit);
    QAction* print = affidavitMenu->addAction(QStringLiteral("&Print Affidavit..."));
    print->setObjectName(QStringLiteral("PrintAffidavitAction"));
    QAction* pdf = affidavitMenu->addAction(QStringLiteral("Save Affidavit as P&DF..."));
    pdf->setObjectName(QStringLiteral("SaveAffidavitPdfAction"));
    m_affidavit->setMenu(affidavitMenu);
    auto* results = new QPushButton(QStringLiteral("&Results"), this);
    results->setObjectName(QStringLiteral("ResultsButton"));
    results->setToolTip(QStringLiteral("Copy, save or print the rows found"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    for (QPushButton* b : {m_find, m_stop, m_affidavit, results, close})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("ResultList"));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(true);
    m_view->setSortingEnabled(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setModel(&m_model);
    m_view->header()->setSortIndicator(AiredItemsModel::ColDate, Qt::AscendingOrder);
    m_view->header()->setSortIndicatorShown(false);
    outer->addWidget(m_view, 1);
    buildResultCommands(results);

    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("CountsLabel"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_counts, 1);
    bottom->addWidget(m_status);
    outer->addLayout(bottom);
    m_archiveNote = new QLabel(this);
    m_archiveNote->setObjectName(QStringLiteral("ArchiveNoteLabel"));
    m_archiveNote->setWordWrap(true);
    // The note can carry an error message; as plain text, angle brackets in it aren't taken for
    // formatting.
    m_archiveNote->setTextFormat(Qt::PlainText);
    m_archiveNote->hide();
    outer->addWidget(m_archiveNote);

    connect(m_find, &QPushButton::clicked, this, &FindAiredItemsWindow::find);
    connect(m_value, &QLineEdit::returnPressed, this, &FindAiredItemsWindow::find);
    connect(m_stop, &QPushButton::clicked, this, &FindAiredItemsWindow::stop);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(print, &QAction::triggered, this, &FindAiredItemsWindow::printAffidavit);
    connect(pdf, &QAction::triggered, this, &FindAiredItemsWindow::saveAffidavitPdf);
    connect(m_searchBy, &QComboBox::currentIndexChanged, this, &FindAiredItemsWindow::updateButtons);
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { openReportAt(index.row()); });
    updateButtons();
}

// Fills the three lists anew from the main window's data and puts the choices back, templates and
// filters by name, stations by GUID so that a renamed station stays checked.
void FindAiredItemsWindow::reloadLists()
{
    const QString chosenTemplate = m_template->currentText();
    m_template->clear();
    // This entry takes index 0, so template i of the array stands at i + 1; makeQuery subtracts
    // the one again.
    m_template->addItem(fromStd(std::string(kAllDataEntry)));
    if (const auto& array = m_main.templates().array())
        for (const TemplateRecord& t : *array)
            m_template->addItem(fromStd(t.TemplateName.text()));
    // findText gives -1 for a template that is gone, and max turns that into the first entry.
    m_template->setCurrentIndex(std::max(0, m_template->findText(chosenTemplate)));

    const QString chosenCategory = m_cartFilter->currentText();
    m_cartFilter->clear();
    m_cartFilter->addItem(fromStd(std::string(kAllCartsEntry)));
    for (const GeneralDataRecord& row : m_main.categories().rows())
        m_cartFilter->addItem(fromStd(row.text(ccName)));
    m_cartFilter->setCurrentIndex(std::max(0, m_cartFilter->findText(chosenCategory)));

    // Read before clear below deletes the items and their check marks with them.
    QStringList checked;
    for (int i = 0; i < m_stations->count(); ++i)
        if (m_stations->item(i)->checkState() == Qt::Checked)
            checked << m_stations->item(i)->data(Qt::UserRole).toString();
    m_stations->clear();
    for (const GeneralDataRecord& row : m_main.stations().rows()) {
        auto* item = new QListWidgetItem(fromStd(row.text(scName)), m_stations);
        const QString guid = fromStd(row.text(scGUID));
        item->setData(Qt::UserRole, guid);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(guid) ? Qt::Checked : Qt::Unchecked);
    }
}

void FindAiredItemsWindow::updateButtons()
{
    m_find->setEnabled(!m_searching);
    m_stop->setEnabled(m_searching);
    const int by = m_searchBy->currentIndex();
    m_affidavit->setEnabled(!m_searching && (by == static_cast<int>(AiredSearchBy::Customer) ||
                                             by == static_cast<int>(AiredSearchBy::Agency)));
}

void FindAiredItemsWindow::updateCounts()
{
    m_counts->setText(countsText(m_resultNames, m_perStation));
}

// Turns the controls into a query, the stations to search and their GUIDs, the last two in step
// with each other. On false the user has been told why. Call openSearchArchive first, since the
// archive's days are handed to the stations here.
bool FindAiredItemsWindow::makeQuery(AiredQuery& query, std::vector<AiredStation>& stations, QStringList& guids)
{
    query = AiredQuery{};
    query.By = static_cast<AiredSearchBy>(m_searchBy->currentIndex());
    query.Value = m_value->text().trimmed().toStdString();
    query.FirstDay = dateTimeOf(m_firstDay->date());
    query.LastDay = dateTimeOf(m_lastDay->date());
    std::string message;
    if (!checkAiredQuery(query, message)) {
        messageBox(fromStd(message), MessageType::Information, mbOK, this);
        return false;
    }
    const TemplateRecord* tmplt = nullptr;
    if (m_template->currentIndex() > 0 && m_main.templates().array()) {
        const auto& array = *m_main.templates().array();
        const std::size_t at = static_cast<std::size_t>(m_template->currentIndex() - 1);
        // The templates may have changed since reloadLists filled the box, so the index is
        // checked; out of range counts as no template.
        if (at < array.size())
            tmplt = &array[at];
    }
    applyTemplateToQuery(query, tmplt, &m_main.categories());
    if (m_cartFilter->currentIndex() > 0)
        setQueryCartFilter(query, m_cartFilter->currentText().toStdString(), &m_main.categories());

    stations.clear();
    guids.clear();
    for (int i = 0; i < m_main.stations().count(); ++i) {
        const GeneralDataRecord& row = m_main.stations().row(i);
        if (!m_allStations->isChecked()) {
            // Items and station rows are matched by position. A station added after the list was
            // filled has no item yet and counts as unchecked.
            QListWidgetItem* item = i < m_stations->count() ? m_stations->item(i) : nullptr;
            if (item == nullptr || item->checkState() != Qt::Checked)
                continue;
        }
        stations.push_back(airedStationOf(row));
        guids << fromStd(row.text(scGUID));
    }
    if (stations.empty()) {
        messageBox(QStringLiteral("Choose at least one station."), MessageType::Information, mbOK, this);
        return false;
    }
    // The stations only borrow the pointer. m_archive owns the days and must stay as it is until
    // the search or affidavit is done.
    if (m_archive.isOpen())
        for (AiredStation& station : stations)
            station.Days = m_archive.Days.get();
    return true;
}

// A failure isn't the end of the search: both callers drop the return value and go on with the
// audit files, and find shows the problem under the results.
bool FindAiredItemsWindow::openSearchArchive(QString& problem)
{
    std::string message;
    if (openProgramArchive(ArchiveDayPreference::FilesFirst, m_archive, message))
        return true;
    problem = QString::fromStdString(message);
    return false;
}

void FindAiredItemsWindow::showArchiveNote(const AiredSearchResult& result, const QString& problem)
{
    // FilesRead includes the archived days, so they are taken off: 30 read with 4 from the archive
    // gives 26 and 4. With neither a problem nor an open archive the note is hidden.
    if (!problem.isEmpty())
        m_archiveNote->setText(QString::fromLatin1(kArchiveNotOpened).arg(problem));
    else if (m_archive.isOpen())
        m_archiveNote->setText(QString::fromLatin1(kArchiveNote)
                                   .arg(result.FilesRead - result.ArchivedDaysRead)
                                   .arg(result.ArchivedDaysRead));
    m_archiveNote->setVisible(!problem.isEmpty() || m_archive.isOpen());
}

bool FindAiredItemsWindow::find()
{
    // Return in the value field calls this directly, even while the Find button is disabled, and
    // processEvents below lets it through during a search. A second run would replace the lists
    // the first is using.
    if (m_searching)
        return false;
    QString archiveProblem;
    openSearchArchive(archiveProblem);
    AiredQuery query;
    std::vector<AiredStation> stations;
    QStringList guids;
    if (!makeQuery(query, stations, guids))
        return false;

    // Old results are given up only now, after the query has been accepted. The GUIDs stay until
    // the next search, because openReportAt uses an item's station position to look them up.
    m_resultGuids = guids;
    m_resultNames.clear();
    for (const AiredStation& s : stations)
        m_resultNames << fromStd(s.Name);
    m_model.clear();
    m_model.setStationNames(m_resultNames);
    m_perStation.assign(stations.size(), 0);
    // New rows are appended as found and not sorted, so an arrow left from an earlier sort would
    // be wrong.
    m_view->header()->setSortIndicatorShown(false);
    m_searching = true;
    // Cleared at the start, or a stop request from an earlier search would end this one at its
    // first report.
    m_stopRequested = false;
    updateButtons();

    std::vector<AiredItem> batch;
    QStringList problems;
    AiredSearchCallbacks callbacks;
    callbacks.Found = [&](const AiredItem& item) {
        batch.push_back(item);
        ++m_perStation[item.Station];
        // exchange hands over the full batch and leaves an empty one to fill, so no item goes in
        // twice.
        if (batch.size() >= kRowsPerBatch)
            m_model.append(std::exchange(batch, {}));
        return !m_stopRequested;
    };
    callbacks.Progress = [&](DateTime day, int percent) {
        m_model.append(std::exchange(batch, {}));
        m_status->setText(QStringLiteral("Searching %1 (%2%)")
                              .arg(QString::fromStdString(formatDateTime("mm/dd/yyyy", day)))
                              .arg(percent));
        updateCounts();
        // The search blocks the event loop, so without this neither the status would be painted
        // nor a click on Stop arrive. It also means the user can sort or open the rows already
        // listed while the search is under way.
        QCoreApplication::processEvents();
        return !m_stopRequested;
    };
    callbacks.Problem = [&](const std::string& text) { problems << fromStd(text); };
    AiredSearchResult result;
    std::string message;
    const bool ok = searchAiredItems(stations, query, callbacks, result, message);
    // Puts in what came after the last progress report; otherwise those items would be counted but
    // not listed.
    m_model.append(std::exchange(batch, {}));
    m_searching = false;
    updateButtons();
    updateCounts();
    QString status = result.Stopped ? QStringLiteral("Stopped. ") : QString();
    status += QStringLiteral("%1 audit files read").arg(result.FilesRead);
    if (result.MissingFiles > 0)
        status += QStringLiteral(", %1 station days without a file").arg(result.MissingFiles);
    m_status->setText(status + QStringLiteral("."));
    showArchiveNote(result, archiveProblem);
    for (int c = 0; c < AiredItemsModel::ColumnCount; ++c)
        m_view->resizeColumnToContents(c);
    if (!ok) {
        messageBox(fromStd(message), MessageType::Information, mbOK, this);
        return false;
    }
    // At most ten problems are shown, so a long run of them can't outgrow the screen. They don't
    // make the search a failure, so the result is still true.
    if (!problems.isEmpty())
        messageBox(problems.mid(0, 10).join(QStringLiteral("\r\n")), MessageType::Warning, mbOK, this);
    return true;
}

QWidget* FindAiredItemsWindow::openReportAt(int row)
{
    if (row < 0 || row >= m_model.count())
        return nullptr;
    const AiredItem item = m_model.item(row);
    const QString guid = m_resultGuids.value(item.Station);
    if (guid.isEmpty())
        return nullptr;
    // newAuditReport gives no window back here, so the new one is found as the report window that
    // wasn't there before.
    const QList<QWidget*> before = m_main.reportWindows();
    // A row of an archived day whose file is gone opens from the archive.
    AuditReportWindow::setNextOpenChoice(guid, item.Day, true);
    m_main.newAuditReport();
    AuditReportWindow* report = nullptr;
    for (QWidget* window : m_main.reportWindows())
        if (!before.contains(window))
            report = qobject_cast<AuditReportWindow*>(window);
    // A different date means the report came up without the day asked for. It stays open, but the
    // record isn't looked for in it.
    if (report == nullptr || report->reportDate() != item.Day)
        return nullptr;
    report->showRecordRow(item.Row.Record, item.Row.RealTime);
    m_main.activateWindow();
    m_main.raise();
    return report;
}

bool FindAiredItemsWindow::makeAffidavit(Affidavit& affidavit)
{
    // The archived days whose files are gone are aired items too; an archive
    // that cannot be opened leaves the files.
    QString archiveProblem;
    openSearchArchive(archiveProblem);
    AiredQuery query;
    std::vector<AiredStation> stations;
    QStringList guids;
    if (!makeQuery(query, stations, guids))
        return false;
    if (query.By != AiredSearchBy::Customer && query.By != AiredSearchBy::Agency) {
        messageBox(QStringLiteral("An affidavit is made for a customer number or an agency."),
                   MessageType::Information, mbOK, this);
        return false;
    }
    std::string message;
    {
        WaitCursor wait;
        // Only kind, value and dates are passed on, so the template and the cart filter don't
        // narrow an affidavit, though makeQuery has read them.
        if (!buildAffidavit(stations, query.By, query.Value, query.FirstDay, query.LastDay, affidavit, message)) {
            messageBox(fromStd(message), MessageType::Information, mbOK, this);
            return false;
        }
    }
    // An affidavit with no lines is turned down here, so neither caller asks for a printer or a
    // file name for nothing.
    if (affidavit.lineCount() == 0) {
        messageBox(QStringLiteral("Nothing of %1 aired from %2.")
                       .arg(fromStd(affidavit.subject()), fromStd(affidavit.periodText())),
                   MessageType::Information, mbOK, this);
        return false;
    }
    return true;
}

namespace {

DateTime nowDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    // A date and time is a day number whose fraction is the time of day: 18:00 is 64,800,000 of
    // 86,400,000 milliseconds, or 0.75.
    return dateTimeOf(now.date()) + (now.time().msecsSinceStartOfDay() / 86400000.0);
}

} // namespace

bool FindAiredItemsWindow::printAffidavit()
{
    Affidavit affidavit;
    if (!makeAffidavit(affidavit))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setDefaultPaper(printer);
    // Set before the dialog, so this is a proposal the user can change, unlike the results list,
    // which sets landscape after it.
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QString::fromLatin1(kAffidavitTitle));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString error;
    if (print::printAffidavitPages(affidavit, printer, nowDateTime(), &error) == 0) {
        messageBox(error, MessageType::Error, mbOK, this);
        return false;
    }
    return true;
}

bool FindAiredItemsWindow::saveAffidavitPdf()
{
    Affidavit affidavit;
    if (!makeAffidavit(affidavit))
        return false;
    // A slash would be read as a folder separator, so customer A/12 from March 1, 2024 suggests
    // "Affidavit A-12 2024-03-01.pdf".
    const QString suggested = QStringLiteral("Affidavit %1 %2.pdf")
                                  .arg(fromStd(affidavit.Value).replace(QLatin1Char('/'), QLatin1Char('-')),
                                       QString::fromStdString(formatDateTime("yyyy-mm-dd", affidavit.FirstDay)));
    const QString file = FileDialogs::getSaveFileName(this, QString::fromLatin1(kAffidavitTitle), suggested,
                                                      QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("pdf"));
    if (file.isEmpty())
        return false;
    QString error;
    int pages = 0;
    {
        WaitCursor wait;
        pages = print::writeAffidavitPdf(affidavit, file, nowDateTime(), print::defaultPaperSize(), &error);
    }
    if (pages == 0) {
        messageBox(error, MessageType::Error, mbOK, this);
        return false;
    }
    m_status->setText(QStringLiteral("Affidavit written to %1 (%2 pages).").arg(file).arg(pages));
    return true;
}

void registerFindAiredItemsWindow(MainWindow& main)
{
    main.setFindAiredItemsCommand([](MainWindow& m) {
        // Closing only hides the window, so it is found again with its results and only its lists
        // are refreshed. A new one needs no reload, as its constructor does it. The main window is
        // its parent and deletes it.
        auto* window = m.findChild<FindAiredItemsWindow*>(QStringLiteral("FindAiredItemsWindow"), Qt::FindDirectChildrenOnly);
        if (window == nullptr)
            window = new FindAiredItemsWindow(m, &m);
        else
            window->reloadLists();
        window->show();
        window->raise();
        window->activateWindow();
    });
}

} // namespace tvx::app
