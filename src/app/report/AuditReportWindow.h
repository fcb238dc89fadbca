#pragma once
// The single-day audit report window: one station, one day. It asks for the
// station and the day, loads the day's audit file, shows the rows through its
// report model and offers the report's commands (filters, templates, cart
// filters, refresh, jump to a time, copy, print, save, dump) and the switcher
// details of a clicked row.
//
// Object names: the three lists "OvcViewCB", "OvcCBMasks", "OvcCBTemplates",
// the report list "OvcDataRVAudit", the product label "lblProduct", the menu
// bar "mnuAuditRV", the popup "puAuditRV"; every command is a QAction named
// "mnu..." (see AuditReportWindowCommands.cpp and the shared ReportWindowBase.cpp) found
// with findChild.

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "app/report/ReportWindowBase.h"
#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditFileTail.h"
#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"

class QFileSystemWatcher;
class QTime;
class QTimer;

namespace tvx::app {

// After the title and the file name of a day read from the group archive.
inline constexpr const char* kFromTheArchive = " (from the archive)";

class AuditReportWindow final : public ReportWindowBase {
    Q_OBJECT
public:
    explicit AuditReportWindow(MainWindow& main, QWidget* parent = nullptr);

    // The station and day the next Open Audit File takes instead of showing
    // the selection dialog (program tests); an empty GUID acts as Cancel.
    // archivedDayAgreed: a day whose file is gone opens from the archive
    // without asking (the user chose an archived row).
    static void setNextOpenChoice(const QString& stationGUID, DateTime day, bool archivedDayAgreed = false);
    // The next Open Audit File shows exactly this file, read in the given
    // zone (a key name), instead of asking for a station and a day: a file
    // from outside the stations' audit folders. day is the day its name
    // gives, or 0 for the day of its first record.
    static void setNextOpenFile(const QString& fileName, const std::string& zoneKeyName, bool observeDST,
                                DateTime day);

    // ReportWindowInterface
    ReportKind reportKind() const override { return ReportKind::SingleDay; }
    void startReport() override { openAuditFile(); }
    void openOrGenerate() override { openAuditFile(); }
    bool holdsReport() const override { return m_recordsLoaded; }
    // The day last chosen in any single-day window of this program run.
    static DateTime& lastOpenedDay()
    {
        static DateTime day = 0;
        return day;
    }
    bool printReport() override { return printCompleteReport(); }
    void saveSettingsToTemplate() override { saveSettingsAsTemplate(); }
    void loadTemplateCombo() override;
    void updateConfiguration() override;

    // SaveableReport
    ReportFileInfo reportFileInfo() const override { return getReportFileInfo(); }
    void writeReportFile(const ReportSaveCall& call) override
    {
        if (saveReport(call.FileName, call.Code, call.IncludeHeader))
            showSaved(call);
    }

    // Follow Live: records the automation appends to the day's file become
    // rows as they come (file system notification, and a poll each second).
    bool canFollowLive() const override { return m_recordsLoaded && !m_fromArchive; }
    void setFollowLive(bool on) override;
    bool followingLive() const override { return m_tail != nullptr; }
    // "Dec 18, 2026 KTVX …": the day first.
    QString minimizedCaption() const override;
    // Reads what was written to the file since the last read: new rows, or
    // the day read anew when the file was replaced or shrank.
    void readAppendedRecords();

    // The report's commands.
    void openAuditFile();
    void refreshData();
    void askAndJumpToTime();
    // The jump itself: the report day plus the time of day; the display position found, or -1.
    long jumpToTime(QTime time);
    void selectTransactionFilters();
    void copyRecordsToClipboard() override;
    bool printCompleteReport() override;
    bool printSelected() override;
    bool saveReport(const QString& fileName, int code, bool includeHeader);
    void dumpRawData();
    void doTemplateMaint() override;
    void saveSettingsAsTemplate();
    void loadMaskCombo();
    ReportFileInfo getReportFileInfo() const;

    // The choices of the template and data view lists, as the user makes
    // them (the cart filter list is the base class's).
    void chooseTemplate(const QString& entry);
    void chooseDataView(const QString& title) override;
    // Hide XStudio RecID / Show Unknown Txn & Status Types.
    void setHideXStudioRecID(bool on) override;
    void setShowUnknownTypes(bool on) override;

