#pragma once
// The Stations page of the preferences dialog: the "Select Station" list, the
// default station, a property grid that edits one station of the live station
// list at a time, a record navigator and the station count; its context menu
// imports and exports station files.
//
// Edits are held in the page until the station is stored (navigator "store",
// or any step that leaves the station: another station, Set Default Station,
// the dialog's save); the station checks run before every store. A new
// station is not in the list until it is stored.

#include <QString>
#include <QWidget>
#include <vector>

#include "core/settings/GeneralDataSet.h"
#include "core/settings/TimeZones.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace tvx::app {

// The default station label's text when no default station is set.
inline constexpr const char* kDefaultStationNotAssigned = "NOT ASSIGNED";

class PropertyGrid;
class RecordNavigator;

class PreferencesStationsPage final : public QWidget {
    Q_OBJECT
public:
    enum class EditState { Browse, Edit, Insert };

    // zones: the zone list in zone order; localZone: the machine's zone in it, or -1.
    PreferencesStationsPage(GeneralDataSet& stations, const std::vector<TimeZoneEntry>& zones, int localZone,
                       QWidget* parent = nullptr);

    // The dialog's copies of the default station (no change signal).
    void setDefaultStation(const QString& name, const QString& guid);
    const QString& defaultStationName() const { return m_defaultName; }
    const QString& defaultStationGUID() const { return m_defaultGUID; }

    // The station list's modified flag: set by stores, deletes and imports.
    bool modified() const { return m_modified; }
    void clearModified() { m_modified = false; }
    EditState editState() const { return m_state; }
    bool editing() const { return m_state != EditState::Browse; }
    // The index of the station shown; -1 when none (or a new one).
    int currentIndex() const { return m_current; }

    // The first showing: count label, the first station, the list.
    void firstShow();
    // The list was sorted beneath the page: shows the same station again.
    void listSorted();

    PropertyGrid* grid() const { return m_grid; }
    QMenu* contextMenu() const { return m_menu; }

public slots:
    // Navigator.
    void first();
    void prior();
    void next();
    void last();
    void insert();
    void remove();
    void edit();
    // Runs the station checks and stores the station; false (the station
    // still being edited) when a check failed.
    bool post();
    void cancel();
    void refresh();

    void setDefaultStationFromShown();
    void browseLogPath();
    void selectLocalTimeZone();
    void importStations();
    void exportStations();

signals:
    // Something the user did changed the page's data.
    void changed();
    // A check failed: the Stations page must be shown.
    void showPageRequested();

private:
    void buildGrid();
    void showStation(int index);
    void loadEditors();
    void editorChanged(int column, const QString& value);
    void zoneChosen(int zoneIndex);
    bool stationChecks();
    void fail(const QString& row);
    bool leaveStation();
    void moveTo(int index);
    void selectStationChosen(int comboIndex);
    void refreshSelectList();
    void updateCountLabel();
    void updateDefaultLabel();
    void updateControls();
    int zoneIndexOf(const GeneralDataRecord& row) const;

    GeneralDataSet& m_stations;
    const std::vector<TimeZoneEntry>& m_zones;
    int m_localZone;
    QString m_defaultName;
    QString m_defaultGUID;
    bool m_modified = false;
    bool m_loading = false;
    EditState m_state = EditState::Browse;
    int m_current = -1;
    GeneralDataRecord m_pending;

    PropertyGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QComboBox* m_selectStation = nullptr;
    QPushButton* m_setDefault = nullptr;
    QLabel* m_defaultLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QLineEdit* m_guid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_callLetters = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_logPath = nullptr;
    QToolButton* m_logPathButton = nullptr;
    QCheckBox* m_useInv = nullptr;
    QLineEdit* m_invFile = nullptr;
    QLineEdit* m_zoneName = nullptr;
    QComboBox* m_zone = nullptr;
    QToolButton* m_localZoneButton = nullptr;
    QCheckBox* m_observeDST = nullptr;
    QAction* m_exportAction = nullptr;
    RecordNavigator* m_nav = nullptr;
};

} // namespace tvx::app
