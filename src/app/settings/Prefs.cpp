/*
 * Builds the tabbed preferences dialog, fills it from the settings file and writes it back. The
 * constructor loads the time zones, builds the pages and then reads the settings into the finished
 * widgets; the first show lets the station and category pages select their first entries. Until
 * that show ends, m_opening keeps programmatic widget changes from counting as edits. Later edits
 * pass through MarkChanged, which enables Apply. Apply runs the dialog checks and then Save, which
 * stores the two lists first and the single keys after them; closing with changes offers the same
 * path.
 */
#include "app/settings/Prefs.h"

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

#include "app/settings/PrefsCategoriesPage.h"
#include "app/settings/PrefsStationsPage.h"
#include "app/settings/PropertyGrid.h"
#include "app/settings/PwdOnlyDlg.h"
#include "app/shell/HelpViewer.h"
#include "app/shell/MDIMain.h"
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
// The ampersand marks the keyboard mnemonic, so this button answers to Alt+Y; Help uses H and
// Close uses L. Letters on the bar must stay distinct.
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
// The position in this array is the number stored under EventLogDetail: 0 is Normal and 4 is
// Highest. Reordering the names would change the meaning of values already in settings files, and
// the loop in BuildMiscPage counts to 5 to match.
constexpr const char* kLogDetailNames[] = {"Normal", "Medium", "High", "Debug", "Highest"};
constexpr const char* kExpandAll = "Expand All";
constexpr const char* kCollapseAll = "Collapse All";

// Messages.
constexpr const char* kMsgNoTimeZones = "Unable to load time zone info into array.";
// %1 is replaced by the name of the default station, not its GUID, although the lookup that fails
// is made by GUID.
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
constexpr const char* kSecOpenDlg = "OpenDlg";
constexpr const char* kSecColors = "Colors";
// The spin box enforces these bounds, so a stored size outside them is pulled to the nearer bound
// on reading and is written back that way by the next save.
constexpr int kLogMaxSizeMin = 500;
constexpr int kLogMaxSizeMax = 5000;
constexpr int kLogMaxSizeStep = 100;

// Help topics by page.
constexpr int kHelpTopics[] = {15007, 15008, 15064, 15010};
// Used when the tab index has no entry in kHelpTopics. The entries there follow the tab order, so
// a new or moved page needs its topic at the same position.
constexpr int kHelpDefault = 15006;

QString L1(const char* text) { return QString::fromLatin1(text); }
// An empty GUID and the null GUID both mean that no default station is assigned. The comparison
// ignores case because hex digits may be written either way.
bool IsNullGUID(const QString& guid)
{
    return guid.isEmpty() || guid.compare(L1(kNullGUID), Qt::CaseInsensitive) == 0;
}

QToolButton* BarButton(QWidget* parent, const char* name, const char* text, const char* hint, QStyle::StandardPixmap icon)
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

// The order of the steps matters: the stations page is handed the zone list and the local zone
// index, so both must be ready before BuildPages, and ReadSettings writes into widgets that
// BuildPages creates. m_opening is still true throughout, so filling the widgets does not mark the
// dialog as changed.
TfrmPrefs_v2::TfrmPrefs_v2(TGeneralDataSet& stations, TGeneralDataSet& categories, QWidget* parent,
                           const std::string& hostZone)
    : QDialog(parent), m_stations(stations), m_categories(categories)
{
    setObjectName(QStringLiteral("frmPrefs_v2"));
    setWindowTitle(L1(kCaption));
    setModal(true);
    LoadTimeZones(hostZone);
    BuildPages();
    ReadSettings();
    // Save compares the current count with this one, so categories added or removed are stored
    // even when the page's own modified flag is not set.
    m_categoryCountAtOpen = m_categories.Count();
    m_changed = false;
    m_apply->setEnabled(false);
    resize(820, 540);
}

TfrmPrefs_v2::~TfrmPrefs_v2() = default;

