#include "core/engine/AuditFileWriter.h"

#include "core/engine/AuditFileReader.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

template <class T>
void PutLittleEndian(std::string& out, T value)
{
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string EncodeAuditRecord(const TRawAuditRecord& r)
{
    std::string out;
    out.reserve(kAuditHeadSize + kAuditFieldCount + 64);
    PutLittleEndian(out, r.RealTime);
    PutLittleEndian(out, r.TxnType);
    PutLittleEndian(out, r.LogTime);
    PutLittleEndian(out, r.Length);
    PutLittleEndian(out, r.Status);
    PutLittleEndian(out, r.Seq);
    for (const std::string& f : r.Fields) {
        out += f;
        out += static_cast<char>(kAuditFieldTerminator);
    }
    return out;
}

TRawAuditRecord ToRawAuditRecord(const TAuditRecord& r)
{
    TRawAuditRecord raw;
    raw.RealTime = r.RealTime;
    raw.TxnType = r.TxnType;
    raw.LogTime = r.LogTime;
    raw.Length = r.Length;
    raw.Status = r.Status;
    raw.Seq = r.Seq;
    raw.Fields = {FieldText(r.CartNo), FieldText(r.CustNo), FieldText(r.Description),
                  FieldText(r.AgencyTape), FieldText(r.SwMsg), FieldText(r.WindowName)};
    // Channel 255 is how an empty fifth field reads back: it has no byte of its own.
    if (r.TxnType == ttPlayCart && r.Ch != kAuditFieldTerminator)
        raw.Fields[4].insert(raw.Fields[4].begin(), static_cast<char>(r.Ch));
    return raw;
}

bool TAuditFileWriter::Save(const std::string& fileName, std::string& message) const
{
    std::string error;
    if (!WriteFileAtomically(fileName, m_bytes, &error)) {
        message = error;
        return false;
    }
    message = std::to_string(m_bytes.size()) + " bytes written to " + fileName;
    return true;
}

} // namespace tvx
