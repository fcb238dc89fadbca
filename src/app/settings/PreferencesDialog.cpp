/*
 * Builds the tabbed preferences dialog, fills it from the settings file and writes it back on
 * Apply. The constructor loads the time zones, builds the pages and reads the settings, in that
 * order, because each step uses what the one before it made. Edits reach markChanged() as signals
 * from the pages and controls, and m_opening mutes them until the dialog has first been shown.
 * Apply runs runDialogChecks() and then save(); closing goes through reject(), which offers the
 * same path when something has changed. The station and category lists belong to the caller and
 * are held by reference, so they must outlive the dialog.
 */
#include "app/settings/PreferencesDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/settings/PreferencesArchivePage.h"
#include "app/settings/PreferencesCategoriesPage.h"
#include "app/settings/PreferencesStationsPage.h"
#include "app/settings/PropertyGrid.h"
#include "app/settings/NewPasswordDialog.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/WaitCursor.h"
#include "core/eventlog/EventLog.h"
#include "core/settings/CartMasks.h"
#include "core/settings/IniFile.h"
#include "core/settings/Password.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

constexpr const char* kLogTag = "Tallyvox";
constexpr const char* kCaption = "Tallyvox Preferences";

// Pages and the button bar.
constexpr const char* kPgStations = "Stations";
constexpr const char* kPgCartCategories = "Cart Categories";
constexpr const char* kPgUserInterface = "User Interface";
constexpr const char* kPgMiscellaneous = "Miscellaneous";
constexpr const char* kPgArchive = "Archive";
constexpr const char* kBtnApply = "Appl&y";
constexpr const char* kHintApply = "Apply Changes";
constexpr const char* kBtnHelp = "&Help";
constexpr const char* kHintHelp = "Preferences Help";
constexpr const char* kBtnClose = "C&lose";
constexpr const char* kHintClose = "Close Preferences";

// User Interface and Miscellaneous rows.
constexpr const char* kCatGeneral = "General";
constexpr const char* kRowDoubleClick = "Enable [Dbl-Click] Audit File Dialog";
constexpr const char* kHintDoubleClick = "If checked, [Double-Click] on audit selection calendar date opens audit file";
constexpr const char* kCatSecurity = "Security Preferences";
constexpr const char* kRowSecEnb = "Enable Configuration Security";
constexpr const char* kHintSecEnb = "If checked, users must enter a password to access Preferences";
constexpr const char* kRowPassword = "Password";
constexpr const char* kCatLogging = "Application Event Logging";
constexpr const char* kRowLogMaxSize = "Maximum Log Size (KB)";
constexpr const char* kHintLogMaxSize = "The maximum event log size, in kilobytes";
constexpr const char* kRowLogDetail = "Event Log Detail Level";
constexpr const char* kHintLogDetail = "The degree of detail to log in the application event log";
// The position in this array is the level number kept in the settings: "Normal" is 0 and "Highest"
// is 4. Reordering the names would change the meaning of values already stored, and the loop in
// buildMiscPage() counts to five, so a new name needs that bound raised too.
constexpr const char* kLogDetailNames[] = {"Normal", "Medium", "High", "Debug", "Highest"};
constexpr const char* kExpandAll = "Expand All";
constexpr const char* kCollapseAll = "Collapse All";

// Messages.
constexpr const char* kMsgNoTimeZones = "Unable to load time zone info into array.";
constexpr const char* kMsgNoSuchDefault = "Stations: The assigned default station does not exist.\r\n[ %1 ]\r\n"
                                          "Select a new Default Station.";
constexpr const char* kMsgNoDefault = "Stations: No default station is assigned.\r\nDo you want to assign one?";
constexpr const char* kMsgSelectDefault = "Select the station, then click [Set Default Station] button.";
constexpr const char* kMsgNoStations = "Stations: No Stations are defined.\r\nOK to continue?";
constexpr const char* kMsgPasswordSettings =
    "User Interface: There is a problem with your password settings.\r\nRe-do them.";
