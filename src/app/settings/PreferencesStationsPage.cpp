/*
 * Runs the page that edits the shared station list, one station at a time. Editor changes go into
 * a working copy, m_pending, and reach the list in post(), which checks the record, sorts the list
 * and finds the station again by its GUID. m_state tells browsing from editing a row or entering a
 * new one; moving, choosing another station, inserting, importing and setting the default post
 * first and stop when the checks fail. m_loading mutes the editor signals while the page fills its
 * own editors. The constructor builds the widgets, and firstShow() then brings up a station.
 */
#include "app/settings/PreferencesStationsPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/settings/PropertyGrid.h"
#include "app/settings/RecordNavigator.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/MessageBox.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

constexpr const char* kLogTag = "Tallyvox";

// Page texts.
constexpr const char* kSelectStation = "Select Station";
constexpr const char* kSetDefaultStation = "Set Default Station";
constexpr const char* kDefaultStationLabel = "Default Station: %1";
constexpr const char* kStationCount = "Station Count: ";
constexpr const char* kNewStationName = "< Enter New Station Name >";
constexpr const char* kExpandAll = "Exand All";
constexpr const char* kCollapseAll = "Collapse All";
constexpr const char* kExportStations = "Export Station Info";
constexpr const char* kImportStations = "Import Station Info";
constexpr const char* kLogPathBrowse = "Log Path";

// Grid rows: category captions, row captions and hints.
constexpr const char* kCatGeneral = "General";
constexpr const char* kCatInventory = "Inventory Information";
constexpr const char* kCatTimeZone = "Time Zone Information";
constexpr const char* kRowGUID = "Station GUID";
constexpr const char* kRowName = "Station Name";
constexpr const char* kHintName = "The display identifier for this station";
constexpr const char* kRowID = "Call Letters (XXXX-XX)";
constexpr const char* kHintID = "The station call letters";
constexpr const char* kRowNo = "Station Number";
constexpr const char* kHintNo = "The log station number for this station";
constexpr const char* kRowLogPath = "Log Path";
constexpr const char* kHintLogPath = "The path where logs for this station are located";
constexpr const char* kRowUseInv = "Use Inventory";
constexpr const char* kRowInvFile = "Inventory File Name";
constexpr const char* kRowZoneName = "Time Zone Name";
constexpr const char* kHintZoneName = "The official name of the selected Time Zone";
constexpr const char* kRowZone = "Select Time Zone for this Station";
constexpr const char* kHintZone =
    "Select Time Zone where this station is located - use the ellipse button to set your local Time Zone";
constexpr const char* kRowDST = "Station Observes DST";
constexpr const char* kHintDST = "Check if you observe DST for this station";

// Messages.
constexpr const char* kMsgNoName = "Stations: You must enter a Station Name value.";
constexpr const char* kMsgNoID = "Stations: You must enter Call Letters.";
constexpr const char* kMsgNoNumber = "Stations: You must enter a Station Number.";
constexpr const char* kMsgNoLogPath = "Stations: You must enter a Log Path.";
constexpr const char* kMsgBadLogPath = "Stations: The Log Path is invalid.\r\nOK to Continue?";
constexpr const char* kMsgNoZone = "Stations: You must select a Time Zone.";
constexpr const char* kMsgDeleteDefault = "You are about to delete the Default Station.\r\nThe Default Station will be "
                                          "cleared.\r\nAre you sure you want to delete the Default Station?";
constexpr const char* kMsgDeleteRecord = "Delete record?";
constexpr const char* kMsgAppendStations =
    "Do you want to append stations?\r\nAnswer \"No\" to replace existing stations.";
constexpr const char* kMsgNoStationsToExport = "There are no stations to export.";
constexpr const char* kImportCaption = "Station Info Import Filename";
constexpr const char* kExportCaption = "Export Station Info File Name";
// Caption and pattern alternate, separated by bars. This is not the double-semicolon form
// QFileDialog itself takes, so the string has to go through the FileDialogs helpers.
constexpr const char* kStationFilter =
    "Stations Properties Files (*.stns)|*.stns|Ini Files (*.ini)|*.ini|All Files(*.*)|*.*";
constexpr const char* kStationExt = "stns";

// Row names, used to put the focus on a row.
constexpr const char* kRowNameName = "rowStnName";
constexpr const char* kRowNameID = "rowStnID";
constexpr const char* kRowNameNo = "rowStnNo";
constexpr const char* kRowNameLogPath = "rowLogPath";
constexpr const char* kRowNameZone = "rowTimeZone";