// Fills m_zones and finds the machine's zone in it. If loading fails, the list is left empty,
// m_localZone keeps its initial -1 and the dialog still opens after a warning.
void TfrmPrefs_v2::LoadTimeZones(const std::string& hostZone)
{
    if (!fLoadTimeZoneList(m_zones)) {
        m_zones.clear();
        // The dialog itself is not visible yet during construction, so the warning is parented to
        // the dialog's parent.
        fMessageBox(L1(kMsgNoTimeZones), TMsgDlgType::Warning, mbOK, parentWidget());
        return;
    }
    // Sorting must come before the lookup, because m_localZone is a position in the sorted list.
    pSortTimeZoneList(m_zones);
    m_localZone = fLocalTimeZoneIndex(m_zones, hostZone);
}

// Tabs must be added in the order of TPage: ShowPage passes a TPage value straight to the tab
// widget as an index, and HelpTopic uses the tab index to pick a topic.
void TfrmPrefs_v2::BuildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl"));
    m_stationsPage = new TPrefsStationsPage(m_stations, m_zones, m_localZone, m_pages);
    m_categoriesPage = new TPrefsCategoriesPage(m_categories, m_pages);
    m_pages->addTab(m_stationsPage, L1(kPgStations));
    m_pages->addTab(m_categoriesPage, L1(kPgCartCategories));
    m_pages->addTab(BuildUserInterfacePage(), L1(kPgUserInterface));
    m_pages->addTab(BuildMiscPage(), L1(kPgMiscellaneous));
    m_pages->setCurrentIndex(pgStations);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(BuildButtonBar());

    connect(m_stationsPage, &TPrefsStationsPage::changed, this, &TfrmPrefs_v2::MarkChanged);
    connect(m_stationsPage, &TPrefsStationsPage::showPageRequested, this, [this] { ShowPage(pgStations); });
    connect(m_categoriesPage, &TPrefsCategoriesPage::changed, this, &TfrmPrefs_v2::MarkChanged);
}

QWidget* TfrmPrefs_v2::BuildUserInterfacePage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tsUserInterface"));
    m_uiGrid = new TPropertyGrid(page);
    m_uiGrid->setObjectName(QStringLiteral("cxVGridUserInterface"));
    QTreeWidgetItem* general = m_uiGrid->AddCategory(QStringLiteral("catGeneral"), L1(kCatGeneral));
    m_enableDoubleClick = new QCheckBox(m_uiGrid);
    m_enableDoubleClick->setObjectName(QStringLiteral("chkEnableDoubleClick"));
    m_uiGrid->AddRow(general, QStringLiteral("rowEnableDoubleClick"), L1(kRowDoubleClick), m_enableDoubleClick,
                     L1(kHintDoubleClick));
    connect(m_enableDoubleClick, &QCheckBox::toggled, this, &TfrmPrefs_v2::MarkChanged);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_uiGrid);
    return page;
}

