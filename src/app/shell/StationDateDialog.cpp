/*
 * Lets the user pick a station and a day, and marks in a month calendar the days that have an
 * audit file. Showing the dialog fills the station box and posts an event whose handler runs the
 * first scan; a later change of station scans again. The result, m_scan, feeds the marks in the
 * day cells, the check made on OK and the search information list. An index in the station box is
 * also the row in the station data, so both must keep the same order. An event filter notes
 * whether mouse or keyboard came last, because the calendar reports both alike.
 */
#include "app/shell/StationDateDialog.h"
#include "app/widgets/WaitCursor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/shell/BusyWindow.h"
#include "app/shell/HelpViewer.h"
#include "app/widgets/TextListDialog.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditFileDay.h"
#include "core/settings/IniFile.h"
#include "core/util/FileUtil.h"

namespace tvx::app {

namespace {

const char* const kGroupStation = " Select Station ";
const char* const kGroupDate = " Select Date ";
const char* const kSearchInfoHint = "Double-Click for Log Search Info";
const char* const kScanTitle = "Scanning Files";
const char* const kScanText = "... Searching for matching documents ...";
const char* const kMsgSelectStation = "You must select a station.";
// Filled by one arg() call with three arguments, which replaces all places at once, so a "%"
// followed by a digit in a station name is not taken for a place marker.
const char* const kMsgNoFilesFormat =
    "No %1 files were found for %2.\r\nIf %3 files are on a network drive, make sure you are logged in.";
const char* const kMsgNoFileForDay = "There is no %1 for %2.\r\nSelect another date.";
const char* const kMsgNoFileButArchived = "There is no %1 file for %2, but the archive holds the day.\r\n"
                                          "Open the archived day?";
const char* const kFileKind = "audit";
// Code below relies on this being a dot and three letters: scanAuditFolder cuts four characters to
// build the companion name, and drawDayCell skips one to print the letters alone.
const char* const kAuditExt = ".ADT";
const char* const kCompanionExt = ".MOD";
const char* const kDayPattern = "mm/dd/yyyy";
const char* const kSearchInfoCaption = "Information";
const char* const kInfoCount = " audit files for ";
const char* const kInfoFolder = "Source Folder: ";
const char* const kInfoHeader = "Date\tMod File";
const char* const kInfoRule = "----\t--------";
const char* const kInfoYes = "Yes";
const char* const kInfoNo = "---";

// The deferred scan, posted when the dialog is shown so that it paints first.
const QEvent::Type kDeferredScanEvent = static_cast<QEvent::Type>(QEvent::User + 0x0A);

constexpr int kCellInset = 2;

// Changes a to z only, whatever the locale. Other bytes pass unchanged, so accented letters match
// only when they are identical.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal is given no end for b and would otherwise
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

// Gives 0 for an invalid date, the same value that a scan stores for a file name without a valid
// date; findDate has to keep the two from matching.
DateTime toDay(QDate date)
{
    return date.isValid() ? encodeDate(date.year(), date.month(), date.day()) : 0;
}

// The small check mark drawn into marked days.
QPixmap makeCheckPicture()
{
    QPixmap picture(12, 10);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(1.5, 5.0);
    path.lineTo(4.5, 8.0);
    path.lineTo(10.5, 1.5);
    painter.drawPath(path);
    return picture;
}

} // namespace

bool openDialogDoubleClickSetting()
{
    const IniFile ini(settingsPath());
    return ini.readBool(kSecOpenDialog, kKeyEnableDoubleClick, false);
}

// Works on the first six characters alone and ignores the rest. For "031524" the digits give month
// 3, day 15 and yy 24, which is below 50, so the year is 2024; "070499" gives 4 July 1999.
DateTime auditFileNameDate(const std::string& fileName)
{
    if (fileName.size() < 6)
        return 0;
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        const char c = fileName[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9')
            return 0;
        digits[i] = c - '0';
    }
    const int month = digits[0] * 10 + digits[1];
    const int day = digits[2] * 10 + digits[3];
    const int yy = digits[4] * 10 + digits[5];
    const int year = yy >= 50 ? 1900 + yy : 2000 + yy;
    DateTime result = 0;
    // Six digits need not form a date: "023024" would be 30 February, is refused here and yields
    // 0.
    return tryEncodeDate(year, month, day, result) ? result : 0;
}

// Reads only the folder itself, not its subfolders. An empty path, a folder that cannot be opened
// and a folder without matches all give an empty list, so the caller cannot tell them apart.
std::vector<LogScanObject> scanAuditFolder(const std::string& folder, const std::string& fileCode)
{
    std::vector<LogScanObject> found;
    if (folder.empty())
        return found;
    const std::string tail = fileCode + kAuditExt;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return found;
    // The loop advances with the error code form of increment, so a folder that becomes unreadable
    // midway ends the scan without an exception and keeps what was found so far.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        // The length test comes first, so substr(6) is never called on a name that is too short.
        // With the code "12" the tail is "12.ADT", and a name must have 6 + 6 = 12 characters,
        // such as "03152412.ADT".
        if (name.size() != 6 + tail.size() || !equalsNoCase(name.substr(6), tail))
            continue;
        // When the kind of the entry cannot be read, is_directory returns false and the entry is
        // kept as a file. A separate code keeps this apart from errors of the iteration.
        std::error_code kindError;
        if (it->is_directory(kindError))
            continue; // a folder is never an audit file
        LogScanObject object;
        // A name with the right length and tail but no valid date still enters the list, with Date
        // 0. It counts as a found file, but no calendar day matches it.
        object.Date = auditFileNameDate(name);
        // Swaps the last four characters for the companion's: "03152412.ADT" becomes
        // "03152412.MOD".
        const std::string companion = name.substr(0, name.size() - 4) + kCompanionExt;
        object.Companion = !findFileNoCase(folder, companion).empty();
        found.push_back(object);
    }
    // Being stable, the sort leaves entries of the same day in the order in which the folder
    // listed them.
    std::stable_sort(found.begin(), found.end(),
                     [](const LogScanObject& a, const LogScanObject& b) { return a.Date > b.Date; });
    return found;
}