QString L1(const char* text) { return QString::fromLatin1(text); }
QString str(const std::string& text) { return QString::fromStdString(text); }
// Converts to UTF-8, the reverse of str(). A function named std can live beside the namespace
// because lookup of a name before :: ignores functions, so std::string still resolves here.
std::string std(const QString& text) { return text.toStdString(); }

bool sameGUID(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// An empty text and kNullGUID both mean that no station is meant. Callers test this before
// comparing with the default station, so that a station with a blank GUID is not taken for the
// default when none is set.
bool isNullGUID(const QString& guid) { return guid.isEmpty() || sameGUID(guid, L1(kNullGUID)); }

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(L1(name));
    // Zero leaves the built-in limit of QLineEdit in place, as for the log path, which has no
    // fixed length.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setFrame(false);
    return edit;
}

// An editor with a "..." button at its right.
QWidget* withEllipsis(QWidget* editor, QToolButton*& button, const char* buttonName, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Makes the box the parent of the editor. updateControls() relies on this: it reaches the box
    // through parentWidget() and so switches the editor and its button together. It also gives the
    // zone combo, created without a parent, an owner.
    editor->setParent(box);
    layout->addWidget(editor, 1);
    button = new QToolButton(box);
    button->setObjectName(L1(buttonName));
    button->setText(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus where it was, and tabbing through the grid
    // skips it.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    // The grid row gets the box, not the editor, so focus set on the box is passed on to the
    // editor.
    box->setFocusProxy(editor);
    return box;
}

} // namespace