constexpr const char* kMsgSaveChanges = "Your preferences have changed. Do you wish to save them?";
constexpr const char* kMsgSaveFailed = "Unable to save preferences to %1.";

// Keys.
constexpr const char* kSecGeneral = "General";
constexpr const char* kSecOpenDialog = "OpenDlg";
constexpr const char* kSecColors = "Colors";
// The spin box clamps to these limits when a value is loaded. A stored size of 200 shows as 500,
// and the next save writes 500 back.
constexpr int kLogMaxSizeMin = 500;
constexpr int kLogMaxSizeMax = 5000;
constexpr int kLogMaxSizeStep = 100;

// Help topics by page.
constexpr int kHelpTopics[] = {15007, 15008, 15064, 15010, 15011};
// Used when the current tab has no entry in kHelpTopics. That array is indexed by tab position, so
// a page that is added or moved needs its topic at the same place.
constexpr int kHelpDefault = 15006;

QString L1(const char* text) { return QString::fromLatin1(text); }
// An empty string and kNullGUID both mean that no default station is assigned. readSettings()
// falls back to kNullGUID when the key is missing, so a missing key and an empty one end in the
// same branch of runDialogChecks().
bool isNullGUID(const QString& guid)
{
    return guid.isEmpty() || guid.compare(L1(kNullGUID), Qt::CaseInsensitive) == 0;
}

QToolButton* barButton(QWidget* parent, const char* name, const char* text, const char* hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(L1(name));
    button->setText(L1(text));
    button->setToolTip(L1(hint));
    button->setStatusTip(L1(hint));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(84, 64);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The change flag and the Apply button are reset after readSettings(), so the dialog starts out
// unchanged whatever the loading did to the controls. The category count is taken here so that
// save() can also notice rows that came or went without the page's modified flag being set.
PreferencesDialog::PreferencesDialog(GeneralDataSet& stations, GeneralDataSet& categories, QWidget* parent,
                           const std::string& hostZone)
    : QDialog(parent), m_stations(stations), m_categories(categories)
{
    setObjectName(QStringLiteral("frmPrefs_v2"));
    setWindowTitle(L1(kCaption));
    setModal(true);
    loadTimeZones(hostZone);
    buildPages();
    readSettings();
    m_categoryCountAtOpen = m_categories.count();
    m_changed = false;
    m_apply->setEnabled(false);
    resize(820, 540);
}

PreferencesDialog::~PreferencesDialog() = default;

// Without a zone list the dialog still opens: the list is emptied, the user is warned and
// m_localZone keeps the value it had. The warning is parented to the dialog's own parent, because
// this runs in the constructor, before the dialog is on screen.
void PreferencesDialog::loadTimeZones(const std::string& hostZone)
{
    if (!loadTimeZoneList(m_zones)) {
        m_zones.clear();
        messageBox(L1(kMsgNoTimeZones), MessageType::Warning, mbOK, parentWidget());
        return;
    }
    // Sorting must come before the lookup, since localTimeZoneIndex() returns a position in the
    // list, and sorting afterwards would leave that position pointing at another zone.
    sortTimeZoneList(m_zones);
    m_localZone = localTimeZoneIndex(m_zones, hostZone);
}

// The order of the addTab() calls is a contract: showPage() uses the Page value as the tab index,
// and helpTopic() uses the tab index to pick from kHelpTopics. The stations page is given the zone
// list and the local zone, so loadTimeZones() has to run first.
void PreferencesDialog::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl"));
    m_stationsPage = new PreferencesStationsPage(m_stations, m_zones, m_localZone, m_pages);
    m_categoriesPage = new PreferencesCategoriesPage(m_categories, m_pages);
    m_pages->addTab(m_stationsPage, L1(kPgStations));
    m_pages->addTab(m_categoriesPage, L1(kPgCartCategories));
    m_pages->addTab(buildUserInterfacePage(), L1(kPgUserInterface));
    m_pages->addTab(buildMiscPage(), L1(kPgMiscellaneous));
    m_archivePage = new PreferencesArchivePage(m_pages);
    m_pages->addTab(m_archivePage, L1(kPgArchive));
    m_pages->setCurrentIndex(pgStations);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildButtonBar());

    connect(m_stationsPage, &PreferencesStationsPage::changed, this, &PreferencesDialog::markChanged);
    connect(m_stationsPage, &PreferencesStationsPage::showPageRequested, this, [this] { showPage(pgStations); });
    connect(m_categoriesPage, &PreferencesCategoriesPage::changed, this, &PreferencesDialog::markChanged);
    connect(m_archivePage, &PreferencesArchivePage::changed, this, &PreferencesDialog::markChanged);
}