QWidget* TfrmPrefs_v2::BuildMiscPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tsMiscellaneous"));
    m_miscGrid = new TPropertyGrid(page);
    m_miscGrid->setObjectName(QStringLiteral("cxVGridMisc"));

    QTreeWidgetItem* security = m_miscGrid->AddCategory(QStringLiteral("catSecurity"), L1(kCatSecurity));
    m_secEnb = new QCheckBox(m_miscGrid);
    m_secEnb->setObjectName(QStringLiteral("chkSecEnb"));
    m_miscGrid->AddRow(security, QStringLiteral("rowSecEnb"), L1(kRowSecEnb), m_secEnb, L1(kHintSecEnb));
    // The password itself is never shown.
    m_miscGrid->AddRow(security, QStringLiteral("rowPassword"), L1(kRowPassword), nullptr)->setHidden(true);

    QTreeWidgetItem* logging = m_miscGrid->AddCategory(QStringLiteral("catLogging"), L1(kCatLogging));
    m_logMaxSize = new QSpinBox(m_miscGrid);
    m_logMaxSize->setObjectName(QStringLiteral("seEventLogMaxSize"));
    // Page Up and Page Down step ten times the single step: 1000.
    m_logMaxSize->setRange(kLogMaxSizeMin, kLogMaxSizeMax);
    m_logMaxSize->setSingleStep(kLogMaxSizeStep);
    // The spin box sits in a wrapper with a stretch after it, so it keeps to the left instead of
    // filling the whole cell. The focus proxy passes focus given to the wrapper on to the spin
    // box.
    auto* sizeBox = new QWidget(m_miscGrid);
    auto* sizeLayout = new QHBoxLayout(sizeBox);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    m_logMaxSize->setParent(sizeBox);
    m_logMaxSize->setMinimumWidth(100);
    sizeLayout->addWidget(m_logMaxSize);
    sizeLayout->addStretch(1);
    sizeBox->setFocusProxy(m_logMaxSize);
    m_miscGrid->AddRow(logging, QStringLiteral("rowEventLogMaxSize"), L1(kRowLogMaxSize), sizeBox, L1(kHintLogMaxSize));

    auto* detail = new QWidget(m_miscGrid);
    detail->setObjectName(QStringLiteral("rgEventLogDetail"));
    auto* detailLayout = new QGridLayout(detail);
    detailLayout->setContentsMargins(4, 2, 4, 2);
    detailLayout->setVerticalSpacing(2);
    m_logDetail = new QButtonGroup(detail);
    // The button id is the detail level itself, which lets ReadSettings and Save use button(level)
    // and checkedId() without a table. Three buttons go on a row: level 4 lands in row 4 / 3 = 1,
    // column 4 % 3 = 1.
    for (int level = 0; level < 5; ++level) {
        auto* radio = new QRadioButton(L1(kLogDetailNames[level]), detail);
        radio->setObjectName(QStringLiteral("rbLogDetail%1").arg(level));
        m_logDetail->addButton(radio, level);
        detailLayout->addWidget(radio, level / 3, level % 3);
    }
    detail->setFocusProxy(m_logDetail->button(0));
    m_miscGrid->AddRow(logging, QStringLiteral("rowEventLogDetail"), L1(kRowLogDetail), detail, L1(kHintLogDetail));
    m_miscGrid->AddExpandCollapseMenu(L1(kExpandAll), L1(kCollapseAll));

    connect(m_secEnb, &QCheckBox::toggled, this, &TfrmPrefs_v2::SecurityToggled);
    connect(m_logMaxSize, &QSpinBox::valueChanged, this, &TfrmPrefs_v2::MarkChanged);
    // Choosing another level toggles two buttons, the old one off and the new one on; reacting to
    // the second alone reports one change per choice.
    connect(m_logDetail, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            MarkChanged();
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_miscGrid);
    return page;
}

QWidget* TfrmPrefs_v2::BuildButtonBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("barButtons"));
    m_apply = BarButton(bar, "btnApply", kBtnApply, kHintApply, QStyle::SP_DialogApplyButton);
    QToolButton* help = BarButton(bar, "btnHelp", kBtnHelp, kHintHelp, QStyle::SP_DialogHelpButton);
    QToolButton* close = BarButton(bar, "btnClose", kBtnClose, kHintClose, QStyle::SP_DialogCloseButton);
    connect(m_apply, &QToolButton::clicked, this, &TfrmPrefs_v2::Apply);
    connect(help, &QToolButton::clicked, this, &TfrmPrefs_v2::ShowHelp);
    connect(close, &QToolButton::clicked, this, &TfrmPrefs_v2::reject);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_apply);
    layout->addWidget(help);
    layout->addStretch(1);
    layout->addWidget(close);
    return bar;
}

