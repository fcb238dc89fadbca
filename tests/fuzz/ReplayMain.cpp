// Replays stored fuzz inputs (files, or folders of files) through a fuzz target.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Runs a fuzz target without a fuzzer: main reads each file named, or found at any depth in a
// named folder, and passes its bytes to the linked target. A failed check aborts the process, so
// the closing count appears only after a full run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    int runs = 0;
    const auto replay = [&](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++runs;
    };
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    replay(entry.path());
        } else {
            replay(arg);
        }
    }
    std::printf("replayed %d inputs\n", runs);
    // No arguments or only empty folders count as failure.
    return runs > 0 ? 0 : 1;
}