QWidget* PreferencesDialog::buildUserInterfacePage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tsUserInterface"));
    m_uiGrid = new PropertyGrid(page);
    m_uiGrid->setObjectName(QStringLiteral("cxVGridUserInterface"));
    QTreeWidgetItem* general = m_uiGrid->addCategory(QStringLiteral("catGeneral"), L1(kCatGeneral));
    m_enableDoubleClick = new QCheckBox(m_uiGrid);
    m_enableDoubleClick->setObjectName(QStringLiteral("chkEnableDoubleClick"));
    m_uiGrid->addRow(general, QStringLiteral("rowEnableDoubleClick"), L1(kRowDoubleClick), m_enableDoubleClick,
                     L1(kHintDoubleClick));
    connect(m_enableDoubleClick, &QCheckBox::toggled, this, &PreferencesDialog::markChanged);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_uiGrid);
    return page;
}

QWidget* PreferencesDialog::buildMiscPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tsMiscellaneous"));
    m_miscGrid = new PropertyGrid(page);
    m_miscGrid->setObjectName(QStringLiteral("cxVGridMisc"));

    QTreeWidgetItem* security = m_miscGrid->addCategory(QStringLiteral("catSecurity"), L1(kCatSecurity));
    m_secEnb = new QCheckBox(m_miscGrid);
    m_secEnb->setObjectName(QStringLiteral("chkSecEnb"));
    m_miscGrid->addRow(security, QStringLiteral("rowSecEnb"), L1(kRowSecEnb), m_secEnb, L1(kHintSecEnb));
    // The password itself is never shown.
    m_miscGrid->addRow(security, QStringLiteral("rowPassword"), L1(kRowPassword), nullptr)->setHidden(true);

    QTreeWidgetItem* logging = m_miscGrid->addCategory(QStringLiteral("catLogging"), L1(kCatLogging));
    m_logMaxSize = new QSpinBox(m_miscGrid);
    m_logMaxSize->setObjectName(QStringLiteral("seEventLogMaxSize"));
    // Page Up and Page Down step ten times the single step: 1000.
    m_logMaxSize->setRange(kLogMaxSizeMin, kLogMaxSizeMax);
    m_logMaxSize->setSingleStep(kLogMaxSizeStep);
    // The spin box sits in a wrapper with a stretch after it, so it does not spread over the whole
    // width of the grid cell. The grid is handed the wrapper, so the focus proxy passes keyboard
    // focus on to the spin box.
    auto* sizeBox = new QWidget(m_miscGrid);
    auto* sizeLayout = new QHBoxLayout(sizeBox);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    m_logMaxSize->setParent(sizeBox);
    m_logMaxSize->setMinimumWidth(100);
    sizeLayout->addWidget(m_logMaxSize);
    sizeLayout->addStretch(1);
    sizeBox->setFocusProxy(m_logMaxSize);
    m_miscGrid->addRow(logging, QStringLiteral("rowEventLogMaxSize"), L1(kRowLogMaxSize), sizeBox, L1(kHintLogMaxSize));

    auto* detail = new QWidget(m_miscGrid);
    detail->setObjectName(QStringLiteral("rgEventLogDetail"));
    auto* detailLayout = new QGridLayout(detail);
    detailLayout->setContentsMargins(4, 2, 4, 2);
    detailLayout->setVerticalSpacing(2);
    m_logDetail = new QButtonGroup(detail);
    // Each button's id in the group is its level, which lets save() store checkedId() directly.
    // The buttons fill a grid three wide: levels 0 to 2 go in the first row, and level 4 lands in
    // row 4 / 3 = 1, column 4 % 3 = 1.
    for (int level = 0; level < 5; ++level) {
        auto* radio = new QRadioButton(L1(kLogDetailNames[level]), detail);
        radio->setObjectName(QStringLiteral("rbLogDetail%1").arg(level));
        m_logDetail->addButton(radio, level);
        detailLayout->addWidget(radio, level / 3, level % 3);
    }
    detail->setFocusProxy(m_logDetail->button(0));
    m_miscGrid->addRow(logging, QStringLiteral("rowEventLogDetail"), L1(kRowLogDetail), detail, L1(kHintLogDetail));
    m_miscGrid->addExpandCollapseMenu(L1(kExpandAll), L1(kCollapseAll));

    connect(m_secEnb, &QCheckBox::toggled, this, &PreferencesDialog::securityToggled);
    connect(m_logMaxSize, &QSpinBox::valueChanged, this, &PreferencesDialog::markChanged);
    // Choosing another level toggles two buttons, the old one off and the new one on. Only the one
    // going on is counted, so a single choice is handled once.
    connect(m_logDetail, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            markChanged();
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_miscGrid);
    return page;
}

