/*
 * Shows and edits one row of a station list that the page holds by reference. The shown row is
 * copied into m_pending, the editors write their changes to that copy through EditorChanged, and
 * Post checks it, writes it back and sorts the list by name. Because sorting moves rows, a station
 * is found again by its GUID, and m_current is set anew from the result. Moving, inserting,
 * importing and setting the default go through LeaveStation first, so a failed check stops them
 * and leaves the edit open. The flag m_loading marks the times when the page itself fills the
 * editors, so that this does not count as an edit.
 */
#include "app/settings/PrefsStationsPage.h"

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
constexpr const char* kStationFilter =
    "Stations Properties Files (*.stns)|*.stns|Ini Files (*.ini)|*.ini|All Files(*.*)|*.*";
constexpr const char* kStationExt = "stns";

// Row names, used to put the focus on a row.
constexpr const char* kRowNameName = "rowStnName";
constexpr const char* kRowNameID = "rowStnID";
constexpr const char* kRowNameNo = "rowStnNo";
constexpr const char* kRowNameLogPath = "rowLogPath";
constexpr const char* kRowNameZone = "rowTimeZone";

// Each byte becomes one character, so texts passed here must stay within Latin-1.
QString L1(const char* text) { return QString::fromLatin1(text); }
// Str and Std both convert as UTF-8, so text that goes from a record to an editor and back keeps
// its non-ASCII characters.
QString Str(const std::string& text) { return QString::fromStdString(text); }
std::string Std(const QString& text) { return text.toStdString(); }

