/*
 * Turns loaded audit records into a fixed-column text table and writes it to a file. The title
 * line and the record lines go through the same padding step, which keeps the columns aligned, and
 * the whole text is built in memory before the file is written.
 */
#include "core/engine/AuditDump.h"

#include "core/engine/AuditEngine.h"
#include "core/util/FileUtil.h"
#include "core/util/TextPad.h"

namespace tvx {

namespace {

// One width per column, in the order of kTitles and of the cells filled below. They add up to
// kLineWidth, so a changed width must change that too.
constexpr int kWidths[] = {15, 15, 9, 15, 15, 4, 3, 9, 8, 25, 17, 12, 15};
constexpr const char* kTitles[] = {"RealTime", "Log Time", "Txn Type", "Length", "Status", "Seq", "Ch",
                                   "CartNo", "CustNo", "Description", "AgencyTape", "SwMsg", "WindowName"};
constexpr int kLineWidth = 162;
constexpr const char* kEol = "\r\n";

void appendLine(std::string& out, const std::string (&cells)[13])
{
    for (int i = 0; i < 13; ++i)
        out += padStr(cells[i], kWidths[i], false, ' ');
    out += kEol;
}

} // namespace

std::string auditDumpText(const AuditRecordArray& array)
{
    std::string out;
    // Room for the records plus the title and rule lines, each with its CR LF: 10 records reserve
    // 12 * 164 = 1968 bytes.
    out.reserve((array.size() + 2) * (kLineWidth + 2));
    std::string cells[13];
    for (int i = 0; i < 13; ++i)
        cells[i] = kTitles[i];
    appendLine(out, cells);
    out.append(kLineWidth, '-');
    out += kEol;
    for (const AuditRecord& r : array) {
        cells[0] = std::to_string(r.RealTime);
        cells[1] = std::to_string(r.LogTime);
        cells[2] = transactionTypeToStr(r.TransactionType);
        cells[3] = std::to_string(r.Length);
        cells[4] = statusToStr(r.Status);
        cells[5] = std::to_string(r.Seq);
        cells[6] = std::to_string(r.Ch);
        cells[7] = fieldText(r.CartNo);
        cells[8] = fieldText(r.CustNo);
        cells[9] = fieldText(r.Description);
        cells[10] = fieldText(r.AgencyTape);
        cells[11] = fieldText(r.SwMsg);
        cells[12] = fieldText(r.WindowName);
        appendLine(out, cells);
    }
    return out;
}

bool AuditEngine::dumpAuditRecords(const AuditRecordArray& array, const std::string& fileName)
{
    return writeFileAtomically(fileName, auditDumpText(array));
}

} // namespace tvx
