/*
 * Names and writes the raw dump of an audit's records. The target name is worked out first, the
 * engine writes the file, and the outcome becomes a log event and, on failure, a message for the
 * user.
 */
#include "core/report/ReportFileDump.h"

#include "core/eventlog/EventLog.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kDumpExtension = ".DMP";

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

std::string dumpFileNameFor(const std::string& programFolder, const std::string& auditFileName)
{
    std::size_t start = auditFileName.size();
    // Stops just after the last separator of either kind; without one, start reaches 0 and the
    // whole name is kept.
    while (start > 0 && !isSeparator(auditFileName[start - 1]))
        --start;
    std::string name = auditFileName.substr(start);
    // Only the last extension goes, so "a.b.AUD" becomes "a.b.DMP". The folder is already cut off,
    // so a dot in a folder name cannot match.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += kDumpExtension;
    if (programFolder.empty())
        return name;
    if (isSeparator(programFolder.back()))
        return programFolder + name;
    return programFolder + "/" + name;
}

bool dumpRawData(AuditEngine& audit, const AuditRecordArray& records, const std::string& programFolder,
                  const std::string& auditFileName, const std::string& windowName, std::string& dumpFileName,
                  std::string& message)
{
    dumpFileName = dumpFileNameFor(programFolder, auditFileName);
    bool ok = false;
    try {
        ok = audit.dumpAuditRecords(records, dumpFileName);
    } catch (...) {
        ok = false;
    }
    if (ok) {
        message.clear();
        logEvent(kLogSource, windowName + ": Audit data dump succeeded. [ " + dumpFileName + " ]", llNormal);
        return true;
    }
    logEvent(kLogSource, windowName + ": Audit data dump to " + dumpFileName + " failed.", llNormal);
    message = "Unable to save audit data to " + dumpFileName;
    return false;
}

} // namespace tvx