bool SameGUID(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// An empty text counts as null too. Post and Delete ask this before comparing with the default
// GUID, so that with no default set, a station without a GUID is not taken for the default one.
bool IsNullGUID(const QString& guid) { return guid.isEmpty() || SameGUID(guid, L1(kNullGUID)); }

// A maxLength of 0 leaves Qt's own limit in place. The frame is off because the editor sits inside
// a grid cell.
QLineEdit* LineEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(L1(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setFrame(false);
    return edit;
}

// An editor with a "..." button at its right.
QWidget* WithEllipsis(QWidget* editor, QToolButton*& button, const char* buttonName, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // UpdateControls reaches this box through the editor's parentWidget(), so the editor must stay
    // a direct child of it.
    editor->setParent(box);
    layout->addWidget(editor, 1);
    button = new QToolButton(box);
    button->setObjectName(L1(buttonName));
    button->setText(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    // Focus given to the box, which is the widget the grid row holds, lands in the editor.
    box->setFocusProxy(editor);
    return box;
}

} // namespace

// The list and the zones are kept as references, so both must outlive the page. The order of
// building matters: the grid must exist before its menu is asked for, and the editors, buttons,
// labels and navigator before UpdateControls at the end, which uses them without null checks.
TPrefsStationsPage::TPrefsStationsPage(TGeneralDataSet& stations, const std::vector<TTimeZoneEntry>& zones,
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
    // Push buttons in a dialog are auto-default in Qt, so without this Enter could press the
    // button and change the default station.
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

    m_grid = new TPropertyGrid(this);
    m_grid->setObjectName(QStringLiteral("cxVGridStations"));
    BuildGrid();

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("barStationsBottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_nav = new TRecordNavigator(bottom);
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

    m_menu = m_grid->AddExpandCollapseMenu(L1(kExpandAll), L1(kCollapseAll));
    m_menu->addSeparator();
    m_exportAction = m_menu->addAction(L1(kExportStations), this, &TPrefsStationsPage::ExportStations);
    m_exportAction->setObjectName(QStringLiteral("puExportStations"));
    QAction* import = m_menu->addAction(L1(kImportStations), this, &TPrefsStationsPage::ImportStations);
    import->setObjectName(QStringLiteral("puImportStations"));
    // Worked out each time the menu opens, since the station count changes with stores, deletes
    // and imports.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_exportAction->setEnabled(m_stations.Count() > 0); });

    connect(m_nav, &TRecordNavigator::clicked, this, [this](TNavButton kind) {
        switch (kind) {
        case TNavButton::First: First(); break;
        case TNavButton::Prior: Prior(); break;
        case TNavButton::Next: Next(); break;
        case TNavButton::Last: Last(); break;
        case TNavButton::Insert: Insert(); break;
        case TNavButton::Delete: Delete(); break;
        case TNavButton::Edit: Edit(); break;
        case TNavButton::Post: Post(); break;
        case TNavButton::Cancel: Cancel(); break;
        case TNavButton::Refresh: Refresh(); break;
        }
    });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // ShowStation can move the selection without coming back into SelectStationChosen.
    connect(m_selectStation, &QComboBox::activated, this, &TPrefsStationsPage::SelectStationChosen);
    connect(m_setDefault, &QPushButton::clicked, this, &TPrefsStationsPage::SetDefaultStationFromShown);

    UpdateDefaultLabel();
    UpdateControls();
}

// Creates the editors first and connects them last, so the setup values set here raise no change.
// Each connected editor is tied to one column of m_pending.
void TPrefsStationsPage::BuildGrid()
{
    QTreeWidgetItem* general = m_grid->AddCategory(QStringLiteral("catGeneral"), L1(kCatGeneral));
    m_guid = LineEdit(m_grid, "edtStnGUID");
    m_guid->setReadOnly(true);
    m_grid->AddRow(general, QStringLiteral("rowStnGUID"), L1(kRowGUID), m_guid)->setHidden(true);

    // The limit of 30 leaves room for the 26 characters of kNewStationName, which Insert puts in
    // this editor.
    m_name = LineEdit(m_grid, "edtStnName", 30);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_grid->AddRow(general, L1(kRowNameName), L1(kRowName), m_name, L1(kHintName));

    m_callLetters = LineEdit(m_grid, "edtStnID", 7);
    m_grid->AddRow(general, L1(kRowNameID), L1(kRowID), m_callLetters, L1(kHintID));

    // Accepts up to two letters or digits. An empty text also passes the validator; StationChecks
    // is what refuses it.
    m_number = LineEdit(m_grid, "edtStnNo", 2);
    m_number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,2}")), m_number));
    m_grid->AddRow(general, L1(kRowNameNo), L1(kRowNo), m_number, L1(kHintNo));

    m_logPath = LineEdit(m_grid, "edtLogPath");
    QWidget* logPathBox = WithEllipsis(m_logPath, m_logPathButton, "btnLogPath", m_grid);
    m_grid->AddRow(general, L1(kRowNameLogPath), L1(kRowLogPath), logPathBox, L1(kHintLogPath));

    // Kept with the station, not shown: no part of the program acts on them.
    QTreeWidgetItem* inventory = m_grid->AddCategory(QStringLiteral("catInventory"), L1(kCatInventory));
    m_useInv = new QCheckBox(m_grid);
    m_useInv->setObjectName(QStringLiteral("chkUseInv"));
    m_grid->AddRow(inventory, QStringLiteral("rowUseInv"), L1(kRowUseInv), m_useInv);
    m_invFile = LineEdit(m_grid, "edtInvFile");
    m_grid->AddRow(inventory, QStringLiteral("rowInvFile"), L1(kRowInvFile), m_invFile);
    inventory->setHidden(true);

    QTreeWidgetItem* zone = m_grid->AddCategory(QStringLiteral("catTimeZone"), L1(kCatTimeZone));
    m_zoneName = LineEdit(m_grid, "edtTimeZoneName");
    m_zoneName->setReadOnly(true);
    m_grid->AddRow(zone, QStringLiteral("rowTimeZoneName"), L1(kRowZoneName), m_zoneName, L1(kHintZoneName));

    // Made without a parent because WithEllipsis gives it one.
    m_zone = new QComboBox;
    m_zone->setObjectName(QStringLiteral("cbxTimeZone"));
    m_zone->setEditable(false);
    m_zone->setMaxVisibleItems(20);
    m_zone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_zone->setMinimumContentsLength(20);
    // The items are added in the order of m_zones, so a combo index is also a zone index.
    // ZoneIndexOf, ZoneChosen and SelectLocalTimeZone depend on this; sorting or filtering the
    // items would store the wrong zone.
    for (const TTimeZoneEntry& entry : m_zones)
        m_zone->addItem(Str(entry.DisplayName));
    // Adding the first item to an empty combo selects it, so the selection is cleared again to
    // show that no zone is chosen.
    m_zone->setCurrentIndex(-1);
    QWidget* zoneBox = WithEllipsis(m_zone, m_localZoneButton, "btnLocalTimeZone", m_grid);
    m_grid->AddRow(zone, L1(kRowNameZone), L1(kRowZone), zoneBox, L1(kHintZone));

    m_observeDST = new QCheckBox(m_grid);
    m_observeDST->setObjectName(QStringLiteral("chkObserveDST"));
    m_grid->AddRow(zone, QStringLiteral("rowObserveDST"), L1(kRowDST), m_observeDST, L1(kHintDST));

    // Uses textChanged and not textEdited, so text set by code, such as the folder from
    // BrowseLogPath, also reaches m_pending. Loading is kept out by m_loading.
    const auto text = [this](QLineEdit* edit, int column) {
        connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& value) { EditorChanged(column, value); });
    };
    text(m_name, scName);
    text(m_callLetters, scID);
    text(m_logPath, scLogPath);
    text(m_invFile, scInvFile);
    // The station number is held in upper case.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& value) {
        const QString upper = value.toUpper();
        if (upper != value) {
            // setText moves the cursor to the end, so its position is put back: typing "b" in
            // front of "1" gives "B1" with the cursor still after the B. setText does not emit
            // textEdited, so this handler does not call itself.
            const int pos = m_number->cursorPosition();
            m_number->setText(upper);
            m_number->setCursorPosition(pos);
        }
    });
    text(m_number, scNo);
    connect(m_useInv, &QCheckBox::toggled, this,
            [this](bool on) { EditorChanged(scUseInv, on ? QStringLiteral("True") : QStringLiteral("False")); });
    connect(m_observeDST, &QCheckBox::toggled, this,
            [this](bool on) { EditorChanged(scObserveDST, on ? QStringLiteral("True") : QStringLiteral("False")); });
    // Fires for changes made by code as well, which is how SelectLocalTimeZone gets its zone
    // stored.
    connect(m_zone, &QComboBox::currentIndexChanged, this, &TPrefsStationsPage::ZoneChosen);
    connect(m_logPathButton, &QToolButton::clicked, this, &TPrefsStationsPage::BrowseLogPath);
    connect(m_localZoneButton, &QToolButton::clicked, this, &TPrefsStationsPage::SelectLocalTimeZone);
}