PreferencesStationsPage::PreferencesStationsPage(GeneralDataSet& stations, const std::vector<TimeZoneEntry>& zones,
                                       int localZone, QWidget* parent)
    : QWidget(parent), m_stations(stations), m_zones(zones), m_localZone(localZone)
{
    setObjectName(QStringLiteral("tsStations"));

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("barStationsTop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* selectLabel = new QLabel(L1(kSelectStation), top);
    m_selectStation = new QComboBox(top);
    m_selectStation->setObjectName(QStringLiteral("cbxSelectStation"));
    m_selectStation->setMinimumWidth(220);
    selectLabel->setBuddy(m_selectStation);
    m_setDefault = new QPushButton(L1(kSetDefaultStation), top);
    m_setDefault->setObjectName(QStringLiteral("btnSetDefaultStation"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in an
    // editor could then change the default station.
    m_setDefault->setAutoDefault(false);
    m_defaultLabel = new QLabel(top);
    m_defaultLabel->setObjectName(QStringLiteral("lblDefaultStation"));
    QFont bold = m_defaultLabel->font();
    bold.setBold(true);
    m_defaultLabel->setFont(bold);
    topLayout->addWidget(selectLabel);
    topLayout->addWidget(m_selectStation);
    topLayout->addWidget(m_setDefault);
    topLayout->addSpacing(12);
    topLayout->addWidget(m_defaultLabel, 1);

    m_grid = new PropertyGrid(this);
    m_grid->setObjectName(QStringLiteral("cxVGridStations"));
    buildGrid();

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("barStationsBottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_nav = new RecordNavigator(bottom);
    m_nav->setObjectName(QStringLiteral("cxNavStations"));
    m_countLabel = new QLabel(bottom);
    m_countLabel->setObjectName(QStringLiteral("lblStationCount"));
    bottomLayout->addWidget(m_nav);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(m_countLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(bottom);

    m_menu = m_grid->addExpandCollapseMenu(L1(kExpandAll), L1(kCollapseAll));
    m_menu->addSeparator();
    m_exportAction = m_menu->addAction(L1(kExportStations), this, &PreferencesStationsPage::exportStations);
    m_exportAction->setObjectName(QStringLiteral("puExportStations"));
    QAction* import = m_menu->addAction(L1(kImportStations), this, &PreferencesStationsPage::importStations);
    import->setObjectName(QStringLiteral("puImportStations"));
    // The station count changes while the page is open, so the export entry is enabled or disabled
    // each time the menu is about to open.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_exportAction->setEnabled(m_stations.count() > 0); });

    connect(m_nav, &RecordNavigator::clicked, this, [this](NavButton kind) {
        switch (kind) {
        case NavButton::First: first(); break;
        case NavButton::Prior: prior(); break;
        case NavButton::Next: next(); break;
        case NavButton::Last: last(); break;
        case NavButton::Insert: insert(); break;
        case NavButton::Delete: remove(); break;
        case NavButton::Edit: edit(); break;
        case NavButton::Post: post(); break;
        case NavButton::Cancel: cancel(); break;
        case NavButton::Refresh: refresh(); break;
        }
    });
    // activated is sent for a choice by the user and not for setCurrentIndex(), so showStation()
    // can move the combo without being called back through selectStationChosen().
    connect(m_selectStation, &QComboBox::activated, this, &PreferencesStationsPage::selectStationChosen);
    connect(m_setDefault, &QPushButton::clicked, this, &PreferencesStationsPage::setDefaultStationFromShown);

    // Both calls need the finished widgets: updateControls() touches the grid editors, the station
    // combo and the navigator, so it has to stay at the end.
    updateDefaultLabel();
    updateControls();
}

void PreferencesStationsPage::buildGrid()
{
    QTreeWidgetItem* general = m_grid->addCategory(QStringLiteral("catGeneral"), L1(kCatGeneral));
    m_guid = lineEdit(m_grid, "edtStnGUID");
    m_guid->setReadOnly(true);
    m_grid->addRow(general, QStringLiteral("rowStnGUID"), L1(kRowGUID), m_guid)->setHidden(true);

    m_name = lineEdit(m_grid, "edtStnName", 30);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_grid->addRow(general, L1(kRowNameName), L1(kRowName), m_name, L1(kHintName));

    m_callLetters = lineEdit(m_grid, "edtStnID", 7);
    m_grid->addRow(general, L1(kRowNameID), L1(kRowID), m_callLetters, L1(kHintID));

    m_number = lineEdit(m_grid, "edtStnNo", 2);
    // The pattern accepts zero characters so that the field can be cleared while typing. That a
    // number is present at all is checked in stationChecks().
    m_number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,2}")), m_number));
    m_grid->addRow(general, L1(kRowNameNo), L1(kRowNo), m_number, L1(kHintNo));

    m_logPath = lineEdit(m_grid, "edtLogPath");
    QWidget* logPathBox = withEllipsis(m_logPath, m_logPathButton, "btnLogPath", m_grid);
    m_grid->addRow(general, L1(kRowNameLogPath), L1(kRowLogPath), logPathBox, L1(kHintLogPath));

    // Kept with the station, not shown: no part of the program acts on them.
    QTreeWidgetItem* inventory = m_grid->addCategory(QStringLiteral("catInventory"), L1(kCatInventory));
    m_useInv = new QCheckBox(m_grid);
    m_useInv->setObjectName(QStringLiteral("chkUseInv"));
    m_grid->addRow(inventory, QStringLiteral("rowUseInv"), L1(kRowUseInv), m_useInv);
    m_invFile = lineEdit(m_grid, "edtInvFile");
    m_grid->addRow(inventory, QStringLiteral("rowInvFile"), L1(kRowInvFile), m_invFile);
    inventory->setHidden(true);

    QTreeWidgetItem* zone = m_grid->addCategory(QStringLiteral("catTimeZone"), L1(kCatTimeZone));
    m_zoneName = lineEdit(m_grid, "edtTimeZoneName");
    m_zoneName->setReadOnly(true);
    m_grid->addRow(zone, QStringLiteral("rowTimeZoneName"), L1(kRowZoneName), m_zoneName, L1(kHintZoneName));

    m_zone = new QComboBox;
    m_zone->setObjectName(QStringLiteral("cbxTimeZone"));
    m_zone->setEditable(false);
    m_zone->setMaxVisibleItems(20);
    m_zone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_zone->setMinimumContentsLength(20);
    // Combo rows follow the order of m_zones, so a combo index is also an index into m_zones.
    // zoneChosen(), zoneIndexOf() and m_localZone depend on that; sorting the combo alone would
    // pick wrong zones.
    for (const TimeZoneEntry& entry : m_zones)
        m_zone->addItem(str(entry.DisplayName));
    // Adding the first item to an empty combo selects it. The selection is taken back so that no
    // zone appears chosen before a station is loaded.
    m_zone->setCurrentIndex(-1);
    QWidget* zoneBox = withEllipsis(m_zone, m_localZoneButton, "btnLocalTimeZone", m_grid);
    m_grid->addRow(zone, L1(kRowNameZone), L1(kRowZone), zoneBox, L1(kHintZone));

    m_observeDST = new QCheckBox(m_grid);
    m_observeDST->setObjectName(QStringLiteral("chkObserveDST"));
    m_grid->addRow(zone, QStringLiteral("rowObserveDST"), L1(kRowDST), m_observeDST, L1(kHintDST));

    // Ties a text editor to its record column. textChanged also fires for setText(), which is how
    // a folder picked in browseLogPath() gets into the record, and why loadEditors() has to raise
    // m_loading.
    const auto text = [this](QLineEdit* edit, int column) {
        connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& value) { editorChanged(column, value); });
    };
    text(m_name, scName);
    text(m_callLetters, scID);
    text(m_logPath, scLogPath);
    text(m_invFile, scInvFile);
    // The station number is held in upper case.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& value) {
        const QString upper = value.toUpper();
        if (upper != value) {
            // setText() puts the cursor at the end, so its place is kept and restored: typing "a"
            // before "1" gives "A1" with the cursor still at 1. The inner setText() does not send
            // textEdited, so this handler is not entered again.
            const int pos = m_number->cursorPosition();
            m_number->setText(upper);
            m_number->setCursorPosition(pos);
        }
    });
    text(m_number, scNo);
    // editorChanged() takes its value as text, so a check box sends "True" or "False", which is
    // turned back into a boolean there. The spelling must match the comparison in editorChanged().
    connect(m_useInv, &QCheckBox::toggled, this,
            [this](bool on) { editorChanged(scUseInv, on ? QStringLiteral("True") : QStringLiteral("False")); });
    connect(m_observeDST, &QCheckBox::toggled, this,
            [this](bool on) { editorChanged(scObserveDST, on ? QStringLiteral("True") : QStringLiteral("False")); });
    // Connected after the combo was filled and cleared, so those index changes do not reach
    // zoneChosen().
    connect(m_zone, &QComboBox::currentIndexChanged, this, &PreferencesStationsPage::zoneChosen);
    connect(m_logPathButton, &QToolButton::clicked, this, &PreferencesStationsPage::browseLogPath);
    connect(m_localZoneButton, &QToolButton::clicked, this, &PreferencesStationsPage::selectLocalTimeZone);
}