    // Makes the row of a record of the loaded file (its index in the file)
    // current and scrolls to it; when the active view does not show that row,
    // the first row at or after realTime. False when neither is shown.
    bool showRecordRow(uint32_t recordIndex, DateTime realTime);

    // State, for the main window, the save command and tests.
    const QString& auditFileName() const { return m_auditFileName; }
    DateTime reportDate() const { return m_reportDate; }
    bool recordsLoaded() const { return m_recordsLoaded; }
    // The report shows a file given by its path, not a station's day.
    bool showsExactFile() const { return m_exactFile; }
    // The report shows a day read from the group archive (its file is gone).
    bool showsArchivedDay() const { return m_fromArchive; }

protected:
    void prepareFirstShow() override;
    void saveOnClose() override;
    void updateStatus(const QString& message = {}) override;
    QString activationMessage() const override;
    tvx::SummaryRange summaryRange() const override;
    void updateHelpMenu() override;

private:
    void buildLayout();
    void buildMenus();
    void loadMaskItems(const QString& name);
    bool printReportView(bool selectedOnly);
    // Takes a loaded file's records into the report and says whether the file
    // is damaged; loadedText is the status for a sound file.
    // A load made by the file's tail (Follow Live) goes on following it;
    // any other load is followed from its own end.
    void takeLoadedRecords(AuditRecordArray records, const AuditLoadFacts& facts, const QString& loadedText,
                           bool readByTail = false);
    ReportPrintInfo printInfo() const;
    // Follows the loaded file from the end of its last whole record.
    void startFollowing();
    void stopFollowing();
    struct OpenChoice;
    // Shows the file of choice, in its zone (AuditReportWindowExactFile.cpp).
    void openExactAuditFile(const OpenChoice& choice);
    // A day whose audit file is gone, from the group archive
    // (AuditReportWindowArchive.cpp): offered when the archive holds it,
    // asked unless agreed, then read.
    enum class ArchivedDayOffer { NotArchived, Declined, Opened };
    ArchivedDayOffer offerArchivedDay(const std::string& expectedFile, bool agreed);
    // Reads the day again: its file when it is back, else the archived bytes.
    void refreshArchivedDay();
    // The RealTime of the current row (0: none), to find it again after a refresh.
    DateTime currentRowRealTime() const;
    QString reportCaption() const;

    std::string m_callLetters;
    std::string m_fileCode;
    DateTime m_reportDate = 0;
    QString m_auditFileName;
    AuditRecordArray m_records;
    bool m_recordsLoaded = false;
    // What is wrong with the loaded file, in words; empty for a sound file.
    QString m_damageText;
    TimeZoneInformation m_zone;
    DstState m_dstState;
    DateTime m_jumpTarget = 0;

    QAction* m_actRefresh = nullptr;
    QAction* m_actJump = nullptr;
    QAction* m_actDump = nullptr;
    QAction* m_actFollowLive = nullptr;

    // Follow Live: the file's tail, its watcher and the poll.
    std::unique_ptr<AuditFileTail> m_tail;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_followTimer = nullptr;
    // The end of the last whole record of the loaded file.
    int64_t m_wholeBytes = 0;
    // The followed file was removed and is not back yet (told once).
    bool m_fileRemoved = false;
    // What the last load saw besides the records (a cut last record kept,
    // damage inside the file).
    AuditLoadFacts m_loadFacts;
    // The status line's message since the last load.
    QString m_statusText;

    // A file given by its path: its zone is no station's.
    bool m_exactFile = false;
    // The day's audit file is gone: the records are the archive's.
    bool m_fromArchive = false;

    struct OpenChoice {
        QString GUID;
        DateTime Day = 0;
        QString FileName; // set for an exact file
        std::string ZoneKeyName;
        bool ObserveDST = true;
        bool ArchivedDayAgreed = false;
    };
    static std::deque<OpenChoice>& nextOpenChoices();
};

// Installs the factory of single-day report windows in the main window.
void registerAuditReportWindow(MainWindow& main);

} // namespace tvx::app
