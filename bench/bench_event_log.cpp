// How many lines per second logEvent takes while the writer thread runs:
// from one thread, and from two threads at once (lines of both together).
//
//   build/release/bench/bench_event_log
//
// The figure is lines_per_second (items_per_second). The writer appends to a
// log file in a temporary folder; what is still queued when the benchmarks
// end is drained before the program exits.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "core/eventlog/EventLog.h"

namespace {

void BM_LogEvent(benchmark::State& state)
{
    const std::string tag = "Bench" + std::to_string(state.thread_index());
    const std::string message = "Report view refreshed: 1234 rows, station WXYZ, view Standard";
    for (auto _ : state)
        tvx::logEvent(tag, message);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEvent)->Threads(1)->Threads(2)->UseRealTime()->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tallyvox-bench-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir, ec);
    const std::string file = (dir / "Tallyvox_EventLog.txt").string();
    // A limit far above what the run writes: no maintenance in the middle.
    if (!tvx::startEventLog(file, 100000000, false)) {
        std::fprintf(stderr, "could not start the event log on %s\n", file.c_str());
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    tvx::stopEventLog();
    std::filesystem::remove_all(dir, ec);
    return 0;
}
