#include "core/engine/AuditDump.h"

#include "core/engine/CCCAudit.h"
#include "core/util/FileUtil.h"
#include "core/util/TextPad.h"

namespace tvx {

namespace {

constexpr int kWidths[] = {15, 15, 9, 15, 15, 4, 3, 9, 8, 25, 17, 12, 15};
constexpr const char* kTitles[] = {"RealTime", "Log Time", "Txn Type", "Length", "Status", "Seq", "Ch",
                                   "CartNo", "CustNo", "Description", "AgencyTape", "SwMsg", "WindowName"};
constexpr int kLineWidth = 162;
constexpr const char* kEol = "\r\n";

void AppendLine(std::string& out, const std::string (&cells)[13])
{
    for (int i = 0; i < 13; ++i)
        out += PadStr(cells[i], kWidths[i], false, ' ');
    out += kEol;
}

} // namespace

std::string AuditDumpText(const TAuditRecordArray& array)
{
    std::string out;
    out.reserve((array.size() + 2) * (kLineWidth + 2));
    std::string cells[13];
    for (int i = 0; i < 13; ++i)
        cells[i] = kTitles[i];
    AppendLine(out, cells);
    out.append(kLineWidth, '-');
    out += kEol;
    for (const TAuditRecord& r : array) {
        cells[0] = std::to_string(r.RealTime);
        cells[1] = std::to_string(r.LogTime);
        cells[2] = TxnTypeToStr(r.TxnType);
        cells[3] = std::to_string(r.Length);
        cells[4] = StatusToStr(r.Status);
        cells[5] = std::to_string(r.Seq);
        cells[6] = std::to_string(r.Ch);
        cells[7] = FieldText(r.CartNo);
        cells[8] = FieldText(r.CustNo);
        cells[9] = FieldText(r.Description);
        cells[10] = FieldText(r.AgencyTape);
        cells[11] = FieldText(r.SwMsg);
        cells[12] = FieldText(r.WindowName);
        AppendLine(out, cells);
    }
    return out;
}

bool TvxCCCAudit::DumpAuditRecords(const TAuditRecordArray& array, const std::string& fileName)
{
    return WriteFileAtomically(fileName, AuditDumpText(array));
}

} // namespace tvx