// ---- showing a station ----------------------------------------------------------

void TPrefsStationsPage::FirstShow()
{
    UpdateCountLabel();
    // Must come before RefreshSelectList, which selects the entry at m_current. An empty list
    // gives -1 and a blank, disabled page.
    ShowStation(m_stations.Count() > 0 ? 0 : -1);
    RefreshSelectList();
}

// An edit has to follow its row. If the station in row 2 is being edited and the sort moves it to
// row 0, m_current becomes 0, so a later Post writes to row 0 and not over the station that is now
// in row 2. With no row shown there is nothing to follow.
void TPrefsStationsPage::ListSorted()
{
    if (m_state == TEditState::Insert || m_current < 0)
        return;
    // The same station, found by its identity; edits in progress stay.
    const int found = fFindStationByGUID(m_stations, m_pending.Text(scGUID));
    if (found >= 0)
        m_current = found;
    // ShowStation reloads m_pending from the list, so calling it during an edit would lose the
    // edit.
    if (m_state == TEditState::Browse)
        ShowStation(m_current);
    RefreshSelectList();
}

// Makes the given row the shown one and returns to Browse. An index outside the list becomes -1
// with an empty record. Whatever m_pending held is dropped without asking, so callers that want to
// keep an edit must Post first.
void TPrefsStationsPage::ShowStation(int index)
{
    m_current = (index >= 0 && index < m_stations.Count()) ? index : -1;
    m_pending = m_current >= 0 ? m_stations.Row(m_current) : TGeneralDataRecord{};
    m_state = TEditState::Browse;
    LoadEditors();
    // The selection is moved only when the combo has as many entries as the list. After an add or
    // a delete the counts differ until RefreshSelectList has run, and the index would point at the
    // wrong entry.
    if (m_current >= 0 && m_selectStation->count() == m_stations.Count())
        m_selectStation->setCurrentIndex(m_current);
    UpdateControls();
}