// Loads the widgets and the carried-through members from the settings file, with a default for
// each absent key. Setting the widgets fires their signals, but MarkChanged and SecurityToggled
// both return while m_opening is true; without that, a file with security on would bring up the
// password prompt here.
void TfrmPrefs_v2::ReadSettings()
{
    const TvxMemIniFile ini(SettingsPath());
    const QString name = QString::fromStdString(ini.ReadString(kSecGeneral, kDefaultStationKey, kDefaultStationNotAssigned));
    const QString guid = QString::fromStdString(ini.ReadString(kSecGeneral, kDefaultStationGUIDKey, kNullGUID));
    m_stationsPage->SetDefaultStation(name, guid);
    pLogEvent(kLogTag, "pLoadPrefs: DefStn, DefGUID loaded. Stn: " + name.toStdString() + " GUID: " + guid.toStdString(),
              llDevelopment);

    m_enableDoubleClick->setChecked(ini.ReadBool(kSecOpenDlg, "EnableDoubleClick", false));
    // The hash is read only when security is on. With it off, m_storedPassword stays empty, so
    // switching security on later needs a password to be entered.
    const bool secure = ini.ReadBool(kSecGeneral, "SecEnb", false);
    if (secure)
        m_storedPassword = ini.ReadString(kSecGeneral, "SecPwd", "");
    m_secEnb->setChecked(secure);
    m_logMaxSize->setValue(ini.ReadInteger(kSecGeneral, "EventLogMaxSize", 1000));
    // The raw number is kept as well as shown, because a value with no matching button, such as 7,
    // leaves every radio button unchecked. Save then writes the 7 back instead of losing it.
    m_logDetailRead = ini.ReadInteger(kSecGeneral, "EventLogDetail", 0);
    if (QAbstractButton* level = m_logDetail->button(m_logDetailRead))
        level->setChecked(true);

    // These values have no editor in the dialog. Save writes them all back, so a key that was
    // absent from the file appears there with the default given here; LogFontSize, for example,
    // becomes 10.
    m_oldStyleLogLength = ini.ReadBool(kSecGeneral, "OldStyleLogLength", false);
    m_forceLogSaveTimeStamp = ini.ReadBool(kSecGeneral, "ForceLogSaveTimeStamp", false);
    m_logFontName = ini.ReadString(kSecColors, "LogFontName", "Arial");
    m_logFontSize = ini.ReadInteger(kSecColors, "LogFontSize", 10);
    m_logFontBold = ini.ReadBool(kSecColors, "LogFontBold", false);
    m_probCartBold = ini.ReadBool(kSecColors, "ProbCartBold", false);
    m_probCartBG = ini.ReadColor(kSecColors, "ProbCartBG", clBtnFace);
    m_probCartFG = ini.ReadColor(kSecColors, "ProbCartFG", clRed);
    m_directiveBG = ini.ReadColor(kSecColors, "DirectiveBG", clAqua);
    m_directiveFG = ini.ReadColor(kSecColors, "DirectiveFG", clNavy);
    m_logNoteBG = ini.ReadColor(kSecColors, "LogNoteBG", clYellow);
    m_logNoteFG = ini.ReadColor(kSecColors, "LogNoteFG", clNavy);
    m_progTitleBG = ini.ReadColor(kSecColors, "ProgTitleBG", clLime);
    m_progTitleFG = ini.ReadColor(kSecColors, "ProgTitleFG", clNavy);
}

// A dialog can be shown more than once, so the first selections are made on the first show only.
// m_opening is cleared last, so that change signals raised by those selections do not enable
// Apply.
void TfrmPrefs_v2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_opening)
        return;
    m_stationsPage->FirstShow();
    m_categoriesPage->SelectFirstRow();
    m_opening = false;
}

// m_changed and the enabled state of the Apply button move together: both are set here and both
// are reset by a successful Apply. Further edits return early because there is nothing left to
// set.
void TfrmPrefs_v2::MarkChanged()
{
    if (m_opening || m_changed)
        return;
    m_changed = true;
    m_apply->setEnabled(true);
}

// ---- security --------------------------------------------------------------------

bool TfrmPrefs_v2::HeldPassword() const { return !m_newPassword.isEmpty() || !m_storedPassword.empty(); }

// Switching security on asks for a password, starting from one already set in this session.
// Cancelling keeps the box checked if a password is held, either new or stored, and otherwise
// unchecks it again. Switching security off needs no prompt and leaves the held passwords in
// memory until Save removes the key from the file.
void TfrmPrefs_v2::SecurityToggled(bool on)
{
    if (m_opening)
        return;
    if (on) {
        TfrmPwdOnly dialog(this);
        dialog.SetPassword(m_newPassword);
        if (dialog.exec() == QDialog::Accepted) {
            m_newPassword = dialog.Password();
        } else if (!HeldPassword()) {
            // Without the blocker, unchecking the box would call this method again with false,
            // which would mark the dialog as changed although nothing is different.
            const QSignalBlocker block(m_secEnb);
            m_secEnb->setChecked(false);
            return;
        }
    }
    MarkChanged();
}

// ---- checks and save ----------------------------------------------------------------

void TfrmPrefs_v2::ShowPage(TPage page) { m_pages->setCurrentIndex(page); }

