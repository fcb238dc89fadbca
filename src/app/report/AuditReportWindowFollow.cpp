// Follow Live in the single-day report window: the day's audit file is
// watched (and polled each second, for file systems that do not notify), and
// the whole records written since the last read become rows in their places.
// A replaced or shrunk file is read anew, with a note in the status bar; a
// removed one is named once and read anew when it is back.

#include <QAction>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "app/report/AuditReportWindow.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditFileCheck.h"
#include "core/eventlog/EventLog.h"

namespace tvx::app {

namespace {

constexpr const char* kLogSource = kReportLogSource;
constexpr int kPollMs = 1000;
constexpr const char* kLogFollowOn = ": Follow Live on: ";
constexpr const char* kLogFollowOff = ": Follow Live off.";
constexpr const char* kLogFollowFailed = ": Follow Live: ";
constexpr const char* kStatusFollowing = "Following: ";
constexpr const char* kNoteReplaced = "The audit file was replaced; the day was read anew: ";
constexpr const char* kNoteShrunk = "The audit file got shorter; the day was read anew: ";
constexpr const char* kNoteBack = "The audit file is back; the day was read anew: ";

} // namespace

void AuditReportWindow::setFollowLive(bool on)
{
    if (on == followingLive())
        return;
    if (on)
        startFollowing();
    else
        stopFollowing();
    if (m_actFollowLive != nullptr)
        m_actFollowLive->setChecked(followingLive());
    m_main.updateToolbarForActiveChild();
}

void AuditReportWindow::startFollowing()
{
    if (!m_recordsLoaded || m_auditFileName.isEmpty())
        return;
    auto tail = std::make_unique<AuditFileTail>(m_auditFileName.toStdString());
    std::string message;
    bool following = false;
    if (m_loadFacts.CutRecordKept) {
        // The shortened last record gives way to the whole one once it is
        // written: the day is read again without it, and followed from there.
        AuditTailRead all = tail->readAll();
        following = all.Change == AuditTailChange::Reloaded;
        if (following)
            takeLoadedRecords(std::move(all.Records), all.Facts, m_statusText, true);
        else
            message = all.Message;
    } else {
        following = tail->follow(m_wholeBytes, message);
    }
    if (!following) {
        logEvent(kLogSource, logName() + kLogFollowFailed + message, llNormal);
        updateStatus(QString::fromStdString(message));
        return;
    }
    m_tail = std::move(tail);
    if (m_watcher == nullptr) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &AuditReportWindow::readAppendedRecords);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &AuditReportWindow::readAppendedRecords);
        m_followTimer = new QTimer(this);
        m_followTimer->setInterval(kPollMs);
        connect(m_followTimer, &QTimer::timeout, this, &AuditReportWindow::readAppendedRecords);
    }
    // The folder tells when another file is put in the file's place.
    m_watcher->addPath(m_auditFileName);
    m_watcher->addPath(QFileInfo(m_auditFileName).absolutePath());
    m_followTimer->start();
    logEvent(kLogSource, logName() + kLogFollowOn + m_auditFileName.toStdString(), llNormal);
    m_statusText = QString::fromLatin1(kStatusFollowing) + m_auditFileName;
    updateStatus(m_statusText);
}

void AuditReportWindow::stopFollowing()
{
    if (!m_tail)
        return;
    m_tail.reset();
    m_fileRemoved = false;
    if (m_watcher != nullptr) {
        const QStringList watched = m_watcher->files() + m_watcher->directories();
        if (!watched.isEmpty())
            m_watcher->removePaths(watched);
    }
    if (m_followTimer != nullptr)
        m_followTimer->stop();
    logEvent(kLogSource, logName() + kLogFollowOff, llNormal);
}

void AuditReportWindow::readAppendedRecords()
{
    if (!m_tail || m_view->busy())
        return;
    // A file put in place anew is watched anew.
    if (m_watcher != nullptr && !m_watcher->files().contains(m_auditFileName) && QFileInfo(m_auditFileName).isFile())
        m_watcher->addPath(m_auditFileName);
    // A file that could not be read anew last time (or that was removed) is tried again.
    AuditTailRead read = m_tail->following() ? m_tail->readAppended() : m_tail->readAll();
    const AuditTailChange change = read.Change;
    if (change == AuditTailChange::Replaced || change == AuditTailChange::Shrunk)
        read = m_tail->readAll();
    switch (read.Change) {
    case AuditTailChange::None:
        return;
    case AuditTailChange::Failed: // unreadable for a moment: the next read tries again
        if (change != AuditTailChange::Failed)
            logEvent(kLogSource, logName() + kLogFollowFailed + read.Message, llNormal);
        return;
    case AuditTailChange::Removed:
        // Said once; the rows stay until the file is back.
        if (!m_fileRemoved) {
            m_fileRemoved = true;
            logEvent(kLogSource, logName() + kLogFollowFailed + read.Message, llNormal);
            m_statusText = QString::fromStdString(read.Message);
            updateStatus(m_statusText);
        }
        return;
    case AuditTailChange::Appended: {
        m_wholeBytes = m_tail->wholeBytes();
        m_records.insert(m_records.end(), read.Records.begin(), read.Records.end());
        m_view->appendRecords(std::move(read.Records));
        // A record the file ended inside may be whole now; damage inside
        // the file stays.
        if (!m_damageText.isEmpty()) {
            m_loadFacts.CutBytes = 0;
            m_loadFacts.CutRecordKept = false;
            const AuditFileCheck check = checkAuditRecords(m_records, m_loadFacts);
            m_damageText = QString::fromStdString(auditDamageText(
                check, "The audit file " + QFileInfo(m_auditFileName).fileName().toStdString(), "the report",
                m_dstState));
        }
        updateStatus(m_damageText.isEmpty() ? m_statusText : m_damageText);
        refreshSummary();
        // The rest of a long append comes next, after the list has been drawn.
        if (read.More)
            QTimer::singleShot(0, this, &AuditReportWindow::readAppendedRecords);
        return;
    }
    case AuditTailChange::Replaced:
    case AuditTailChange::Shrunk:
    case AuditTailChange::Reloaded:
        break;
    }
    if (read.Change != AuditTailChange::Reloaded)
        return;
    const char* noteText = m_fileRemoved                           ? kNoteBack
                           : change == AuditTailChange::Shrunk ? kNoteShrunk
                                                               : kNoteReplaced;
    const QString note = QString::fromLatin1(noteText) + m_auditFileName;
    m_fileRemoved = false;
    logEvent(kLogSource, logName() + " " + note.toStdString(), llNormal);
    takeLoadedRecords(std::move(read.Records), read.Facts, note, true);
    m_statusText = note;
}

} // namespace tvx::app