// ---- showing a station ----------------------------------------------------------

void PreferencesStationsPage::firstShow()
{
    updateCountLabel();
    showStation(m_stations.count() > 0 ? 0 : -1);
    // Comes after showStation(), which sets the m_current that the refilled combo then selects.
    refreshSelectList();
}

void PreferencesStationsPage::listSorted()
{
    if (m_state == EditState::Insert || m_current < 0)
        return;
    // The same station, found by its identity; edits in progress stay.
    const int found = findStationByGUID(m_stations, m_pending.text(scGUID));
    // post() writes an edited station back by m_current, so the index must follow the row to its
    // new place. With a stale index, the edit would overwrite another station.
    if (found >= 0)
        m_current = found;
    // Reloading would replace m_pending with the stored row and end the edit, so it is done just
    // while browsing.
    if (m_state == EditState::Browse)
        showStation(m_current);
    refreshSelectList();
}

void PreferencesStationsPage::showStation(int index)
{
    // An index outside the list becomes -1, meaning no station. The page then works on an empty
    // record, and updateControls() disables the editors.
    m_current = (index >= 0 && index < m_stations.count()) ? index : -1;
    m_pending = m_current >= 0 ? m_stations.row(m_current) : GeneralDataRecord{};
    m_state = EditState::Browse;
    loadEditors();
    // Combo rows match list rows when the counts agree. After an add or a removal the combo is
    // stale until refreshSelectList() has run, and selecting by index would show the wrong name.
    if (m_current >= 0 && m_selectStation->count() == m_stations.count())
        m_selectStation->setCurrentIndex(m_current);
    updateControls();
}

// Looks for the stored key name first and falls back to the display text, both compared exactly.
// If the key is unknown but the text equals that of entry 4, the result is 4; if neither is found
// it is -1, and the stored values stay in the record untouched.
int PreferencesStationsPage::zoneIndexOf(const GeneralDataRecord& row) const
{
    const std::string key = row.text(scTimeZoneName);
    const std::string text = row.text(scTimeZoneText);
    if (!key.empty())
        for (std::size_t i = 0; i < m_zones.size(); ++i)
            if (m_zones[i].KeyName == key)
                return static_cast<int>(i);
    if (!text.empty())
        for (std::size_t i = 0; i < m_zones.size(); ++i)
            if (m_zones[i].DisplayName == text)
                return static_cast<int>(i);
    return -1;
}

