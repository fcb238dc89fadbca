#pragma once
// The raw data dump of a single-day report: the loaded records, unfiltered,
// written as a fixed-column text file in the program's folder.

#include <string>

#include "core/engine/AuditEngine.h"

namespace tvx {

inline constexpr const char* kMsgViewDumpQuestion = "Do you want to view the dumped data?";

// The program folder + the audit file's name (without its folder) with its
// extension replaced by ".DMP" (added when it has none).
std::string dumpFileNameFor(const std::string& programFolder, const std::string& auditFileName);

// Writes the records to dumpFileNameFor(programFolder, auditFileName), returned
// in dumpFileName, and logs the outcome. True on success: the caller then
// asks kMsgViewDumpQuestion. False with the warning for the user in message.
bool dumpRawData(AuditEngine& audit, const AuditRecordArray& records, const std::string& programFolder,
                  const std::string& auditFileName, const std::string& windowName, std::string& dumpFileName,
                  std::string& message);

} // namespace tvx