QWidget* PreferencesDialog::buildButtonBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("barButtons"));
    m_apply = barButton(bar, "btnApply", kBtnApply, kHintApply, QStyle::SP_DialogApplyButton);
    QToolButton* help = barButton(bar, "btnHelp", kBtnHelp, kHintHelp, QStyle::SP_DialogHelpButton);
    QToolButton* close = barButton(bar, "btnClose", kBtnClose, kHintClose, QStyle::SP_DialogCloseButton);
    connect(m_apply, &QToolButton::clicked, this, &PreferencesDialog::apply);
    connect(help, &QToolButton::clicked, this, &PreferencesDialog::showHelp);
    connect(close, &QToolButton::clicked, this, &PreferencesDialog::reject);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_apply);
    layout->addWidget(help);
    layout->addStretch(1);
    layout->addWidget(close);
    return bar;
}

// Needs the pages to exist already, because it sets their controls directly. Those calls emit
// change signals, which markChanged() and securityToggled() ignore while m_opening is set. Values
// that have no control built here are kept in members, and save() writes them back.
void PreferencesDialog::readSettings()
{
    const BufferedIniFile ini(settingsPath());
    const QString name = QString::fromStdString(ini.readString(kSecGeneral, kDefaultStationKey, kDefaultStationNotAssigned));
    const QString guid = QString::fromStdString(ini.readString(kSecGeneral, kDefaultStationGUIDKey, kNullGUID));
    m_stationsPage->setDefaultStation(name, guid);
    logEvent(kLogTag, "pLoadPrefs: DefStn, DefGUID loaded. Stn: " + name.toStdString() + " GUID: " + guid.toStdString(),
              llDevelopment);

    m_enableDoubleClick->setChecked(ini.readBool(kSecOpenDialog, "EnableDoubleClick", false));
    // The stored password is read only when security is on; otherwise m_storedPassword stays empty
    // and heldPassword() has nothing to find. It is kept in its stored form, so that save() can
    // write it back when no new password was chosen.
    const bool secure = ini.readBool(kSecGeneral, "SecEnb", false);
    if (secure)
        m_storedPassword = ini.readString(kSecGeneral, "SecPwd", "");
    m_secEnb->setChecked(secure);
    m_logMaxSize->setValue(ini.readInteger(kSecGeneral, "EventLogMaxSize", 1000));
    // The number is remembered as read, because a level outside 0 to 4 has no button. With 7 in
    // the file no radio button is checked, checkedId() gives -1, and save() writes the 7 back
    // instead of replacing it.
    m_logDetailRead = ini.readInteger(kSecGeneral, "EventLogDetail", 0);
    if (QAbstractButton* level = m_logDetail->button(m_logDetailRead))
        level->setChecked(true);

    // These go back to the file through save(), so a missing key ends up stored with its default.
    // If LogFontSize is absent it reads as 10, and the next save writes 10.
    m_oldStyleLogLength = ini.readBool(kSecGeneral, "OldStyleLogLength", false);
    m_forceLogSaveTimeStamp = ini.readBool(kSecGeneral, "ForceLogSaveTimeStamp", false);
    m_logFontName = ini.readString(kSecColors, "LogFontName", "Arial");
    m_logFontSize = ini.readInteger(kSecColors, "LogFontSize", 10);
    m_logFontBold = ini.readBool(kSecColors, "LogFontBold", false);
    m_probCartBold = ini.readBool(kSecColors, "ProbCartBold", false);
    m_probCartBG = ini.readColor(kSecColors, "ProbCartBG", clBtnFace);
    m_probCartFG = ini.readColor(kSecColors, "ProbCartFG", clRed);
    m_directiveBG = ini.readColor(kSecColors, "DirectiveBG", clAqua);
    m_directiveFG = ini.readColor(kSecColors, "DirectiveFG", clNavy);
    m_logNoteBG = ini.readColor(kSecColors, "LogNoteBG", clYellow);
    m_logNoteFG = ini.readColor(kSecColors, "LogNoteFG", clNavy);
    m_progTitleBG = ini.readColor(kSecColors, "ProgTitleBG", clLime);
    m_progTitleFG = ini.readColor(kSecColors, "ProgTitleFG", clNavy);
    m_archivePage->readSettings(ini);
}

