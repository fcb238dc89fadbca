#pragma once
// The station and date selection dialog of a single-day audit report: a list
// of the stations and a month calendar that marks every day for which the
// chosen station has an audit file ("ADT" and a check mark). The dialog scans
// the station's audit folder when it opens and whenever the station changes.
//
//   StationDateDialog dlg(parent);
//   dlg.setWindowTitle(QString::fromLatin1(kOpenLogAuditCaption));
//   dlg.setStations(&stations);                  // read only; must outlive the dialog
//   dlg.setPreselectedGUID(guid);                // optional
//   dlg.setEnableDoubleClick(openDialogDoubleClickSetting());
//   dlg.setRequireFile(true);
//   dlg.setShowSearchInfo(tvx::logDetailLevel() > 2);
//   dlg.setHelpTopic(kOpenLogHelpTopic);
//   dlg.setSelectedDate(QDate(...));             // optional; today otherwise
//   if (dlg.exec() == QDialog::Accepted) { dlg.selectedStation(); dlg.selectedDay(); }
//
// Object names: station box "cbStations" (in group "gbStation"), calendar
// "calDate" (in group "gbDate"), search-info icon "imgSearchInfo", buttons
// "btnOK", "btnCancel", "btnHelp"; the busy window of a scan is "frmdxBusy".

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QPixmap>

#include <functional>
#include <string>
#include <vector>

#include "core/settings/GeneralDataSet.h"
#include "core/settings/Stations.h"
#include "core/util/DateTime.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tvx::app {

inline constexpr const char* kOpenLogAuditCaption = "Audit Report - Select Station and Date";
inline constexpr int kOpenLogHelpTopic = 16000;
inline constexpr const char* kSecOpenDialog = "OpenDlg";
inline constexpr const char* kKeyEnableDoubleClick = "EnableDoubleClick";

// "OpenDlg"/"EnableDoubleClick" of the settings file (false when absent).
bool openDialogDoubleClickSetting();

// One audit file found by a scan.
struct LogScanObject {
    DateTime Date = 0;     // the day read from the file name; 0 when the name holds no valid date
    bool Companion = false; // a ".MOD" file of the same name lies beside it
};

// The day of an audit file name: its first six characters as "mmddyy", years
// "50" to "99" being 1950 to 1999 and "00" to "49" 2000 to 2049; 0 when they
// are not a valid date.
DateTime auditFileNameDate(const std::string& fileName);

// The audit files of a station in folder: every entry whose name is six
// characters, the file code and ".ADT", letters in any case; newest day first.
std::vector<LogScanObject> scanAuditFolder(const std::string& folder, const std::string& fileCode);

// Which columns of a station row hold what; by default those of StationColumn.
struct StationColumns {
    int GUID = scGUID;
    int Name = scName;
    int CallLetters = scID;
    int Number = scNo;
    int LogPath = scLogPath;
};

// The calendar of the dialog; every day cell is drawn by the painter it is given.
class AuditCalendar final : public QCalendarWidget {
    Q_OBJECT
public:
    using CellPainter = std::function<void(QPainter*, const QRect&, QDate)>;
    explicit AuditCalendar(QWidget* parent = nullptr);
    void setCellPainter(CellPainter painter) { m_painter = std::move(painter); }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    CellPainter m_painter;
};

class StationDateDialog final : public QDialog {
    Q_OBJECT
public:
    explicit StationDateDialog(QWidget* parent = nullptr);
    ~StationDateDialog() override;

    // The station list (only read) and its columns.
    void setStations(const GeneralDataSet* stations, const StationColumns& columns = {});
    // The station selected when the dialog opens; the first one when empty or not found.
    void setPreselectedGUID(const QString& guid) { m_preselectedGUID = guid; }
    // A double-click on a calendar day acts as OK.
    void setEnableDoubleClick(bool enable) { m_enableDoubleClick = enable; }
    // OK is accepted only for a day that has an audit file.
    void setRequireFile(bool require) { m_requireFile = require; }
    // Whether the group archive holds a station's day (by GUID): a day
    // without an audit file that it holds is offered from the archive.
    using ArchivedDayCheck = std::function<bool(const QString& stationGUID, DateTime day)>;
    void setArchivedDayCheck(ArchivedDayCheck check) { m_archivedDayCheck = std::move(check); }
    // The user chose to open the archived day of a day without a file.
    bool archivedDayChosen() const { return m_archivedDayChosen; }
    // Shows the search-info icon (double-click lists the scan results).
    void setShowSearchInfo(bool show);
    // The help topic of "&Help"; -1 (the default) disables the button.
    void setHelpTopic(int topic);
    void setSelectedDate(QDate date);

    // The row of the selected station in the station list; -1 when none.
    int selectedStation() const;
    // The selected station's GUID; empty when none.
    QString selectedStationGUID() const;
    // The calendar's date, and the same as a whole day.
    QDate selectedDate() const;
    DateTime selectedDay() const;

    // The results of the last scan, newest day first.
    const std::vector<LogScanObject>& scanResults() const { return m_scan; }
    // Whether the day has an audit file, and whether that one has a companion file.
    bool findDate(QDate day, bool* companion = nullptr) const;
    // The lines of the search information list.
    QStringList searchInfoLines() const;

    // Scans the selected station's folder (busy window, then the no-files
    // warning unless this is the first scan) and repaints the calendar.
    void scanFolder();
    // OK: checks the choice and closes the dialog when it is acceptable.
    void acceptChoice();
    // Shows the search information list.
    void showSearchInfo();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillStations();
    void stationChanged();
    void calendarActivated();
    void drawDayCell(QPainter* painter, const QRect& rect, QDate date) const;
    QString stationText() const;

    const GeneralDataSet* m_stations = nullptr;
    StationColumns m_columns;
    QString m_preselectedGUID;
    bool m_enableDoubleClick = false;
    bool m_requireFile = false;
    ArchivedDayCheck m_archivedDayCheck;
    bool m_archivedDayChosen = false;
    bool m_initialScanPending = true;
    bool m_showSearchInfo = false;
    bool m_mouseActivation = false;
    bool m_filling = false;
    QSpinBox* m_yearEdit = nullptr;
    int m_helpTopic = -1;
    std::vector<LogScanObject> m_scan;
    QPixmap m_checkPicture;

    QComboBox* m_stationBox = nullptr;
    AuditCalendar* m_calendar = nullptr;
    QLabel* m_searchInfo = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;
};

} // namespace tvx::app
