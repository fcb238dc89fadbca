// Fuzz target: any file loads without a fault or a hang, keeps every record
// within the file's bytes, and reads the same from a file as from memory.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "core/engine/AuditFileReader.h"
#include "core/engine/CCCAudit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = ::memfd_create("audit", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    tvx::TvxCCCAudit audit;
    tvx::TAuditRecordArray records;
    std::string message;
    if (!audit.LoadAuditFile(records, path, message) || message.empty())
        std::abort();
    // Each record takes at least its 17-byte head or what is left of the file.
    if (records.size() > size / 2 + 1)
        std::abort();

    tvx::TAuditRecordArray fromMemory;
    std::string memoryMessage;
    tvx::ParseAuditBytes(data, size, fromMemory, memoryMessage, path);
    if (memoryMessage != message || fromMemory.size() != records.size() ||
        (size > 0 && !records.empty() &&
         std::memcmp(fromMemory.data(), records.data(), records.size() * sizeof(tvx::TAuditRecord)) != 0))
        std::abort();
    return 0;
}
