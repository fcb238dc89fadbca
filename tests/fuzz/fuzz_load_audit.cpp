// Fuzz target: any file loads without a fault or a hang, keeps every record
// within the file's bytes, reads the same from a file as from memory, and
// gives the same records as a plain byte-by-byte reading of the rules
// (a record cut after its customer number kept with the texts read).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditEngine.h"

namespace {

// The reading rules spelled out byte by byte, slowly and plainly: the
// optimised reader must give exactly the same records.
tvx::AuditRecordArray referenceRead(const uint8_t* data, size_t size)
{
    static const size_t limits[6] = {8, 7, 25, 16, 11, 30};
    static const size_t offsets[6] = {offsetof(tvx::AuditRecord, CartNo), offsetof(tvx::AuditRecord, CustNo),
                                      offsetof(tvx::AuditRecord, Description), offsetof(tvx::AuditRecord, AgencyTape),
                                      offsetof(tvx::AuditRecord, SwMsg), offsetof(tvx::AuditRecord, WindowName)};
    tvx::AuditRecordArray out;
    size_t pos = 0;
    while (static_cast<int64_t>(pos) < static_cast<int64_t>(size) - 1) {
        tvx::AuditRecord r = tvx::makeEmptyAuditRecord();
        uint8_t head[17] = {};
        int got = 0;
        for (; got < 17 && pos < size; ++got)
            head[got] = data[pos++];
        if (got < 17)
            break; // a record cut inside its head is not kept
        std::memcpy(&r, head, 17);
        // A record the bytes end inside is kept, holding the texts read, when
        // its cart and customer numbers ended; cut before that it is dropped.
        bool whole = true, dropped = false;
        auto* base = reinterpret_cast<char*>(&r);
        for (int f = 0; f < 6 && whole; ++f) {
            std::string text;
            if (f == 4 && r.TransactionType == 0 && pos < size)
                r.Ch = data[pos];
            bool ended = false;
            while (pos < size) {
                const uint8_t b = data[pos++];
                if (b == 0xFF) {
                    ended = true;
                    break;
                }
                if (b >= 32 && b <= 126)
                    text += static_cast<char>(b);
            }
            if (!ended) {
                whole = false;
                if (f < 2) {
                    dropped = true;
                    break;
                }
            }
            if (text.empty())
                continue;
            if (f == 0 && (text.size() <= 8 || r.TransactionType == 18)) {
                std::memcpy(base + offsets[0], text.data(), std::min<size_t>(text.size(), 97));
                continue;
            }
            std::memset(base + offsets[f], 0, limits[f]);
            std::memcpy(base + offsets[f], text.data(), std::min(text.size(), limits[f]));
        }
        if (dropped)
            break;
        out.push_back(r);
        if (!whole)
            break;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = ::memfd_create("audit", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    tvx::AuditEngine audit;
    tvx::AuditRecordArray records;
    std::string message;
    if (!audit.loadAuditFile(records, path, message) || message.empty())
        std::abort();
    // Each record takes at least its 17-byte head or what is left of the file.
    if (records.size() > size / 2 + 1)
        std::abort();

    const tvx::AuditRecordArray reference = referenceRead(data, size);
    if (reference.size() != records.size() ||
        (!records.empty() && std::memcmp(reference.data(), records.data(), records.size() * sizeof(tvx::AuditRecord)) != 0))
        std::abort();

    tvx::AuditRecordArray fromMemory;
    std::string memoryMessage;
    tvx::parseAuditBytes(data, size, fromMemory, memoryMessage, path);
    if (memoryMessage != message || fromMemory.size() != records.size() ||
        (size > 0 && !records.empty() &&
         std::memcmp(fromMemory.data(), records.data(), records.size() * sizeof(tvx::AuditRecord)) != 0))
        std::abort();
    return 0;
}