void PreferencesStationsPage::loadEditors()
{
    // Filling the editors fires the same signals as typing. Without this flag, showing a station
    // would put it into the Edit state, and the zone change would replace its stored daylight
    // setting with the preset of the zone.
    m_loading = true;
    const GeneralDataRecord& row = m_pending;
    m_guid->setText(str(row.text(scGUID)));
    m_name->setText(str(row.text(scName)));
    m_callLetters->setText(str(row.text(scID)));
    m_number->setText(str(row.text(scNo)));
    m_logPath->setText(str(row.text(scLogPath)));
    m_useInv->setChecked(row.boolean(scUseInv));
    m_invFile->setText(str(row.text(scInvFile)));
    m_zoneName->setText(str(row.text(scTimeZoneName)));
    // A zone the catalog does not know is still shown by its stored text. The
    // placeholder goes first: changing it moves an empty selection to row 0.
    m_zone->setPlaceholderText(str(row.text(scTimeZoneText)));
    m_zone->setCurrentIndex(zoneIndexOf(row));
    m_observeDST->setChecked(row.boolean(scObserveDST));
    m_loading = false;
}

void PreferencesStationsPage::editorChanged(int column, const QString& value)
{
    if (m_loading)
        return;
    if (column == scUseInv || column == scObserveDST)
        m_pending.setValue(column, value == QStringLiteral("True"));
    else
        m_pending.setValue(column, std(value));
    // The first change made while browsing starts the edit; later ones find the state already set
    // and just update the record.
    if (m_state == EditState::Browse) {
        if (m_current < 0)
            return; // nothing to edit until a station exists
        m_state = EditState::Edit;
        updateControls();
    }
    emit changed();
}

void PreferencesStationsPage::zoneChosen(int zoneIndex)
{
    // An index of -1 arrives when the selection is cleared, which picks no zone. While loading,
    // the record already holds its zone.
    if (m_loading || zoneIndex < 0 || zoneIndex >= static_cast<int>(m_zones.size()))
        return;
    const TimeZoneEntry& zone = m_zones[static_cast<std::size_t>(zoneIndex)];
    m_loading = true;
    m_zoneName->setText(str(zone.KeyName));
    m_loading = false;
    // The key name is put into the record directly, and the display text goes through
    // editorChanged(), which starts the edit and announces the change for both. The key comes
    // first so that the record is complete when changed() goes out.
    m_pending.setValue(scTimeZoneName, zone.KeyName);
    editorChanged(scTimeZoneText, str(zone.DisplayName));
    // A zone with daylight saving presets the station to observe it; the
    // user can still turn it off.
    m_observeDST->setChecked(zone.Info.DaylightBias != 0 || zone.Info.DaylightDate.Month != 0);
}

void PreferencesStationsPage::selectLocalTimeZone()
{
    // Needs a known local zone and a station to change. Selecting the row runs zoneChosen(), so
    // the key name, text and daylight preset follow as if the user had picked it; if the row is
    // already selected, nothing happens.
    if (m_localZone >= 0 && (editing() || m_current >= 0))
        m_zone->setCurrentIndex(m_localZone);
}

void PreferencesStationsPage::browseLogPath()
{
    if (!editing() && m_current < 0)
        return;
    const QString current = m_logPath->text();
    // Starts in the present log path if that folder exists, otherwise in the program folder.
    const QString start = (!current.isEmpty() && QFileInfo(current).isDir()) ? current : str(programFolder());
    const QString folder = FileDialogs::getExistingDirectory(this, L1(kLogPathBrowse), start);
    if (!folder.isEmpty())
        m_logPath->setText(QDir::toNativeSeparators(folder));
}

// ---- checks and store ---------------------------------------------------------------

void PreferencesStationsPage::fail(const QString& row)
{
    // The checks can run while another page is in front, so the page is asked for before the focus
    // is set on one of its rows.
    emit showPageRequested();
    m_grid->focusRow(row);
}

// Checks the working copy, not the editors, since editorChanged() keeps it up to date. It stops at
// the first failure, shows the message, puts the focus on the row and returns false.
bool PreferencesStationsPage::stationChecks()
{
    const auto info = [this](const char* text, const char* row) {
        messageBox(L1(text), MessageType::Information, mbOK, this);
        fail(L1(row));
        return false;
    };
    // Text made up of spaces counts as missing, too.
    const auto blank = [this](int column) { return QString::fromStdString(m_pending.text(column)).trimmed().isEmpty(); };
    if (blank(scName))
        return info(kMsgNoName, kRowNameName);
    if (blank(scID))
        return info(kMsgNoID, kRowNameID);
    if (blank(scNo))
        return info(kMsgNoNumber, kRowNameNo);
    if (blank(scLogPath))
        return info(kMsgNoLogPath, kRowNameLogPath);
    if (!QFileInfo(str(m_pending.text(scLogPath))).isDir()) {
        // A folder that does not exist may be accepted, for example for a drive not connected now.
        // Any answer other than Yes, including closing with Cancel, stops the post and returns to
        // the row.
        if (messageBox(L1(kMsgBadLogPath), MessageType::Confirmation, mbYes | mbNo | mbCancel, this) != mbYes) {
            fail(L1(kRowNameLogPath));
            return false;
        }
    }
    // Either the key name or the display text is enough, so a station with a zone the catalog does
    // not know can still be posted.
    if (m_pending.text(scTimeZoneName).empty() && m_pending.text(scTimeZoneText).empty())
        return info(kMsgNoZone, kRowNameZone);
    return true;
}