// Settles pending edits, then checks the default station and the password in turn. Each failure
// returns false, and those tied to a page bring that page to the front. Answering the questions
// here can also stop the save, so false does not always mean invalid data.
bool TfrmPrefs_v2::RunDialogChecks()
{
    m_categoriesPage->PostEdit();
    // Posting comes before the checks below, which read the station list and the default station;
    // a failed post stops here with the station still being edited.
    if (m_stationsPage->Editing() && !m_stationsPage->Post())
        return false;
    const QString defaultGUID = m_stationsPage->DefaultStationGUID();
    if (m_stations.Count() > 0) {
        // With stations defined, an assigned GUID must be found in the list, while a missing
        // default only raises a question: Yes stops the save so that one can be chosen, and No
        // accepts having none.
        if (!IsNullGUID(defaultGUID)) {
            if (fFindStationByGUID(m_stations, defaultGUID.toStdString()) < 0) {
                fMessageBox(L1(kMsgNoSuchDefault).arg(m_stationsPage->DefaultStationName()), TMsgDlgType::Warning, mbOK,
                            this);
                ShowPage(pgStations);
                return false;
            }
        } else if (fMessageBox(L1(kMsgNoDefault), TMsgDlgType::Warning, mbYes | mbNo, this) == mbYes) {
            ShowPage(pgStations);
            fMessageBox(L1(kMsgSelectDefault), TMsgDlgType::Information, mbOK, this);
            return false;
        }
    } else if (fMessageBox(L1(kMsgNoStations), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel, this) != mbYes) {
        return false;
    }
    // Catches security switched on with no password behind it, for instance a file with SecEnb
    // true and no SecPwd.
    if (m_secEnb->isChecked() && !HeldPassword()) {
        fMessageBox(L1(kMsgPasswordSettings), TMsgDlgType::Warning, mbOK, this);
        ShowPage(pgMiscellaneous);
        return false;
    }
    return true;
}

// Stores the changed lists, then all single keys. A failure is remembered in ok but does not stop
// the remaining steps, so one message at the end covers them all and whatever could be written has
// been.
bool TfrmPrefs_v2::Save()
{
    TWaitCursor wait;
    const std::string settings = SettingsPath();
    bool ok = true;
    if (m_categoriesPage->Modified() || m_categories.Count() != m_categoryCountAtOpen) {
        // Sorting moves records beneath the page, so ListSorted must follow to let the page catch
        // up. Category names are ordered by character code, station names by locale rules.
        m_categories.Sort(ccName, TGeneralSortRule::CharCodeNoCase);
        m_categoriesPage->ListSorted();
        pSaveCategoryInfo(m_categories, settings, kCartMasksSection);
        m_categoriesPage->ClearModified();
        m_categoryCountAtOpen = m_categories.Count();
    }
    if (m_stationsPage->Modified()) {
        m_stations.Sort(scName, TGeneralSortRule::LocaleNoCase);
        m_stationsPage->ListSorted();
        // The modified flag survives a failed write, so the next Apply tries the station list
        // again.
        if (pSaveStationsInfo(m_stations, settings, kStationsSection))
            m_stationsPage->ClearModified();
        else
            ok = false;
    }

    // Created only now, so that it reads what the list saves wrote.
    TvxMemIniFile ini(settings);
    ini.WriteString(kSecGeneral, kDefaultStationKey, m_stationsPage->DefaultStationName().toStdString());
    ini.WriteString(kSecGeneral, kDefaultStationGUIDKey, m_stationsPage->DefaultStationGUID().toStdString());
    ini.WriteBool(kSecOpenDlg, "EnableDoubleClick", m_enableDoubleClick->isChecked());
    ini.WriteString(kSecColors, "LogFontName", m_logFontName);
    ini.WriteInteger(kSecColors, "LogFontSize", m_logFontSize);
    ini.WriteBool(kSecColors, "LogFontBold", m_logFontBold);
    ini.WriteColor(kSecColors, "ProbCartBG", m_probCartBG);
    ini.WriteColor(kSecColors, "ProbCartFG", m_probCartFG);
    ini.WriteBool(kSecColors, "ProbCartBold", m_probCartBold);
    ini.WriteColor(kSecColors, "DirectiveBG", m_directiveBG);
    ini.WriteColor(kSecColors, "DirectiveFG", m_directiveFG);
    ini.WriteColor(kSecColors, "LogNoteBG", m_logNoteBG);
    ini.WriteColor(kSecColors, "LogNoteFG", m_logNoteFG);
    ini.WriteColor(kSecColors, "ProgTitleBG", m_progTitleBG);
    ini.WriteColor(kSecColors, "ProgTitleFG", m_progTitleFG);
    ini.WriteBool(kSecGeneral, "OldStyleLogLength", m_oldStyleLogLength);
    ini.WriteBool(kSecGeneral, "ForceLogSaveTimeStamp", m_forceLogSaveTimeStamp);
    ini.WriteBool(kSecGeneral, "SecEnb", m_secEnb->isChecked());
    // Stays empty unless a new password was hashed successfully, and that decides below both which
    // hash is written and whether the new password has been used up.
    std::string newHash;
    if (!m_secEnb->isChecked()) {
        ini.DeleteKey(kSecGeneral, "SecPwd");
    } else {
        if (!m_newPassword.isEmpty()) {
            newHash = fHashPassword(m_newPassword.toStdString());
            // If hashing fails, the save is reported as failed, but the previous hash is still
            // written and the new password is kept for another try.
            ok = ok && !newHash.empty();
        }
        // A new hash takes precedence over the stored one. With neither present, the key is left
        // as it is in the file.
        const std::string& stored = newHash.empty() ? m_storedPassword : newHash;
        if (!stored.empty())
            ini.WriteString(kSecGeneral, "SecPwd", stored);
    }
    ini.WriteInteger(kSecGeneral, "EventLogMaxSize", m_logMaxSize->value());
    const int detail = m_logDetail->checkedId();
    // checkedId() is -1 when no button is checked, which happens when the file held a level
    // without a button; the number read at opening is then kept.
    ini.WriteInteger(kSecGeneral, "EventLogDetail", detail >= 0 ? detail : m_logDetailRead);
    // Set before the outcome of the write is known, because the list saves above may already have
    // changed the file. Saved() therefore reports true even after a failed save.
    m_saved = true;
    if (!ini.UpdateFile()) {
        ok = false;
    } else if (!newHash.empty()) {
        // Once the file is written, the new hash becomes the stored one and the plain text is
        // dropped. If the write failed, the plain text stays so that the next save can hash it
        // again.
        m_storedPassword = newHash;
        m_newPassword.clear();
    }
    if (!ok)
        fMessageBox(L1(kMsgSaveFailed).arg(QString::fromStdString(settings)), TMsgDlgType::Error, mbOK, this);
    return ok;
}