// The first selection on the pages is made once, at the first show. m_opening is cleared last, so
// that change signals raised by selecting rows do not enable Apply. Later shows, such as after
// hiding the dialog, leave the selection alone.
void PreferencesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_opening)
        return;
    m_stationsPage->firstShow();
    m_categoriesPage->selectFirstRow();
    m_opening = false;
}

// Once a change is noted, further ones return early. apply() clears m_changed after a successful
// save, so the next edit enables the button again.
void PreferencesDialog::markChanged()
{
    if (m_opening || m_changed)
        return;
    m_changed = true;
    m_apply->setEnabled(true);
}

// ---- security --------------------------------------------------------------------

bool PreferencesDialog::heldPassword() const { return !m_newPassword.isEmpty() || !m_storedPassword.empty(); }

// Ticking the box asks for a password. The dialog is seeded with one chosen earlier but not yet
// saved. Cancelling is accepted if a password is already held, new or stored; otherwise the tick
// is taken back. Unticking asks nothing and keeps the held passwords, so ticking again and
// cancelling leaves security on. The m_opening test keeps readSettings() from raising the password
// dialog when it ticks the box.
void PreferencesDialog::securityToggled(bool on)
{
    if (m_opening)
        return;
    if (on) {
        NewPasswordDialog dialog(this);
        dialog.setPassword(m_newPassword);
        if (dialog.exec() == QDialog::Accepted) {
            m_newPassword = dialog.password();
        } else if (!heldPassword()) {
            // Unticking would otherwise call this slot again with false and mark the preferences
            // as changed, although the user has backed out.
            const QSignalBlocker block(m_secEnb);
            m_secEnb->setChecked(false);
            return;
        }
    }
    markChanged();
}

// ---- checks and save ----------------------------------------------------------------

void PreferencesDialog::showPage(Page page) { m_pages->setCurrentIndex(page); }