// Returns true when the station is stored or there was nothing to store, so callers can go on. On
// false the state, the working copy and the list are as before and the edit continues.
bool PreferencesStationsPage::post()
{
    if (m_state == EditState::Browse)
        return true;
    if (!stationChecks())
        return false;
    if (m_state == EditState::Insert)
        m_stations.add(m_pending);
    else
        m_stations.setRow(m_current, m_pending);
    m_modified = true;
    m_state = EditState::Browse;
    updateCountLabel();
    const QString guid = str(m_pending.text(scGUID));
    const QString name = str(m_pending.text(scName));
    // The default station is tied to its GUID, while its name is a copy for display. Renaming that
    // station must update the copy, or the label would go on showing the old name.
    if (!isNullGUID(m_defaultGUID) && sameGUID(guid, m_defaultGUID) && name != m_defaultName) {
        m_defaultName = name;
        updateDefaultLabel();
    }
    // A new or changed name can move the row: in Alpha, Delta, Kilo, renaming Alpha to Mike moves
    // it from index 0 to 2. The GUID finds it again, since m_current still holds the old place.
    m_stations.sort(scName, GeneralSortRule::LocaleNoCase);
    const int index = findStationByGUID(m_stations, std(guid));
    // Must run before showStation(). After an insert that takes the list from 3 to 4 stations, the
    // combo still has 3 rows, and showStation() would leave its selection alone.
    refreshSelectList();
    showStation(index >= 0 ? index : 0);
    emit changed();
    return true;
}

void PreferencesStationsPage::cancel()
{
    if (m_state == EditState::Browse)
        return;
    // An insert leaves m_current on the station shown before it, so cancelling goes back there. If
    // there was none, the first station is shown, or an empty page when the list is empty.
    showStation(m_current >= 0 ? m_current : (m_stations.count() > 0 ? 0 : -1));
    updateCountLabel();
    refreshSelectList();
}

void PreferencesStationsPage::refresh()
{
    // Drops an edit in progress. While browsing, cancel() returns at once, so the reload below is
    // still needed to take the station from the list afresh.
    cancel();
    showStation(m_current >= 0 ? m_current : (m_stations.count() > 0 ? 0 : -1));
    refreshSelectList();
}

void PreferencesStationsPage::edit()
{
    if (m_current < 0 && m_state != EditState::Insert)
        return;
    if (m_state == EditState::Browse) {
        // The Edit state is entered before anything is typed, which enables Post and Cancel and
        // means that leaving the station runs the checks.
        m_state = EditState::Edit;
        updateControls();
    }
    m_grid->focusRow(L1(kRowNameName));
}

void PreferencesStationsPage::insert()
{
    if (!leaveStation())
        return;
    m_pending = newStationRecord();
    // The GUID is fixed here, before the first post, because post() finds the new station by it
    // after sorting.
    m_pending.setValue(scGUID, newGUID());
    m_pending.setValue(scName, std::string(kNewStationName));
    if (m_localZone >= 0) {
        const TimeZoneEntry& zone = m_zones[static_cast<std::size_t>(m_localZone)];
        m_pending.setValue(scTimeZoneName, zone.KeyName);
        m_pending.setValue(scTimeZoneText, zone.DisplayName);
    }
    // Set before refreshSelectList(), which then leaves the combo without a selection, as the new
    // record is not in the list yet. loadEditors() is called rather than showStation(), which
    // would discard the record and return to browsing.
    m_state = EditState::Insert;
    loadEditors();
    refreshSelectList();
    updateControls();
    m_grid->focusRow(L1(kRowNameName));
    m_name->selectAll();
    emit changed();
}

