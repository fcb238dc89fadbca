// Audit file load against its physical floor: a plain memchr scan for the
// 0xFF field terminators over the same bytes in memory.
//
//   build/release/bench/bench_audit_load
//
// Target: BM_LoadAuditFile at most 3 times BM_TerminatorScanFloor.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"

namespace {

// Sets the size of the generated input and also the count a load must give back to be accepted.
constexpr int kRecords = 100000;

struct Fixture {
    std::string bytes;
    std::string path;
    // Builds the input once from a single writer, as bytes in memory and as a file on disk. The
    // process id in the name keeps benchmark processes running at the same time off each other's
    // file.
    Fixture()
    {
        tvx::AuditGeneratorOptions options;
        options.Records = kRecords;
        tvx::AuditFileWriter writer;
        for (const auto& r : tvx::generateAuditRecords(options))
            writer.add(r);
        bytes = writer.bytes();
        path = (std::filesystem::temp_directory_path() / ("tallyvox-bench-" + std::to_string(::getpid()) + ".adt")).string();
        std::string message;
        if (!writer.save(path, message))
            std::abort();
    }
    ~Fixture() { std::filesystem::remove(path); }
};

// The fixture is built on the first call and shared from then on; its destructor removes the file
// at normal program exit.
Fixture& data()
{
    static Fixture f;
    return f;
}

void BM_TerminatorScanFloor(benchmark::State& state)
{
    // Taken before the timed loop, so generating the records is not measured here.
    const std::string& b = data().bytes;
    for (auto _ : state) {
        std::size_t terminators = 0;
        const char* p = b.data();
        const char* e = p + b.size();
        // Each search resumes one past the last hit. For the four bytes 41 FF 42 FF, hits at
        // offsets 1 and 3 leave p equal to e, and the zero-length search returns null with a count
        // of 2.
        while ((p = static_cast<const char*>(std::memchr(p, 0xFF, static_cast<std::size_t>(e - p)))) != nullptr) {
            ++terminators;
            ++p;
        }
        // Keeps the otherwise unused count alive, so the compiler cannot drop the scan.
        benchmark::DoNotOptimize(terminators);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BM_TerminatorScanFloor)->Unit(benchmark::kMillisecond);

void BM_LoadAuditFile(benchmark::State& state)
{
    tvx::AuditEngine audit;
    tvx::AuditRecordArray records;
    std::string message;
    for (auto _ : state) {
        // The array is reused between iterations, so the size check holds only if each load
        // replaces the earlier records.
        if (!audit.loadAuditFile(records, data().path, message) || records.size() != kRecords)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data().bytes.size()));
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["file_bytes"] = static_cast<double>(data().bytes.size());
}
BENCHMARK(BM_LoadAuditFile)->Unit(benchmark::kMillisecond);

// Parses the bytes already in memory, which leaves file access out of the time.
void BM_ParseAuditBytes(benchmark::State& state)
{
    const std::string& b = data().bytes;
    tvx::AuditRecordArray records;
    std::string message;
    for (auto _ : state)
        tvx::parseAuditBytes(reinterpret_cast<const uint8_t*>(b.data()), b.size(), records, message);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BM_ParseAuditBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
