/*
 * Turns audit records into the bytes of an audit file and saves them. A record is first brought
 * into its raw form, with the channel folded into the fifth text, then encoded as a little-endian
 * head and terminated texts.
 */
#include "core/engine/AuditFileWriter.h"

#include "core/engine/AuditFileReader.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

template <class T>
void putLittleEndian(std::string& out, T value)
{
    // Unsigned, so the shifts bring in no sign bits: a two-byte 0x0102 goes out as 02 01.
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string encodeAuditRecord(const RawAuditRecord& r)
{
    std::string out;
    // Only a first guess of 17 + 6 + 64 = 87 bytes; longer texts make the string grow.
    out.reserve(kAuditHeadSize + kAuditFieldCount + 64);
    putLittleEndian(out, r.RealTime);
    putLittleEndian(out, r.TransactionType);
    putLittleEndian(out, r.LogTime);
    putLittleEndian(out, r.Length);
    putLittleEndian(out, r.Status);
    putLittleEndian(out, r.Seq);
    // Texts go out unchecked, so a 0xFF inside one would end that field early for a reader.
    for (const std::string& f : r.Fields) {
        out += f;
        out += static_cast<char>(kAuditFieldTerminator);
    }
    return out;
}

RawAuditRecord toRawAuditRecord(const AuditRecord& r)
{
    RawAuditRecord raw;
    raw.RealTime = r.RealTime;
    raw.TransactionType = r.TransactionType;
    raw.LogTime = r.LogTime;
    raw.Length = r.Length;
    raw.Status = r.Status;
    raw.Seq = r.Seq;
    raw.Fields = {fieldText(r.CartNo), fieldText(r.CustNo), fieldText(r.Description),
                  fieldText(r.AgencyTape), fieldText(r.SwMsg), fieldText(r.WindowName)};
    // Channel 255 is how an empty fifth field reads back: it has no byte of its own.
    if (r.TransactionType == ttPlayCart && r.Ch != kAuditFieldTerminator)
        raw.Fields[4].insert(raw.Fields[4].begin(), static_cast<char>(r.Ch));
    return raw;
}

bool AuditFileWriter::save(const std::string& fileName, std::string& message) const
{
    // On failure message holds only the writer's error text.
    std::string error;
    if (!writeFileAtomically(fileName, m_bytes, &error)) {
        message = error;
        return false;
    }
    message = std::to_string(m_bytes.size()) + " bytes written to " + fileName;
    return true;
}

} // namespace tvx
