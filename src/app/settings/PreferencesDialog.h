#pragma once
// The preferences dialog: stations, cart categories, the user-interface
// option, the password lock of the dialog itself, the event log settings and
// the group archive.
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

class MainWindow;
class PreferencesArchivePage;
class PreferencesCategoriesPage;
class PreferencesStationsPage;
class PropertyGrid;

class PreferencesDialog final : public QDialog {
    Q_OBJECT
public:
    enum Page { pgStations = 0, pgCartCategories = 1, pgUserInterface = 2, pgMiscellaneous = 3, pgArchive = 4 };

    // hostZone names the machine's time zone (an ICU zone or a key name);
    // empty asks the system.
    PreferencesDialog(GeneralDataSet& stations, GeneralDataSet& categories, QWidget* parent = nullptr,
                 const std::string& hostZone = {});
    ~PreferencesDialog() override;

    // Set once any save happened, also when later changes were discarded.
    bool saved() const { return m_saved; }
    bool changed() const { return m_changed; }

    // The dialog checks, then the save; false when a check failed or the
    // settings file could not be written.
    bool apply();
    bool runDialogChecks();

    PreferencesStationsPage* stationsPage() const { return m_stationsPage; }
    PreferencesCategoriesPage* categoriesPage() const { return m_categoriesPage; }
    PreferencesArchivePage* archivePage() const { return m_archivePage; }
    QTabWidget* pages() const { return m_pages; }
    PropertyGrid* miscGrid() const { return m_miscGrid; }
    const std::vector<TimeZoneEntry>& timeZones() const { return m_zones; }
    int localTimeZone() const { return m_localZone; }
    // Help topic of the page shown.
    int helpTopic() const;

public slots:
    void showHelp();
    // Close: asks to save when something changed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadTimeZones(const std::string& hostZone);
    void readSettings();
    void buildPages();
    QWidget* buildUserInterfacePage();
    QWidget* buildMiscPage();
    QWidget* buildButtonBar();
    void markChanged();
    void securityToggled(bool on);
    bool heldPassword() const;
    bool save();
    void showPage(Page page);

    GeneralDataSet& m_stations;
    GeneralDataSet& m_categories;
    std::vector<TimeZoneEntry> m_zones;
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
    Color m_probCartBG = 0, m_probCartFG = 0, m_directiveBG = 0, m_directiveFG = 0;
    Color m_logNoteBG = 0, m_logNoteFG = 0, m_progTitleBG = 0, m_progTitleFG = 0;
    int m_logDetailRead = 0;

    QTabWidget* m_pages = nullptr;
    PreferencesStationsPage* m_stationsPage = nullptr;
    PreferencesCategoriesPage* m_categoriesPage = nullptr;
    PreferencesArchivePage* m_archivePage = nullptr;
    PropertyGrid* m_uiGrid = nullptr;
    PropertyGrid* m_miscGrid = nullptr;
    QCheckBox* m_enableDoubleClick = nullptr;
    QCheckBox* m_secEnb = nullptr;
    QSpinBox* m_logMaxSize = nullptr;
    QButtonGroup* m_logDetail = nullptr;
    QToolButton* m_apply = nullptr;
};

// Lets the main window's Preferences command open this dialog.
void registerPreferencesDialog(MainWindow& main);

} // namespace tvx::app
