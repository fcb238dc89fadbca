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

class TPropertyGrid;
class TRecordNavigator;

class TPrefsStationsPage final : public QWidget {
    Q_OBJECT
public:
    enum class TEditState { Browse, Edit, Insert };

    // zones: the zone list in zone order; localZone: the machine's zone in it, or -1.
    TPrefsStationsPage(TGeneralDataSet& stations, const std::vector<TTimeZoneEntry>& zones, int localZone,
                       QWidget* parent = nullptr);

    // The dialog's copies of the default station (no change signal).
    void SetDefaultStation(const QString& name, const QString& guid);
    const QString& DefaultStationName() const { return m_defaultName; }
    const QString& DefaultStationGUID() const { return m_defaultGUID; }

    // The station list's modified flag: set by stores, deletes and imports.
    bool Modified() const { return m_modified; }
    void ClearModified() { m_modified = false; }
    TEditState EditState() const { return m_state; }
    bool Editing() const { return m_state != TEditState::Browse; }
    // The index of the station shown; -1 when none (or a new one).
    int CurrentIndex() const { return m_current; }

    // The first showing: count label, the first station, the list.
    void FirstShow();
    // The list was sorted beneath the page: shows the same station again.
    void ListSorted();

    TPropertyGrid* Grid() const { return m_grid; }
    QMenu* ContextMenu() const { return m_menu; }

public slots:
    // Navigator.
    void First();
    void Prior();
    void Next();
    void Last();
    void Insert();
    void Delete();
    void Edit();
    // Runs the station checks and stores the station; false (the station
    // still being edited) when a check failed.
    bool Post();
    void Cancel();
    void Refresh();

    void SetDefaultStationFromShown();
    void BrowseLogPath();
    void SelectLocalTimeZone();
    void ImportStations();
    void ExportStations();

signals:
    // Something the user did changed the page's data.
    void changed();
    // A check failed: the Stations page must be shown.
    void showPageRequested();

private:
    void BuildGrid();
    void ShowStation(int index);
    void LoadEditors();
    void EditorChanged(int column, const QString& value);
    void ZoneChosen(int zoneIndex);
    bool StationChecks();
    void Fail(const QString& row);
    bool LeaveStation();
    void MoveTo(int index);
    void SelectStationChosen(int comboIndex);
    void RefreshSelectList();
    void UpdateCountLabel();
    void UpdateDefaultLabel();
    void UpdateControls();
    int ZoneIndexOf(const TGeneralDataRecord& row) const;

    TGeneralDataSet& m_stations;
    const std::vector<TTimeZoneEntry>& m_zones;
    int m_localZone;
    QString m_defaultName;
    QString m_defaultGUID;
    bool m_modified = false;
    bool m_loading = false;
    TEditState m_state = TEditState::Browse;
    int m_current = -1;
    TGeneralDataRecord m_pending;

    TPropertyGrid* m_grid = nullptr;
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
    TRecordNavigator* m_nav = nullptr;
};

} // namespace tvx::app