void PreferencesStationsPage::remove()
{
    // A new record is not in the list yet, so deleting it just means cancelling, without a
    // question.
    if (m_state == EditState::Insert) {
        cancel();
        return;
    }
    if (m_current < 0)
        return;
    const GeneralDataRecord& row = m_stations.row(m_current);
    // Copied before the removal, since the row they come from goes away with it.
    const QString guid = str(row.text(scGUID));
    const QString name = str(row.text(scName));
    if (!isNullGUID(m_defaultGUID) && sameGUID(guid, m_defaultGUID)) {
        if (messageBox(L1(kMsgDeleteDefault), MessageType::Confirmation, mbYes | mbNo | mbCancel, this) != mbYes)
            return;
        m_defaultName.clear();
        // The default is cleared before the station is removed, so that it does not go on naming a
        // station that is gone.
        m_defaultGUID = L1(kNullGUID);
        updateDefaultLabel();
        logEvent(kLogTag, "Preferences: Default Station \"" + std(name) +
                               "\" deleted, Default Station properties cleared.");
    } else if (messageBox(L1(kMsgDeleteRecord), MessageType::Confirmation, mbOK | mbCancel, this) != mbOK) {
        return;
    }
    const int index = m_current;
    m_stations.remove(index);
    m_modified = true;
    updateCountLabel();
    refreshSelectList();
    // The station that moved up into the gap is shown, or the last one if the end was deleted:
    // removing index 2 of 3 gives min(2, 1) = 1. Removing the single station gives min(0, -1) =
    // -1, the empty page.
    showStation(qMin(index, m_stations.count() - 1));
    emit changed();
}

// Stores the station being edited before the page moves away from it.
bool PreferencesStationsPage::leaveStation() { return post(); }

void PreferencesStationsPage::moveTo(int index)
{
    if (!leaveStation())
        return;
    // The bounds make moves past either end stay on the end station: with 3 stations, a target of
    // 3 becomes 2 and -1 becomes 0. An empty list has no valid bounds and is skipped.
    if (m_stations.count() > 0)
        showStation(qBound(0, index, m_stations.count() - 1));
}

void PreferencesStationsPage::first() { moveTo(0); }
void PreferencesStationsPage::prior() { moveTo(m_current - 1); }
void PreferencesStationsPage::next() { moveTo(m_current + 1); }
void PreferencesStationsPage::last() { moveTo(m_stations.count() - 1); }

void PreferencesStationsPage::selectStationChosen(int comboIndex)
{
    // Read before leaveStation(), because posting sorts the list and refills the combo, after
    // which comboIndex may stand for another station.
    const QString guid = m_selectStation->itemData(comboIndex).toString();
    if (m_state == EditState::Browse && comboIndex == m_current)
        return;
    if (!leaveStation()) {
        // The combo already shows the new choice, so it is put back to the station still being
        // edited, or to no selection for a new record.
        m_selectStation->setCurrentIndex(m_state == EditState::Insert ? -1 : m_current);
        return;
    }
    const int index = findStationByGUID(m_stations, std(guid));
    if (index >= 0)
        showStation(index);
}

void PreferencesStationsPage::setDefaultStationFromShown()
{
    // Posting first makes the name and GUID come from a stored row. A new record can thus become
    // the default in one step, provided it passes the checks.
    if (!leaveStation() || m_current < 0)
        return;
    const GeneralDataRecord& row = m_stations.row(m_current);
    const QString name = str(row.text(scName));
    const QString guid = str(row.text(scGUID));
    if (name == m_defaultName && sameGUID(guid, m_defaultGUID))
        return;
    m_defaultName = name;
    m_defaultGUID = guid;
    updateDefaultLabel();
    emit changed();
}

// Sets the default from outside the page. Unlike setDefaultStationFromShown() it does not emit
// changed(), so loading stored values does not count as an edit.
void PreferencesStationsPage::setDefaultStation(const QString& name, const QString& guid)
{
    m_defaultName = name;
    m_defaultGUID = guid;
    updateDefaultLabel();
}

// ---- import and export ---------------------------------------------------------------

void PreferencesStationsPage::importStations()
{
    // The station being edited is stored first, because loading and showing the imported list
    // replaces the working copy.
    if (!leaveStation())
        return;
    const QString file =
        FileDialogs::getOpenFileName(this, L1(kImportCaption), str(programFolder()), L1(kStationFilter));
    if (file.isEmpty())
        return;
    const std::string fileName = std(QDir::toNativeSeparators(file));
    // With no stations present there is nothing to keep, so the append question is skipped. The
    // last argument of loadStationsInfo() is true for appending and false for replacing.
    if (m_stations.count() == 0) {
        loadStationsInfo(m_stations, fileName, kStationsSection, false);
        logEvent(kLogTag, "Preferences: Station info imported from " + fileName + ".");
    } else {
        switch (messageBox(L1(kMsgAppendStations), MessageType::Confirmation, mbYes | mbNo | mbCancel, this)) {
        case mbYes:
            loadStationsInfo(m_stations, fileName, kStationsSection, true);
            logEvent(kLogTag, "Preferences: Station info appended from " + fileName + ".");
            break;
        case mbNo:
            loadStationsInfo(m_stations, fileName, kStationsSection, false);
            logEvent(kLogTag, "Preferences: Station info imported from " + fileName + ".");
            break;
        default:
            return;
        }
    }
    m_modified = true;
    refreshSelectList();
    showStation(m_stations.count() > 0 ? 0 : -1);
    updateCountLabel();
    emit changed();
}