// Open edits are stored first, so the checks see what the user typed; a station that cannot be
// posted stops the save. After that, each failed check switches to the page concerned where there
// is one to correct, and returns false. Having no default station is allowed if the user declines
// to assign one, and having no stations at all is allowed only on an explicit Yes.
bool PreferencesDialog::runDialogChecks()
{
    m_categoriesPage->postEdit();
    if (m_stationsPage->editing() && !m_stationsPage->post())
        return false;
    const QString defaultGUID = m_stationsPage->defaultStationGUID();
    if (m_stations.count() > 0) {
        if (!isNullGUID(defaultGUID)) {
            // A default can be set and still be stale, for example after its station was deleted.
            // The GUID decides this; the name is used only for the message.
            if (findStationByGUID(m_stations, defaultGUID.toStdString()) < 0) {
                messageBox(L1(kMsgNoSuchDefault).arg(m_stationsPage->defaultStationName()), MessageType::Warning, mbOK,
                            this);
                showPage(pgStations);
                return false;
            }
        } else if (messageBox(L1(kMsgNoDefault), MessageType::Warning, mbYes | mbNo, this) == mbYes) {
            showPage(pgStations);
            messageBox(L1(kMsgSelectDefault), MessageType::Information, mbOK, this);
            return false;
        }
    } else if (messageBox(L1(kMsgNoStations), MessageType::Confirmation, mbYes | mbNo | mbCancel, this) != mbYes) {
        return false;
    }
    // The box can be ticked with nothing held, for instance when the settings have security
    // enabled but no password stored. Saving is refused until a password is entered or the box is
    // cleared.
    if (m_secEnb->isChecked() && !heldPassword()) {
        messageBox(L1(kMsgPasswordSettings), MessageType::Warning, mbOK, this);
        showPage(pgMiscellaneous);
        return false;
    }
    return true;
}

// The lists are saved before the single values, and a failure on the way does not stop the rest:
// it clears ok, the remaining settings are still written, and one message at the end reports it.
// On false, apply() leaves m_changed set and the button enabled, so the user can try again.
bool PreferencesDialog::save()
{
    WaitCursor wait;
    const std::string settings = settingsPath();
    bool ok = true;
    // The list is sorted by name before it is written, and listSorted() then tells the page that
    // its rows have moved. The count is taken again afterwards, so the next Apply compares against
    // what has just been saved.
    if (m_categoriesPage->modified() || m_categories.count() != m_categoryCountAtOpen) {
        m_categories.sort(ccName, GeneralSortRule::CharCodeNoCase);
        m_categoriesPage->listSorted();
        saveCategoryInfo(m_categories, settings, kCartMasksSection);
        m_categoriesPage->clearModified();
        m_categoryCountAtOpen = m_categories.count();
    }
    if (m_stationsPage->modified()) {
        m_stations.sort(scName, GeneralSortRule::LocaleNoCase);
        m_stationsPage->listSorted();
        // The modified flag is cleared only on success, so a failed station save is tried again at
        // the next Apply.
        if (saveStationsInfo(m_stations, settings, kStationsSection))
            m_stationsPage->clearModified();
        else
            ok = false;
    }

    // Created only now, so that it reads what the list saves wrote.
    BufferedIniFile ini(settings);
    ini.writeString(kSecGeneral, kDefaultStationKey, m_stationsPage->defaultStationName().toStdString());
    ini.writeString(kSecGeneral, kDefaultStationGUIDKey, m_stationsPage->defaultStationGUID().toStdString());
    ini.writeBool(kSecOpenDialog, "EnableDoubleClick", m_enableDoubleClick->isChecked());
    ini.writeString(kSecColors, "LogFontName", m_logFontName);
    ini.writeInteger(kSecColors, "LogFontSize", m_logFontSize);
    ini.writeBool(kSecColors, "LogFontBold", m_logFontBold);
    ini.writeColor(kSecColors, "ProbCartBG", m_probCartBG);
    ini.writeColor(kSecColors, "ProbCartFG", m_probCartFG);
    ini.writeBool(kSecColors, "ProbCartBold", m_probCartBold);
    ini.writeColor(kSecColors, "DirectiveBG", m_directiveBG);
    ini.writeColor(kSecColors, "DirectiveFG", m_directiveFG);
    ini.writeColor(kSecColors, "LogNoteBG", m_logNoteBG);
    ini.writeColor(kSecColors, "LogNoteFG", m_logNoteFG);
    ini.writeColor(kSecColors, "ProgTitleBG", m_progTitleBG);
    ini.writeColor(kSecColors, "ProgTitleFG", m_progTitleFG);
    ini.writeBool(kSecGeneral, "OldStyleLogLength", m_oldStyleLogLength);
    ini.writeBool(kSecGeneral, "ForceLogSaveTimeStamp", m_forceLogSaveTimeStamp);
    ini.writeBool(kSecGeneral, "SecEnb", m_secEnb->isChecked());
    std::string newHash;
    // With security off, the stored password is removed from the file. With it on, the hash of a
    // newly chosen password wins, and otherwise the stored one is written unchanged. If hashing
    // yields nothing, the save counts as failed and the earlier password stays in place.
    if (!m_secEnb->isChecked()) {
        ini.deleteKey(kSecGeneral, "SecPwd");
    } else {
        if (!m_newPassword.isEmpty()) {
            newHash = hashPassword(m_newPassword.toStdString());
            ok = ok && !newHash.empty();
        }
        const std::string& stored = newHash.empty() ? m_storedPassword : newHash;
        if (!stored.empty())
            ini.writeString(kSecGeneral, "SecPwd", stored);
    }
    ini.writeInteger(kSecGeneral, "EventLogMaxSize", m_logMaxSize->value());
    const int detail = m_logDetail->checkedId();
    ini.writeInteger(kSecGeneral, "EventLogDetail", detail >= 0 ? detail : m_logDetailRead);
    m_archivePage->writeSettings(ini);
    m_saved = true;
    // The new hash becomes the stored password only once the file has been written. After a failed
    // write m_newPassword is kept, so the next attempt hashes and writes it again.
    if (!ini.updateFile()) {
        ok = false;
    } else if (!newHash.empty()) {
        m_storedPassword = newHash;
        m_newPassword.clear();
    }
    if (!ok)
        messageBox(L1(kMsgSaveFailed).arg(QString::fromStdString(settings)), MessageType::Error, mbOK, this);
    return ok;
}