// Looks for the key name in all zones before it tries the display text. If the key fits zone 5 and
// the text fits zone 2, the result is 5. The result is -1 when neither is found or both are empty.
int TPrefsStationsPage::ZoneIndexOf(const TGeneralDataRecord& row) const
{
    const std::string key = row.Text(scTimeZoneName);
    const std::string text = row.Text(scTimeZoneText);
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

void TPrefsStationsPage::LoadEditors()
{
    // Filling the editors emits their change signals. Without the flag, EditorChanged would turn
    // mere browsing into an edit and report a change. It must be cleared again at the end, or
    // typing would no longer reach m_pending.
    m_loading = true;
    const TGeneralDataRecord& row = m_pending;
    m_guid->setText(Str(row.Text(scGUID)));
    m_name->setText(Str(row.Text(scName)));
    m_callLetters->setText(Str(row.Text(scID)));
    m_number->setText(Str(row.Text(scNo)));
    m_logPath->setText(Str(row.Text(scLogPath)));
    m_useInv->setChecked(row.Boolean(scUseInv));
    m_invFile->setText(Str(row.Text(scInvFile)));
    m_zoneName->setText(Str(row.Text(scTimeZoneName)));
    // A zone the catalog does not know is still shown by its stored text. The
    // placeholder goes first: changing it moves an empty selection to row 0.
    m_zone->setPlaceholderText(Str(row.Text(scTimeZoneText)));
    m_zone->setCurrentIndex(ZoneIndexOf(row));
    m_observeDST->setChecked(row.Boolean(scObserveDST));
    m_loading = false;
}

// Writes one value into m_pending; the list itself is untouched until Post. The first change while
// browsing switches to Edit, which enables the store and cancel buttons. A new station stays in
// Insert, so that Post adds it and does not overwrite a row.
void TPrefsStationsPage::EditorChanged(int column, const QString& value)
{
    if (m_loading)
        return;
    // The check boxes send "True" or "False" as text; these two columns are turned back into real
    // booleans, which LoadEditors reads with Boolean().
    if (column == scUseInv || column == scObserveDST)
        m_pending.SetValue(column, value == QStringLiteral("True"));
    else
        m_pending.SetValue(column, Std(value));
    if (m_state == TEditState::Browse) {
        if (m_current < 0)
            return; // nothing to edit until a station exists
        m_state = TEditState::Edit;
        UpdateControls();
    }
    emit changed();
}

// A zone takes up two columns, the key name and the display text. The key is written directly and
// the text goes through EditorChanged, so one choice causes one state change and one changed
// signal. An index of -1, meaning an empty selection, leaves the stored zone as it is.
void TPrefsStationsPage::ZoneChosen(int zoneIndex)
{
    if (m_loading || zoneIndex < 0 || zoneIndex >= static_cast<int>(m_zones.size()))
        return;
    const TTimeZoneEntry& zone = m_zones[static_cast<std::size_t>(zoneIndex)];
    m_loading = true;
    m_zoneName->setText(Str(zone.KeyName));
    m_loading = false;
    m_pending.SetValue(scTimeZoneName, zone.KeyName);
    EditorChanged(scTimeZoneText, Str(zone.DisplayName));
}

void TPrefsStationsPage::SelectLocalTimeZone()
{
    // Only moves the combo; ZoneChosen does the storing. If the local zone is already selected,
    // the combo emits nothing and no edit begins.
    if (m_localZone >= 0 && (Editing() || m_current >= 0))
        m_zone->setCurrentIndex(m_localZone);
}

void TPrefsStationsPage::BrowseLogPath()
{
    if (!Editing() && m_current < 0)
        return;
    const QString current = m_logPath->text();
    // The dialog opens in the entered path if that is an existing folder, otherwise in the program
    // folder. Cancelling returns an empty text and leaves the editor alone.
    const QString start = (!current.isEmpty() && QFileInfo(current).isDir()) ? current : Str(ProgramFolder());
    const QString folder = TFileDialogs::getExistingDirectory(this, L1(kLogPathBrowse), start);
    if (!folder.isEmpty())
        m_logPath->setText(QDir::toNativeSeparators(folder));
}

// ---- checks and store ---------------------------------------------------------------

void TPrefsStationsPage::Fail(const QString& row)
{
    // Sent before the focus is set, so that a receiver can bring the page up first.
    emit showPageRequested();
    m_grid->FocusRow(row);
}

// Checks m_pending from the top row down and stops at the first failure, with the focus put on
// that row. Missing values always refuse the store. A log path that is not an existing folder is
// only a question: Yes goes on to the next check, while No and Cancel both go back to the row.
bool TPrefsStationsPage::StationChecks()
{
    const auto info = [this](const char* text, const char* row) {
        fMessageBox(L1(text), TMsgDlgType::Information, mbOK, this);
        Fail(L1(row));
        return false;
    };
    // Text made of spaces alone counts as missing. Only the test is trimmed; the value in
    // m_pending keeps its spaces.
    const auto blank = [this](int column) { return QString::fromStdString(m_pending.Text(column)).trimmed().isEmpty(); };
    if (blank(scName))
        return info(kMsgNoName, kRowNameName);
    if (blank(scID))
        return info(kMsgNoID, kRowNameID);
    if (blank(scNo))
        return info(kMsgNoNumber, kRowNameNo);
    if (blank(scLogPath))
        return info(kMsgNoLogPath, kRowNameLogPath);
    if (!QFileInfo(Str(m_pending.Text(scLogPath))).isDir()) {
        if (fMessageBox(L1(kMsgBadLogPath), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel, this) != mbYes) {
            Fail(L1(kRowNameLogPath));
            return false;
        }
    }
    // Either column is enough, so a station whose zone is not in m_zones still passes on its
    // stored text.
    if (m_pending.Text(scTimeZoneName).empty() && m_pending.Text(scTimeZoneText).empty())
        return info(kMsgNoZone, kRowNameZone);
    return true;
}

// Returns true at once when nothing is being edited, which lets LeaveStation call it before any
// move. A false result means that nothing was stored and the edit goes on.
bool TPrefsStationsPage::Post()
{
    if (m_state == TEditState::Browse)
        return true;
    if (!StationChecks())
        return false;
    if (m_state == TEditState::Insert)
        m_stations.Add(m_pending);
    else
        m_stations.SetRow(m_current, m_pending);
    m_modified = true;
    // Set before RefreshSelectList, which shows no selection as long as the state is Insert.
    m_state = TEditState::Browse;
    UpdateCountLabel();
    const QString guid = Str(m_pending.Text(scGUID));
    const QString name = Str(m_pending.Text(scName));
    // The default station is kept as a name and a GUID, so renaming that station must also change
    // the kept name. If "North" is the default and is renamed "South", the label changes with it.
    if (!IsNullGUID(m_defaultGUID) && SameGUID(guid, m_defaultGUID) && name != m_defaultName) {
        m_defaultName = name;
        UpdateDefaultLabel();
    }
    // With Alpha, Beta and Delta in the list, renaming Delta to Able moves it from row 2 to row 0.
    // m_current still says 2 at that point, so the row is looked up by GUID. The combo is rebuilt
    // in the new order before ShowStation selects row 0 in it.
    m_stations.Sort(scName, TGeneralSortRule::LocaleNoCase);
    const int index = fFindStationByGUID(m_stations, Std(guid));
    RefreshSelectList();
    ShowStation(index >= 0 ? index : 0);
    emit changed();
    return true;
}

void TPrefsStationsPage::Cancel()
{
    if (m_state == TEditState::Browse)
        return;
    // Reloading the row from the list is what drops the edit. Insert leaves m_current alone, so
    // cancelling a new station returns to the one shown before it, or to a blank page if the list
    // is empty.
    ShowStation(m_current >= 0 ? m_current : (m_stations.Count() > 0 ? 0 : -1));
    UpdateCountLabel();
    RefreshSelectList();
}

// Discards an open edit without asking. Cancel does nothing while browsing, so ShowStation is
// called here to reload the row in that case too.
void TPrefsStationsPage::Refresh()
{
    Cancel();
    ShowStation(m_current >= 0 ? m_current : (m_stations.Count() > 0 ? 0 : -1));
    RefreshSelectList();
}

void TPrefsStationsPage::Edit()
{
    if (m_current < 0 && m_state != TEditState::Insert)
        return;
    if (m_state == TEditState::Browse) {
        // No changed signal here, since entering the Edit state alters no data yet.
        m_state = TEditState::Edit;
        UpdateControls();
    }
    m_grid->FocusRow(L1(kRowNameName));
}

void TPrefsStationsPage::Insert()
{
    // An open edit is stored first. If its checks fail, that station stays on the page and no new
    // one is begun.
    if (!LeaveStation())
        return;
    m_pending = NewStationRecord();
    // The GUID is given now and not at the store, because Post needs it to find the new row after
    // sorting.
    m_pending.SetValue(scGUID, fNewGUID());
    m_pending.SetValue(scName, std::string(kNewStationName));
    if (m_localZone >= 0) {
        const TTimeZoneEntry& zone = m_zones[static_cast<std::size_t>(m_localZone)];
        m_pending.SetValue(scTimeZoneName, zone.KeyName);
        m_pending.SetValue(scTimeZoneText, zone.DisplayName);
    }
    // Set before RefreshSelectList and UpdateControls, which both read it: the combo then shows no
    // selection and the editors are enabled even with an empty list. m_current keeps the row of
    // the previous station.
    m_state = TEditState::Insert;
    LoadEditors();
    RefreshSelectList();
    UpdateControls();
    m_grid->FocusRow(L1(kRowNameName));
    // The first key typed replaces the whole prompt text.
    m_name->selectAll();
    emit changed();
}

void TPrefsStationsPage::Delete()
{
    // A new station is not in the list yet, so deleting it just means cancelling it, without a
    // question.
    if (m_state == TEditState::Insert) {
        Cancel();
        return;
    }
    if (m_current < 0)
        return;
    const TGeneralDataRecord& row = m_stations.Row(m_current);
    const QString guid = Str(row.Text(scGUID));
    const QString name = Str(row.Text(scName));
    // The default station gets its own warning and needs a Yes. Its name and GUID are cleared
    // together, so that the default does not point at a station that is gone.
    if (!IsNullGUID(m_defaultGUID) && SameGUID(guid, m_defaultGUID)) {
        if (fMessageBox(L1(kMsgDeleteDefault), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel, this) != mbYes)
            return;
        m_defaultName.clear();
        m_defaultGUID = L1(kNullGUID);
        UpdateDefaultLabel();
        pLogEvent(kLogTag, "Preferences: Default Station \"" + Std(name) +
                               "\" deleted, Default Station properties cleared.");
    } else if (fMessageBox(L1(kMsgDeleteRecord), TMsgDlgType::Confirmation, mbOK | mbCancel, this) != mbOK) {
        return;
    }
    // Unstored edits to this row go with it, as ShowStation below replaces m_pending and returns
    // to Browse.
    const int index = m_current;
    m_stations.Delete(index);
    m_modified = true;
    UpdateCountLabel();
    RefreshSelectList();
    // The next station moves up into the same row and is shown. Deleting row 2 of three leaves
    // two, so min(2, 1) shows row 1; deleting the only station gives min(0, -1), a blank page.
    ShowStation(qMin(index, m_stations.Count() - 1));
    emit changed();
}

// Stores the station being edited before the page moves away from it.
bool TPrefsStationsPage::LeaveStation() { return Post(); }

void TPrefsStationsPage::MoveTo(int index)
{
    if (!LeaveStation())
        return;
    // Clamping lets callers step past the ends: Prior on row 0 asks for -1 and gets 0. During an
    // edit this stores the station and stays on the page.
    if (m_stations.Count() > 0)
        ShowStation(qBound(0, index, m_stations.Count() - 1));
}

void TPrefsStationsPage::First() { MoveTo(0); }
void TPrefsStationsPage::Prior() { MoveTo(m_current - 1); }
void TPrefsStationsPage::Next() { MoveTo(m_current + 1); }
void TPrefsStationsPage::Last() { MoveTo(m_stations.Count() - 1); }

void TPrefsStationsPage::SelectStationChosen(int comboIndex)
{
    // Read before LeaveStation, because a store rebuilds and sorts the combo, after which
    // comboIndex may belong to another station.
    const QString guid = m_selectStation->itemData(comboIndex).toString();
    if (m_state == TEditState::Browse && comboIndex == m_current)
        return;
    if (!LeaveStation()) {
        // The combo already shows the new choice, so a failed check has to put it back to the
        // station still being edited, or to no selection for a new one.
        m_selectStation->setCurrentIndex(m_state == TEditState::Insert ? -1 : m_current);
        return;
    }
    const int index = fFindStationByGUID(m_stations, Std(guid));
    if (index >= 0)
        ShowStation(index);
}

void TPrefsStationsPage::SetDefaultStationFromShown()
{
    // The order of the two tests matters. A store sets m_current to the station just written, so a
    // new station becomes the default under its stored name.
    if (!LeaveStation() || m_current < 0)
        return;
    const TGeneralDataRecord& row = m_stations.Row(m_current);
    const QString name = Str(row.Text(scName));
    const QString guid = Str(row.Text(scGUID));
    // Choosing the present default again raises no changed signal.
    if (name == m_defaultName && SameGUID(guid, m_defaultGUID))
        return;
    m_defaultName = name;
    m_defaultGUID = guid;
    UpdateDefaultLabel();
    emit changed();
}

void TPrefsStationsPage::SetDefaultStation(const QString& name, const QString& guid)
{
    m_defaultName = name;
    m_defaultGUID = guid;
    UpdateDefaultLabel();
}

// ---- import and export ---------------------------------------------------------------

void TPrefsStationsPage::ImportStations()
{
    // An open edit is stored or refused before the import, which may replace the list and ends by
    // showing its first station.
    if (!LeaveStation())
        return;
    const QString file =
        TFileDialogs::getOpenFileName(this, L1(kImportCaption), Str(ProgramFolder()), L1(kStationFilter));
    if (file.isEmpty())
        return;
    const std::string fileName = Std(QDir::toNativeSeparators(file));
    // With an empty list, appending and replacing come to the same thing, so the question is left
    // out. The last argument is true to append and false to replace.
    if (m_stations.Count() == 0) {
        pLoadStationsInfo(m_stations, fileName, kStationsSection, false);
        pLogEvent(kLogTag, "Preferences: Station info imported from " + fileName + ".");
    } else {
        switch (fMessageBox(L1(kMsgAppendStations), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel, this)) {
        case mbYes:
            pLoadStationsInfo(m_stations, fileName, kStationsSection, true);
            pLogEvent(kLogTag, "Preferences: Station info appended from " + fileName + ".");
            break;
        case mbNo:
            pLoadStationsInfo(m_stations, fileName, kStationsSection, false);
            pLogEvent(kLogTag, "Preferences: Station info imported from " + fileName + ".");
            break;
        // Cancel leaves before the modified flag and the changed signal, as the list was not
        // touched.
        default:
            return;
        }
    }
    m_modified = true;
    // Rebuilt before ShowStation, whose count comparison needs the combo to match the imported
    // list.
    RefreshSelectList();
    ShowStation(m_stations.Count() > 0 ? 0 : -1);
    UpdateCountLabel();
    emit changed();
}

void TPrefsStationsPage::ExportStations()
{
    if (m_stations.Count() == 0) {
        fMessageBox(L1(kMsgNoStationsToExport), TMsgDlgType::Information, mbOK, this);
        return;
    }
    const QString file = TFileDialogs::getSaveFileName(this, L1(kExportCaption), Str(ProgramFolder()),
                                                       L1(kStationFilter), L1(kStationExt));
    if (file.isEmpty())
        return;
    const std::string fileName = Std(QDir::toNativeSeparators(file));
    // Writes the list as stored; an edit still held in m_pending is not part of the exported file.
    pSaveStationsInfo(m_stations, fileName, kStationsSection);
    pLogEvent(kLogTag, "Preferences: Station info exported to " + fileName + ".");
}

// ---- labels and enabling --------------------------------------------------------------

void TPrefsStationsPage::RefreshSelectList()
{
    // Clearing and refilling the combo moves its current index several times; the blocker keeps
    // those moves from being signalled.
    const QSignalBlocker block(m_selectStation);
    m_selectStation->clear();
    // Entry i is station row i, which SelectStationChosen relies on when it compares the index
    // with m_current. The GUID goes along as item data, to find the station after a sort.
    for (const TGeneralDataRecord& row : m_stations.Rows())
        m_selectStation->addItem(Str(row.Text(scName)), Str(row.Text(scGUID)));
    m_selectStation->setCurrentIndex(m_state == TEditState::Insert ? -1 : m_current);
    UpdateControls();
}

void TPrefsStationsPage::UpdateCountLabel() { m_countLabel->setText(L1(kStationCount) + QString::number(m_stations.Count())); }

void TPrefsStationsPage::UpdateDefaultLabel()
{
    // An empty name stands for no default station and shows kDefaultStationNotAssigned.
    m_defaultLabel->setText(L1(kDefaultStationLabel).arg(m_defaultName.isEmpty() ? L1(kDefaultStationNotAssigned) : m_defaultName));
}

// Derives the enabled states from m_state, m_current and the station count, so it has to run after
// a change to any of them. ShowStation and RefreshSelectList both end with it.
void TPrefsStationsPage::UpdateControls()
{
    const bool any = m_stations.Count() > 0;
    const bool editable = m_current >= 0 || m_state == TEditState::Insert;
    const bool browsing = m_state == TEditState::Browse;
    // For the log path and the zone the surrounding box is switched, so the "..." button follows
    // its editor.
    for (QWidget* editor : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_callLetters),
                            static_cast<QWidget*>(m_number), m_logPath->parentWidget(), static_cast<QWidget*>(m_useInv),
                            static_cast<QWidget*>(m_invFile), static_cast<QWidget*>(m_zoneName),
                            m_zone->parentWidget(), static_cast<QWidget*>(m_observeDST)})
        editor->setEnabled(editable);
    m_setDefault->setEnabled(any);
    m_selectStation->setEnabled(any);
    // Moving away stores the station being edited first.
    m_nav->SetButtonEnabled(TNavButton::First, m_current > 0 || (!browsing && any));
    m_nav->SetButtonEnabled(TNavButton::Prior, m_current > 0 || (!browsing && any));
    m_nav->SetButtonEnabled(TNavButton::Next, (m_current >= 0 && m_current < m_stations.Count() - 1) || (!browsing && any));
    m_nav->SetButtonEnabled(TNavButton::Last, (m_current >= 0 && m_current < m_stations.Count() - 1) || (!browsing && any));
    m_nav->SetButtonEnabled(TNavButton::Insert, true);
    // Also on for a new station, where Delete acts as Cancel.
    m_nav->SetButtonEnabled(TNavButton::Delete, editable);
    m_nav->SetButtonEnabled(TNavButton::Edit, browsing && m_current >= 0);
    m_nav->SetButtonEnabled(TNavButton::Post, !browsing);
    m_nav->SetButtonEnabled(TNavButton::Cancel, !browsing);
    m_nav->SetButtonEnabled(TNavButton::Refresh, true);
}

} // namespace tvx::app
