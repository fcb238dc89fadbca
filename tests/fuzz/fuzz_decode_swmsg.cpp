// Fuzz target: any switcher message decodes to some text, without a fault.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/engine/SwitcherDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = tvx::decodeSwitcherMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.empty())
        std::abort();
    return 0;
}
