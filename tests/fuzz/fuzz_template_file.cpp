// Fuzz target: any template file loads without a fault, and a successful load
// yields whole records only, each text within its field, in sorted order, and
// records that survive encoding unchanged.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "core/engine/TemplateFile.h"

// Writes the input to an in-memory file, loads it by path, and aborts when the result breaks a
// rule. A rejected load ends the run early, provided it left a message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One descriptor serves every run, so it is emptied and rewound first; at the old offset, a
    // write would leave a gap of zeros before the data.
    static const int fd = ::memfd_create("template", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    std::optional<tvx::TemplateArray> array;
    std::string message;
    const bool ok = tvx::loadTemplateFile(nullptr, array, path, message);
    if (message.empty())
        std::abort();
    if (!ok)
        return 0;
    // The size test also makes the read of data[0] below valid.
    if (!array || size < tvx::kTemplateHeaderSize)
        std::abort();
    const bool v1 = data[0] == 1;
    const std::size_t recordSize = v1 ? tvx::kTemplateRecordV1Size : tvx::kTemplateRecordSize;
    // Integer division drops a partial record at the end, so two and a half records must load as
    // two.
    if (array->size() != (size - tvx::kTemplateHeaderSize) / recordSize)
        std::abort();
    if (!std::is_sorted(array->begin(), array->end(), tvx::templateLess))
        std::abort();
    uint8_t bytes[tvx::kTemplateRecordSize];
    for (const tvx::TemplateRecord& r : *array) {
        if (r.TemplateName.text().size() > tvx::kTemplateNameMax || r.DataView.text().size() > tvx::kTemplateDataViewMax ||
            r.CartMask.text().size() > tvx::kTemplateCartMaskMax)
            std::abort();
        if (v1 && r.StatusTypes.raw() > 0x7FFFFFFFu)
            std::abort();
        // Version 1 records are also encoded in the current layout.
        tvx::encodeTemplateRecord(r, bytes);
        if (!(tvx::decodeTemplateRecord(bytes) == r))
            std::abort();
    }
    return 0;
}