// ---------------------------------------------------------------------------

AuditCalendar::AuditCalendar(QWidget* parent) : QCalendarWidget(parent) {}

// Without a painter set, the cell falls back to the stock drawing of QCalendarWidget.
void AuditCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    if (m_painter)
        m_painter(painter, rect, date);
    else
        QCalendarWidget::paintCell(painter, rect, date);
}

// ---------------------------------------------------------------------------

StationDateDialog::StationDateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpenLogDX"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Drawn once here, because drawDayCell needs it for each marked cell at every repaint.
    m_checkPicture = makeCheckPicture();

    auto* stationGroup = new QGroupBox(QString::fromLatin1(kGroupStation), this);
    stationGroup->setObjectName(QStringLiteral("gbStation"));
    m_stationBox = new QComboBox(stationGroup);
    m_stationBox->setObjectName(QStringLiteral("cbStations"));
    auto* stationLayout = new QVBoxLayout(stationGroup);
    stationLayout->addWidget(m_stationBox);

    auto* dateGroup = new QGroupBox(QString::fromLatin1(kGroupDate), this);
    dateGroup->setObjectName(QStringLiteral("gbDate"));
    m_calendar = new AuditCalendar(dateGroup);
    m_calendar->setObjectName(QStringLiteral("calDate"));
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setNavigationBarVisible(true);
    m_calendar->setGridVisible(false);
    m_calendar->setMinimumSize(440, 330);
    // Audit file names carry two-digit years: 1970 to 2069.
    m_calendar->setDateRange(QDate(kFirstAuditFileYear, 1, 1), QDate(kLastAuditFileYear, 12, 31));
    QTextCharFormat dayNames;
    dayNames.setForeground(QColor(128, 0, 0));
    m_calendar->setHeaderTextFormat(dayNames);
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // These are object names that Qt gives to parts inside its calendar. Should a Qt release name
    // them otherwise, the lookup returns null and the buttons merely keep their normal colour.
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
        if (auto* button = m_calendar->findChild<QToolButton*>(QString::fromLatin1(name)))
            button->setStyleSheet(QStringLiteral("color: blue;"));
    }
    // The cells read m_scan at the time they are drawn, so a new scan needs nothing more than a
    // repaint to show its marks.
    m_calendar->setCellPainter([this](QPainter* p, const QRect& r, QDate d) { drawDayCell(p, r, d); });
    auto* dateLayout = new QVBoxLayout(dateGroup);
    dateLayout->addWidget(m_calendar);

    m_searchInfo = new QLabel(this);
    m_searchInfo->setObjectName(QStringLiteral("imgSearchInfo"));
    m_searchInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    m_searchInfo->setToolTip(QString::fromLatin1(kSearchInfoHint));
    m_searchInfo->setVisible(false);
    // A QLabel has no double-click signal, so eventFilter picks the event up.
    m_searchInfo->installEventFilter(this);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    m_help = new QPushButton(QStringLiteral("&Help"), this);
    m_help->setObjectName(QStringLiteral("btnHelp"));
    m_help->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_searchInfo);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stationGroup);
    layout->addWidget(dateGroup, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &StationDateDialog::acceptChoice);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { showHelpTopic(this, m_helpTopic); });
    connect(m_stationBox, &QComboBox::currentIndexChanged, this, &StationDateDialog::stationChanged);
    connect(m_calendar, &QCalendarWidget::activated, this, &StationDateDialog::calendarActivated);
    // Both the table and its viewport are watched: key presses arrive at the view, which has the
    // focus, and mouse events at the viewport.
    if (auto* view = m_calendar->findChild<QTableView*>()) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    // Return in the calendar's year field takes the year; only OK (or Return
    // on a day) submits the dialog.
    m_yearEdit = m_calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    if (m_yearEdit)
        m_yearEdit->installEventFilter(this);
}

