#pragma once
// The preferences dialog: stations, cart categories, the user-interface
// option, the password lock of the dialog itself and the event log settings.
// It edits the live station and category lists and writes them and its own
// keys to the settings file only on Apply, or on closing after the user chose
// to save; the main window reloads both lists afterwards, which drops what
// was not saved.
//
// The password is kept as the stored hash: the dialog cannot show it; a new
// password set here replaces it, and is stored hashed in lower case.

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "core/settings/Colors.h"
#include "core/settings/GeneralDataSet.h"
#include "core/settings/TimeZones.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace tvx::app {

class TfrmMDIMain;
class TPrefsCategoriesPage;
class TPrefsStationsPage;
class TPropertyGrid;

class TfrmPrefs_v2 final : public QDialog {
    Q_OBJECT
public:
    enum TPage { pgStations = 0, pgCartCategories = 1, pgUserInterface = 2, pgMiscellaneous = 3 };

    // hostZone names the machine's time zone (an ICU zone or a key name);
    // empty asks the system.
    TfrmPrefs_v2(TGeneralDataSet& stations, TGeneralDataSet& categories, QWidget* parent = nullptr,
                 const std::string& hostZone = {});
    ~TfrmPrefs_v2() override;

    // Set once any save happened, also when later changes were discarded.
    bool Saved() const { return m_saved; }
    bool Changed() const { return m_changed; }

    // The dialog checks, then the save; false when a check failed or the
    // settings file could not be written.
    bool Apply();
    bool RunDialogChecks();

    TPrefsStationsPage* StationsPage() const { return m_stationsPage; }
    TPrefsCategoriesPage* CategoriesPage() const { return m_categoriesPage; }
    QTabWidget* Pages() const { return m_pages; }
    TPropertyGrid* MiscGrid() const { return m_miscGrid; }
    const std::vector<TTimeZoneEntry>& TimeZones() const { return m_zones; }
    int LocalTimeZone() const { return m_localZone; }
    // Help topic of the page shown.
    int HelpTopic() const;

public slots:
    void ShowHelp();
    // Close: asks to save when something changed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadTimeZones(const std::string& hostZone);
    void ReadSettings();
    void BuildPages();
    QWidget* BuildUserInterfacePage();
    QWidget* BuildMiscPage();
    QWidget* BuildButtonBar();
    void MarkChanged();
    void SecurityToggled(bool on);
    bool HeldPassword() const;
    bool Save();
    void ShowPage(TPage page);

    TGeneralDataSet& m_stations;
    TGeneralDataSet& m_categories;
    std::vector<TTimeZoneEntry> m_zones;
    int m_localZone = -1;
    int m_categoryCountAtOpen = 0;
    bool m_opening = true;
    bool m_changed = false;
    bool m_saved = false;

    // The password: the stored hash read at opening, and a new one set here.
    std::string m_storedPassword;
    QString m_newPassword;

    // Keys carried through unchanged.
    bool m_oldStyleLogLength = false;
    bool m_forceLogSaveTimeStamp = false;
    std::string m_logFontName;
    int m_logFontSize = 10;
    bool m_logFontBold = false;
    bool m_probCartBold = false;
    TColor m_probCartBG = 0, m_probCartFG = 0, m_directiveBG = 0, m_directiveFG = 0;
    TColor m_logNoteBG = 0, m_logNoteFG = 0, m_progTitleBG = 0, m_progTitleFG = 0;
    int m_logDetailRead = 0;

    QTabWidget* m_pages = nullptr;
    TPrefsStationsPage* m_stationsPage = nullptr;
    TPrefsCategoriesPage* m_categoriesPage = nullptr;
    TPropertyGrid* m_uiGrid = nullptr;
    TPropertyGrid* m_miscGrid = nullptr;
    QCheckBox* m_enableDoubleClick = nullptr;
    QCheckBox* m_secEnb = nullptr;
    QSpinBox* m_logMaxSize = nullptr;
    QButtonGroup* m_logDetail = nullptr;
    QToolButton* m_apply = nullptr;
};

// Lets the main window's Preferences command open this dialog.
void pRegisterPreferencesDialog(TfrmMDIMain& main);

} // namespace tvx::app
