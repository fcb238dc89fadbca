#pragma once
// Copying the short texts of records and report lines. Most are a few to
// thirty characters, where a call to memcpy costs more than the copy: they
// are moved in two loads and two stores that overlap inside the source and
// inside the target, never touching a byte outside either.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tvx {

inline void copyShort(char* out, const char* text, std::size_t n)
{
    struct Bytes16 {
        char b[16];
    };
    if (n >= 16) {
        if (n > 32) {
            std::memcpy(out, text, n);
            return;
        }
        Bytes16 head, tail;
        std::memcpy(&head, text, 16);
        std::memcpy(&tail, text + n - 16, 16);
        std::memcpy(out, &head, 16);
        std::memcpy(out + n - 16, &tail, 16);
    } else if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, text, 8);
        std::memcpy(&tail, text + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, text, 4);
        std::memcpy(&tail, text + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n > 0) {
        out[0] = text[0];
        out[n / 2] = text[n / 2];
        out[n - 1] = text[n - 1];
    }
}

} // namespace tvx