StationDateDialog::~StationDateDialog() = default;

// Only stores the pointer and the columns. The station box is filled in showEvent, so a call made
// while the dialog is open does not change the list on screen.
void StationDateDialog::setStations(const GeneralDataSet* stations, const StationColumns& columns)
{
    m_stations = stations;
    m_columns = columns;
}

void StationDateDialog::setShowSearchInfo(bool show)
{
    m_showSearchInfo = show;
    m_searchInfo->setVisible(show);
}

void StationDateDialog::setHelpTopic(int topic)
{
    m_helpTopic = topic;
    m_help->setEnabled(topic != -1);
}

void StationDateDialog::setSelectedDate(QDate date) { m_calendar->setSelectedDate(date); }

int StationDateDialog::selectedStation() const { return m_stationBox->currentIndex(); }

QString StationDateDialog::selectedStationGUID() const
{
    const int row = selectedStation();
    // The row is checked against the data as well as for -1, since the station data is held by
    // pointer and may be absent.
    if (!m_stations || row < 0 || row >= m_stations->count())
        return {};
    return QString::fromStdString(m_stations->row(row).text(m_columns.GUID));
}

QDate StationDateDialog::selectedDate() const { return m_calendar->selectedDate(); }

DateTime StationDateDialog::selectedDay() const { return toDay(selectedDate()); }

QString StationDateDialog::stationText() const { return m_stationBox->currentText(); }

// Adds one entry for each data row, in data order and without skipping any, because the box index
// is later used directly as the row number. Raises m_filling meanwhile, as clearing, adding and
// selecting all make the box signal a change of index that would otherwise reach scanFolder.
void StationDateDialog::fillStations()
{
    m_filling = true;
    m_stationBox->clear();
    int select = -1;
    if (m_stations) {
        const std::string wanted = m_preselectedGUID.toStdString();
        for (int i = 0; i < m_stations->count(); ++i) {
            const GeneralDataRecord& row = m_stations->row(i);
            m_stationBox->addItem(QString::fromStdString(row.text(m_columns.Name) + " ( " +
                                                         row.text(m_columns.CallLetters) + " )"));
            // The first row with the wanted GUID wins, and ASCII letters match in either case. An
            // empty wanted GUID is left out so that it cannot select a row whose GUID is empty.
            if (select < 0 && !wanted.empty() && equalsNoCase(row.text(m_columns.GUID), wanted))
                select = i;
        }
    }
    if (select < 0 && m_stationBox->count() > 0)
        select = 0;
    // With no stations this sets -1, the state in which the deferred scan is skipped and OK asks
    // for a station.
    m_stationBox->setCurrentIndex(select);
    m_filling = false;
}

void StationDateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window. Refilling then would throw away the station the user had chosen.
    if (event->spontaneous())
        return;
    fillStations();
    QCoreApplication::postEvent(this, new QEvent(kDeferredScanEvent));
}

bool StationDateDialog::event(QEvent* event)
{
    if (event->type() == kDeferredScanEvent) {
        // Handles the waiting paint events before the scan blocks the thread. A station change
        // arriving here starts no scan of its own, because m_initialScanPending is still set; the
        // scan below reads the selection afterwards.
        QCoreApplication::processEvents();
        if (selectedStation() >= 0)
            scanFolder();
        // Cleared only after the scan, since scanFolder reads it to leave out the no-files
        // warning. From here on a change of station scans at once, and an empty result is
        // reported.
        m_initialScanPending = false;
        return true;
    }
    return QDialog::event(event);
}

