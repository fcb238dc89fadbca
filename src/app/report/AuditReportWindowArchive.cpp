// The single-day report window: a day whose audit file is gone, read from
// the group archive. The archived bytes go through the same reader as the
// file's did, so the report is the one the file gave; the title and the
// status say where the day came from. Refresh reads the day again, from its
// file once that is back.

#include <QFileInfo>

#include "app/archive/ProgramArchive.h"
#include "app/report/AuditReportWindow.h"
#include "app/report/AuditReportWindowTexts.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "app/widgets/WaitCursor.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileCheck.h"
#include "core/engine/AuditFileDay.h"
#include "core/eventlog/EventLog.h"
#include "core/report/DaysWithoutData.h"
#include "core/report/MultiDayReport.h"
#include "core/settings/Stations.h"

namespace tvx::app {

namespace {

constexpr const char* kLogSource = kReportLogSource;
constexpr const char* kMsgArchivedDay = "Audit file for %1 does not exist.\r\n"
                                        "The archive holds the day of %2: open the archived day?";
// This and the next text are joined between logName() and the detail, so they carry their own
// separators.
constexpr const char* kLogArchiveProblem = ": Archive: ";
constexpr const char* kLogArchivedDay = ": Archived day read: ";

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Reads the day that source found into records; false with message.
bool readDay(const ProgramArchive& archive, AuditEngine& audit, const QString& guid, DateTime day,
             const AuditDayFile& file, AuditRecordArray& records, AuditLoadFacts& facts, std::string& message)
{
    // The wait cursor is scoped to the load alone, so it is gone before a caller shows a message
    // box about the result.
    WaitCursor wait;
    return archive.Days->loadDay(audit, guid.toStdString(), day, file, records, message, &facts);
}

} // namespace

// Reads m_fromArchive and m_reportDate as they stand, so both must be set before the caption is
// made. An archived December 18, 2026 gives the station name followed by "Dec 18, 2026 (from the
// archive)".
QString AuditReportWindow::reportCaption() const
{
    return m_stationName + QLatin1Char(' ') + fromStd(formatDateTime("mmm d, yyyy", m_reportDate)) +
           (m_fromArchive ? QString::fromLatin1(kFromTheArchive) : QString());
}

// NotArchived means nothing was shown to the user, so the caller still has to report the missing
// file. Declined also covers a failed read and records of another day, because the user has then
// already had a message. The loaded report is replaced only after all checks have passed.
AuditReportWindow::ArchivedDayOffer AuditReportWindow::offerArchivedDay(const std::string& expectedFile, bool agreed)
{
    ProgramArchive archive;
    std::string message;
    // An archive that cannot be opened is only logged; to the caller it is the same as a day that
    // is not archived.
    if (!openProgramArchive(ArchiveDayPreference::FilesFirst, archive, message)) {
        logEvent(kLogSource, logName() + kLogArchiveProblem + message, llNormal);
        return ArchivedDayOffer::NotArchived;
    }
    // Opening can succeed without an open archive, which is no problem worth logging.
    if (!archive.isOpen())
        return ArchivedDayOffer::NotArchived;
    const AuditDayFile file = archive.Days->findDay(m_stationGUID.toStdString(), m_reportDate, expectedFile);
    // A day found as a plain file is refused too, since this path handles archived days only.
    if (!file.found() || !file.Archived)
        return ArchivedDayOffer::NotArchived;
    if (!agreed && messageBox(QString::fromLatin1(kMsgArchivedDay)
                                  .arg(fromStd(formatDateTime("mm/dd/yyyy", m_reportDate)), m_stationName),
                              MessageType::Confirmation, mbYes | mbNo, this) != mbYes)
        return ArchivedDayOffer::Declined;

    AuditRecordArray records;
    AuditLoadFacts facts;
    const QString name = fromStd(file.Name);
    if (!readDay(archive, m_main.audit(), m_stationGUID, m_reportDate, file, records, facts, message)) {
        logEvent(kLogSource, logName() + kLogArchiveProblem + message, llNormal);
        messageBox(QString::fromLatin1(kMsgUnableToLoad) + name + QStringLiteral("\r\n") + fromStd(message),
                   MessageType::Warning, mbOK, this);
        return ArchivedDayOffer::Declined;
    }
    // The DST state is computed anew for the report day, but the window's own ObserveDST choice is
    // carried across the assignment, which would otherwise overwrite it.
    const bool observe = m_dstState.ObserveDST;
    m_dstState = m_main.audit().getDstState(m_zone, m_reportDate);
    m_dstState.ObserveDST = observe;
    // The day check needs readable records. When nothing is readable it is skipped, and the load
    // goes on so that takeLoadedRecords can report the damage.
    if (!checkAuditRecords(records, facts).nothingReadable() &&
        !auditRecordsBelongToDay(records, m_reportDate, m_dstState)) {
        messageBox(fromStd(noAuditDataText(m_stationName.toStdString(), m_reportDate)) + QStringLiteral("\r\n") + name,
                   MessageType::Information, mbOK, this);
        return ArchivedDayOffer::Declined;
    }
    logEvent(kLogSource, logName() + kLogArchivedDay + file.Name, llNormal);
    // Set before the caption is built, which reads it; canFollowLive() also turns false through
    // it.
    m_fromArchive = true;
    m_auditFileName = name;
    setReportCaption(reportCaption());
    takeLoadedRecords(std::move(records), facts, QString::fromLatin1(kStatusFile) + name + QString::fromLatin1(kFromTheArchive));
    return ArchivedDayOffer::Opened;
}

// Every failure here is logged without a message box and returns before any member changes, so the
// rows already shown stay.
void AuditReportWindow::refreshArchivedDay()
{
    // Taken before the load, because takeLoadedRecords replaces the rows it is read from.
    const DateTime remembered = currentRowRealTime();
    ProgramArchive archive;
    std::string message;
    if (!openProgramArchive(ArchiveDayPreference::FilesFirst, archive, message) || !archive.isOpen()) {
        logEvent(kLogSource, logName() + kLogArchiveProblem + message, llNormal);
        return;
    }
    // The name the station's folder would hold: the day's own file when it is back.
    const int station = findStationByGUID(m_main.stations(), m_stationGUID.toStdString());
    // A station no longer in the list has no log path, so the folder of the current file name
    // serves instead: "D:/Audit/day.x" gives "D:/Audit".
    const std::string folder = station >= 0 ? m_main.stations().row(station).text(scLogPath)
                                            : QFileInfo(m_auditFileName).path().toStdString();
    const std::string expected = auditFileNameFor(folder, m_reportDate, m_fileCode);
    const AuditDayFile file = archive.Days->findDay(m_stationGUID.toStdString(), m_reportDate, expected);
    AuditRecordArray records;
    AuditLoadFacts facts;
    if (!file.found() || !readDay(archive, m_main.audit(), m_stationGUID, m_reportDate, file, records, facts, message)) {
        logEvent(kLogSource, logName() + kLogArchiveProblem + message, llNormal);
        return;
    }
    // Unlike the first opening, either source is accepted. Once the file is back, this becomes
    // false, the archive suffix leaves the title and status, and Follow Live is possible again.
    m_fromArchive = file.Archived;
    m_auditFileName = fromStd(file.Name);
    setReportCaption(reportCaption());
    takeLoadedRecords(std::move(records), facts,
                      QString::fromLatin1(kStatusFileRefreshed) + m_auditFileName +
                          (m_fromArchive ? QString::fromLatin1(kFromTheArchive) : QString()));
    // 0 means that no row was current, so there is no position to restore.
    if (remembered > 0)
        m_view->findTime(remembered);
}

} // namespace tvx::app