bool PreferencesDialog::apply()
{
    if (!runDialogChecks() || !save())
        return false;
    m_changed = false;
    m_apply->setEnabled(false);
    return true;
}

// Returning without calling the base class keeps the dialog open. That happens on Cancel, and on
// Yes when a check or the save fails, so edits are not lost behind an error message. On No the
// dialog closes without writing the settings.
void PreferencesDialog::reject()
{
    // A category name being typed counts as a change.
    m_categoriesPage->postEdit();
    if (m_changed) {
        switch (messageBox(L1(kMsgSaveChanges), MessageType::Confirmation, mbYes | mbNo | mbCancel, this)) {
        case mbYes:
            if (!apply())
                return;
            break;
        case mbNo:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

// The range test also covers a tab widget with no current page, whose index is -1. As an example,
// tab 2, User Interface, gives 15064.
int PreferencesDialog::helpTopic() const
{
    const int page = m_pages->currentIndex();
    return (page >= 0 && page < static_cast<int>(std::size(kHelpTopics))) ? kHelpTopics[page] : kHelpDefault;
}

void PreferencesDialog::showHelp() { showHelpTopic(this, helpTopic()); }

// ---- registration ---------------------------------------------------------------------

void registerPreferencesDialog(MainWindow& main)
{
    // The result of exec() is not used, because the Close button ends in reject() even after a
    // successful Apply. The caller is given dialog.saved() instead. The dialog lives on the stack,
    // so each opening reads the settings afresh.
    main.setPreferencesDialog([](MainWindow& owner) {
        PreferencesDialog dialog(owner.stations(), owner.categories(), &owner);
        dialog.exec();
        return dialog.saved();
    });
}

} // namespace tvx::app