void StationDateDialog::stationChanged()
{
    if (m_filling)
        return;
    // Closes the drop-down list and lets the screen catch up first; otherwise the open list could
    // stay on screen for as long as the scan blocks.
    if (m_stationBox->view() && m_stationBox->view()->isVisible()) {
        m_stationBox->hidePopup();
        QCoreApplication::processEvents();
    }
    if (!m_initialScanPending)
        scanFolder();
}

// Replaces m_scan with the files of the selected station, then moves the selection if needed and
// repaints. Without a valid station row it returns early and leaves the previous results as they
// are.
void StationDateDialog::scanFolder()
{
    const int row = selectedStation();
    if (!m_stations || row < 0 || row >= m_stations->count())
        return;
    const GeneralDataRecord& station = m_stations->row(row);
    {
        WaitCursor wait;
        {
            // The inner block destroys the busy window before the warning below can open.
            BusyWindow busy(this);
            busy.setTitle(QString::fromLatin1(kScanTitle));
            busy.setText(QString::fromLatin1(kScanText));
            busy.showCentredOn(this);
            m_scan.clear();
            m_scan = scanAuditFolder(station.text(m_columns.LogPath), stationFileCode(station.text(m_columns.Number)));
        }
        if (m_scan.empty() && !m_initialScanPending) {
            const QString kind = QString::fromLatin1(kFileKind);
            messageBox(QString::fromLatin1(kMsgNoFilesFormat).arg(kind, stationText(), kind), MessageType::Warning,
                        mbOK, this);
        }
        // A day without a file gives way to the station's newest audit file.
        if (!m_scan.empty() && !findDate(selectedDate())) {
            DateTime newest = 0;
            for (const LogScanObject& object : m_scan)
                newest = std::max(newest, object.Date);
            const DateTimeParts p = decodeDateTime(newest);
            m_calendar->setSelectedDate(QDate(p.Year, p.Month, p.Day));
        }
        m_calendar->update();
        // The day cells are painted on the viewport of the table inside the calendar, a widget of
        // its own, so it is asked to repaint too.
        if (auto* view = m_calendar->findChild<QTableView*>())
            view->viewport()->update();
    }
}

// Returns the first entry for the day. The companion flag is written only on a match, so a caller
// must not read it after a false result unless it set the variable beforehand.
bool StationDateDialog::findDate(QDate day, bool* companion) const
{
    const DateTime wanted = toDay(day);
    for (const LogScanObject& object : m_scan) {
        // The test against 0 keeps an invalid date, which toDay turns into 0, from matching files
        // whose names hold no valid date.
        if (object.Date == wanted && wanted != 0) {
            if (companion)
                *companion = object.Companion;
            return true;
        }
    }
    return false;
}

// Draws the whole cell: frame, face, day number and mark. The painter is shared with the
// calendar's other cells, so its state is saved first and restored at the end.
void StationDateDialog::drawDayCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const QPalette& pal = palette();
    painter->save();
    painter->setPen(pal.color(QPalette::Button));
    painter->setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel further right and down than its
    // rectangle, hence the -1 to stay within the cell.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));

    // Days of the neighbouring months that fill up the page are plain grey and get no mark, even
    // when a file exists for them.
    const bool thisMonth = date.month() == m_calendar->monthShown() && date.year() == m_calendar->yearShown();
    if (thisMonth) {
        const bool selected = date == m_calendar->selectedDate();
        const QBrush face = pal.button();
        // The selected day is drawn as a pressed button, with a dotted frame set in by three
        // pixels on each side.
        qDrawWinButton(painter, rect, pal, selected, &face);
        if (selected) {
            painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect.adjusted(3, 3, -4, -4));
        }
    } else {
        painter->fillRect(rect, Qt::gray);
    }

    const QRect inner = rect.adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
    QFont font = painter->font();
    font.setBold(false);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::number(date.day()));

    if (thisMonth && findDate(date)) {
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(QColor(0, 128, 0));
        painter->drawText(inner, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                          QString::fromLatin1(kAuditExt + 1));
        // In the top right corner, clear of a two-digit day number.
        painter->drawPixmap(inner.right() - m_checkPicture.width(), inner.top() + 2, m_checkPicture);
        font.setBold(false);
        painter->setFont(font);
    }
    painter->restore();
}