// After a failed check or save the dialog remains marked as changed and the button stays enabled,
// so the user can correct the problem and apply again.
bool TfrmPrefs_v2::Apply()
{
    if (!RunDialogChecks() || !Save())
        return false;
    m_changed = false;
    m_apply->setEnabled(false);
    return true;
}

// Reached from the Close button and, as QDialog routes them here, from Esc and the window's close
// box. Yes closes only if Apply succeeds, No closes without saving, and any other answer returns
// to the dialog.
void TfrmPrefs_v2::reject()
{
    // A category name being typed counts as a change.
    m_categoriesPage->PostEdit();
    if (m_changed) {
        switch (fMessageBox(L1(kMsgSaveChanges), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel, this)) {
        case mbYes:
            if (!Apply())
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

// The User Interface page, index 2, gives topic 15064. The range check covers currentIndex() being
// -1, which is what a tab widget returns when it has no current page.
int TfrmPrefs_v2::HelpTopic() const
{
    const int page = m_pages->currentIndex();
    return (page >= 0 && page < static_cast<int>(std::size(kHelpTopics))) ? kHelpTopics[page] : kHelpDefault;
}

void TfrmPrefs_v2::ShowHelp() { ShowHelpTopic(this, HelpTopic()); }

// ---- registration ---------------------------------------------------------------------

void pRegisterPreferencesDialog(TfrmMDIMain& main)
{
    // A fresh dialog is built for each opening, so no unsaved state carries over from one to the
    // next. The result tells the caller whether a save took place, regardless of how the dialog
    // was closed.
    main.SetPreferencesDialog([](TfrmMDIMain& owner) {
        TfrmPrefs_v2 dialog(owner.Stations(), owner.Categories(), &owner);
        dialog.exec();
        return dialog.Saved();
    });
}

} // namespace tvx::app