void PreferencesStationsPage::exportStations()
{
    // The menu entry is disabled for an empty list, and this check covers calls that do not come
    // through the menu. The export writes the list, so changes not yet posted are not part of it.
    if (m_stations.count() == 0) {
        messageBox(L1(kMsgNoStationsToExport), MessageType::Information, mbOK, this);
        return;
    }
    const QString file = FileDialogs::getSaveFileName(this, L1(kExportCaption), str(programFolder()),
                                                       L1(kStationFilter), L1(kStationExt));
    if (file.isEmpty())
        return;
    const std::string fileName = std(QDir::toNativeSeparators(file));
    saveStationsInfo(m_stations, fileName, kStationsSection);
    logEvent(kLogTag, "Preferences: Station info exported to " + fileName + ".");
}

// ---- labels and enabling --------------------------------------------------------------

void PreferencesStationsPage::refreshSelectList()
{
    const QSignalBlocker block(m_selectStation);
    m_selectStation->clear();
    // Rows are added in list order with the GUID as item data. The order lets showStation() select
    // by index, and the GUID lets selectStationChosen() find the station after a sort.
    for (const GeneralDataRecord& row : m_stations.rows())
        m_selectStation->addItem(str(row.text(scName)), str(row.text(scGUID)));
    m_selectStation->setCurrentIndex(m_state == EditState::Insert ? -1 : m_current);
    updateControls();
}

void PreferencesStationsPage::updateCountLabel() { m_countLabel->setText(L1(kStationCount) + QString::number(m_stations.count())); }

void PreferencesStationsPage::updateDefaultLabel()
{
    // Whether a default is shown as assigned depends on the name, not on the GUID, so both have to
    // be set and cleared together.
    m_defaultLabel->setText(L1(kDefaultStationLabel).arg(m_defaultName.isEmpty() ? L1(kDefaultStationNotAssigned) : m_defaultName));
}

void PreferencesStationsPage::updateControls()
{
    const bool any = m_stations.count() > 0;
    const bool editable = m_current >= 0 || m_state == EditState::Insert;
    const bool browsing = m_state == EditState::Browse;
    // For the log path and the zone the surrounding box is switched, which takes the "..." button
    // along. The GUID editor is left out, as it is read-only in a hidden row.
    for (QWidget* editor : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_callLetters),
                            static_cast<QWidget*>(m_number), m_logPath->parentWidget(), static_cast<QWidget*>(m_useInv),
                            static_cast<QWidget*>(m_invFile), static_cast<QWidget*>(m_zoneName),
                            m_zone->parentWidget(), static_cast<QWidget*>(m_observeDST)})
        editor->setEnabled(editable);
    m_setDefault->setEnabled(any);
    m_selectStation->setEnabled(any);
    // Moving away stores the station being edited first.
    m_nav->setButtonEnabled(NavButton::First, m_current > 0 || (!browsing && any));
    m_nav->setButtonEnabled(NavButton::Prior, m_current > 0 || (!browsing && any));
    // With 3 stations, browsing at index 2 turns Next and Last off. An edit at index 2 turns them
    // on, and pressing one posts the edit. For a new record in an empty list they stay off, as
    // there is nowhere to move to.
    m_nav->setButtonEnabled(NavButton::Next, (m_current >= 0 && m_current < m_stations.count() - 1) || (!browsing && any));
    m_nav->setButtonEnabled(NavButton::Last, (m_current >= 0 && m_current < m_stations.count() - 1) || (!browsing && any));
    m_nav->setButtonEnabled(NavButton::Insert, true);
    // Also enabled for a new record, where remove() cancels the insert instead of deleting a row.
    m_nav->setButtonEnabled(NavButton::Delete, editable);
    m_nav->setButtonEnabled(NavButton::Edit, browsing && m_current >= 0);
    m_nav->setButtonEnabled(NavButton::Post, !browsing);
    m_nav->setButtonEnabled(NavButton::Cancel, !browsing);
    m_nav->setButtonEnabled(NavButton::Refresh, true);
}

} // namespace tvx::app