// Closes the dialog only when a station is selected and, if a file is required, the day has one or
// the user takes the archived day. In the other cases it shows a message and the dialog stays open
// for another choice.
void StationDateDialog::acceptChoice()
{
    if (selectedStation() < 0) {
        messageBox(QString::fromLatin1(kMsgSelectStation), MessageType::Information, mbOK, this);
        m_stationBox->setFocus();
        return;
    }
    if (m_requireFile && !findDate(selectedDate())) {
        const QString day = QString::fromStdString(formatDateTime(kDayPattern, selectedDay()));
        // The archive check is optional and is consulted only after the scan has shown no file for
        // the day. When the user declines the archived day, the plain "no file" message is not
        // shown on top.
        if (m_archivedDayCheck && m_archivedDayCheck(selectedStationGUID(), selectedDay())) {
            if (messageBox(QString::fromLatin1(kMsgNoFileButArchived).arg(QString::fromLatin1(kFileKind), day),
                           MessageType::Confirmation, mbYes | mbNo, this) == mbYes) {
                // Set before accept() so that a caller reading it after exec() returns can tell an
                // archived day from one with a file.
                m_archivedDayChosen = true;
                accept();
            }
            return;
        }
        messageBox(QString::fromLatin1(kMsgNoFileForDay).arg(QString::fromLatin1(kFileKind), day),
                    MessageType::Information, mbOK, this);
        return;
    }
    accept();
}

void StationDateDialog::calendarActivated()
{
    // The calendar reports a double-click and the Enter key alike; Enter acts
    // as the default button, a double-click only when it is enabled.
    const bool byMouse = std::exchange(m_mouseActivation, false);
    if (byMouse && !m_enableDoubleClick)
        return;
    acceptChoice();
}

// Builds the list from the last scan without reading the folder again. Four heading lines come
// first, even when nothing was found, then one line per file with a tab between day and companion
// column.
QStringList StationDateDialog::searchInfoLines() const
{
    QStringList lines;
    const int row = selectedStation();
    const std::string logPath =
        (m_stations && row >= 0 && row < m_stations->count()) ? m_stations->row(row).text(m_columns.LogPath) : "";
    lines << QString::number(m_scan.size()) + QString::fromLatin1(kInfoCount) + stationText();
    lines << QString::fromLatin1(kInfoFolder) + QString::fromStdString(logPath);
    lines << QString::fromLatin1(kInfoHeader);
    lines << QString::fromLatin1(kInfoRule);
    for (const LogScanObject& object : m_scan)
        lines << QString::fromStdString(formatDateTime(kDayPattern, object.Date)) + QLatin1Char('\t') +
                     QString::fromLatin1(object.Companion ? kInfoYes : kInfoNo);
    return lines;
}

void StationDateDialog::showSearchInfo()
{
    if (selectedStation() < 0) {
        messageBox(QString::fromLatin1(kMsgSelectStation), MessageType::Information, mbOK, this);
        return;
    }
    WaitCursor wait;
    TextListDialog list(this);
    list.setWindowTitle(QString::fromLatin1(kSearchInfoCaption));
    list.setLines(searchInfoLines());
    list.exec();
}

// Handles three matters: Return in the year field, a double-click on the information icon, and the
// note of whether mouse or key came last. The first two consume the event; other events go on to
// their widget.
bool StationDateDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_yearEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The calendar takes the year as it would on leaving the field;
            // the days of the month shown take the focus.
            m_yearEdit->interpretText();
            emit m_yearEdit->editingFinished();
            // The selection follows to the same day of the page now shown, so
            // that what OK takes is what the user sees.
            const QDate selected = m_calendar->selectedDate();
            const QDate page(m_calendar->yearShown(), m_calendar->monthShown(), 1);
            if (selected.isValid() && page.isValid() && selected.year() != page.year())
                m_calendar->setSelectedDate(page.addDays(std::min(selected.day(), page.daysInMonth()) - 1));
            if (auto* view = m_calendar->findChild<QTableView*>())
                view->setFocus(Qt::OtherFocusReason);
            else
                m_calendar->setFocus(Qt::OtherFocusReason);
            // Returning true stops the key here; passed on, it could reach the default button and
            // submit the dialog.
            return true;
        }
    }
    if (watched == m_searchInfo && event->type() == QEvent::MouseButtonDblClick) {
        showSearchInfo();
        return true;
    }
    // The filter sees the event before the calendar does, so the flag is already right when
    // activated is emitted and calendarActivated reads it. Any later key press clears it, so Enter
    // still counts as a key after an earlier double-click.
    if (event->type() == QEvent::MouseButtonDblClick && watched != m_searchInfo)
        m_mouseActivation = true;
    else if (event->type() == QEvent::KeyPress)
        m_mouseActivation = false;
    return QDialog::eventFilter(watched, event);
}

} // namespace tvx::app
