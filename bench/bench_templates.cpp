// Template file load and save with 10,000 templates, against the floor of
// reading the same bytes into memory. A file this program saved is in sorted
// order; BM_LoadTmpltFileUnsorted loads one whose names come in reverse order.
//
//   build/release/bench/bench_templates

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/engine/TemplateFile.h"

namespace {

// The fixture, kFileBytes and the size check in load() share this count, so changing it here keeps
// them in step.
constexpr int kTemplates = 10000;

// Holds the template set in memory and saves it twice, once in each order, so that loading can be
// timed with and without real sorting work.
struct Fixture {
    // Stays in its unsorted order for the whole run: the save, sort and encode benchmarks read
    // this one copy, so none of them may change it.
    tvx::TemplateArray array;
    std::string path;         // sorted, as saved by the program
    std::string reversedPath; // names in reverse order
    // Kept apart from the two input files, so the save benchmark never overwrites what the load
    // benchmarks read.
    std::string savePath;
    Fixture()
    {
        // The index is widened to 64 bits before the multiplication, so the type set is not cut at
        // 32 bits: i = 2 gives 5308871522, which is above the 32-bit range.
        for (int i = 0; i < kTemplates; ++i) {
            // Names in reverse order, so the load has to sort.
            array.push_back(tvx::makeTemplateRecord("Template " + std::to_string(kTemplates - i),
                                                    tvx::TransactionTypeSet::fromRaw(static_cast<uint64_t>(i) * 2654435761u),
                                                    tvx::StatusSet::fromRaw(static_cast<uint64_t>(i) * 40503u),
                                                    tvx::allChannels(), "rvDefault", "Spots"));
        }
        const auto dir = std::filesystem::temp_directory_path();
        // The process id in each name keeps two runs at the same time from sharing files.
        path = (dir / ("tallyvox-bench-" + std::to_string(::getpid()) + ".afb")).string();
        reversedPath = (dir / ("tallyvox-bench-rev-" + std::to_string(::getpid()) + ".afb")).string();
        savePath = (dir / ("tallyvox-bench-save-" + std::to_string(::getpid()) + ".afb")).string();
        std::string message;
        // Without its input files no load can be measured, so a failed save ends the program
        // instead of giving meaningless times.
        if (!tvx::saveTemplateFile(nullptr, array, reversedPath, message))
            std::abort();
        // Sorts a copy, because the sort benchmark needs array left as it was built.
        tvx::TemplateArray sorted = array;
        tvx::sortTemplates(sorted);
        if (!tvx::saveTemplateFile(nullptr, sorted, path, message))
            std::abort();
    }
    ~Fixture()
    {
        // A run filtered to other benchmarks never writes savePath; remove() just returns false
        // for a file that does not exist.
        std::filesystem::remove(path);
        std::filesystem::remove(reversedPath);
        std::filesystem::remove(savePath);
    }
};

// Builds the fixture on first use, so any selection of benchmarks finds its files. The static
// lives until normal program exit, when its destructor deletes them.
Fixture& data()
{
    static Fixture f;
    return f;
}

// One header followed by 10,000 records of fixed size. It serves as the buffer size of the plain
// read and as the byte count behind each throughput figure.
const std::size_t kFileBytes = tvx::kTemplateHeaderSize + tvx::kTemplateRecordSize * kTemplates;

void BM_ReadFileFloor(benchmark::State& state)
{
    std::vector<char> bytes(kFileBytes);
    for (auto _ : state) {
        const int fd = ::open(data().path.c_str(), O_RDONLY | O_CLOEXEC);
        // A failed open skips the read, and a short read counts as a failure too, since the floor
        // only means something when the whole file arrives.
        if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("read failed");
        ::close(fd);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_ReadFileFloor)->Unit(benchmark::kMicrosecond);

// Shared by both load benchmarks. Callers pass a path from data(), so the fixture is built before
// this loop is timed.
void load(benchmark::State& state, const std::string& path)
{
    std::optional<tvx::TemplateArray> array;
    std::string message;
    for (auto _ : state) {
        // The size is looked at only after a successful load, so the optional is not read after a
        // failure; a wrong count fails the benchmark as well.
        if (!tvx::loadTemplateFile(nullptr, array, path, message) || array->size() != kTemplates)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
    state.counters["templates"] = kTemplates;
}

void BM_LoadTemplateFile(benchmark::State& state) { load(state, data().path); }
BENCHMARK(BM_LoadTemplateFile)->Unit(benchmark::kMicrosecond);

void BM_LoadTemplateFileUnsorted(benchmark::State& state) { load(state, data().reversedPath); }
BENCHMARK(BM_LoadTemplateFileUnsorted)->Unit(benchmark::kMicrosecond);

void BM_SaveTemplateFile(benchmark::State& state)
{
    std::string message;
    // Each pass writes the same path, so passes after the first meet a file that is already there.
    for (auto _ : state) {
        if (!tvx::saveTemplateFile(nullptr, data().array, data().savePath, message))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
    state.counters["templates"] = kTemplates;
}
BENCHMARK(BM_SaveTemplateFile)->Unit(benchmark::kMicrosecond);

// Sorting alone: the names arrive in reverse order.
void BM_SortTemplates(benchmark::State& state)
{
    // The sort works in place, so each pass needs a fresh unsorted copy; otherwise later passes
    // would time input already in order. The copying is done while the clock is paused.
    for (auto _ : state) {
        state.PauseTiming();
        tvx::TemplateArray copy = data().array;
        state.ResumeTiming();
        tvx::sortTemplates(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortTemplates)->Unit(benchmark::kMicrosecond);

// The bytes of a save built in memory: the encoding alone, without the disk.
void BM_EncodeTemplateFile(benchmark::State& state)
{
    for (auto _ : state) {
        std::string bytes = tvx::templateFileBytes(data().array);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Uses the same byte count as the save benchmark, so the two rates can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_EncodeTemplateFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
