// Where and when did it air, over a year of three stations: 3 x 365 audit
// files of 10,000 records (the demo folder's stations: Eastern time with
// daylight saving, Sydney, Phoenix). Measures a cart search (a few rows a
// day), a customer search (hundreds of rows a day) and an affidavit of the
// same customer; the peak resident memory of each search is measured from a
// reset peak, and a month's search is measured beside the year's to show that
// memory does not grow with the range.
//
//   build/release/bench/bench_find_aired
//
// Targets: a year's search under 2 s and under 100 MB.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "BenchSupport.h"
#include "core/demo/DemoFolder.h"
#include "core/report/Affidavit.h"
#include "core/report/AiredItemSearch.h"
#include "core/settings/IniFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDays = 365;
constexpr int kRecordsPerDay = 10000;
const tvx::DateTime kLastDay = tvx::encodeDate(2025, 12, 31);
const tvx::DateTime kFirstDay = kLastDay - (kDays - 1);

struct Year {
    fs::path folder;
    std::vector<tvx::AiredStation> stations;

    Year()
    {
        folder = fs::temp_directory_path() / ("tallyvox-bench-find-" + std::to_string(::getpid()));
        tvx::DemoFolderSummary summary;
        std::string problem;
        if (!tvx::makeDemoFolder(folder.string(), kDays, kLastDay, kRecordsPerDay, summary, problem))
            bench::fail("bench_find_aired", problem);
        tvx::GeneralDataSet list;
        tvx::loadStationsInfo(list, tvx::settingsPath(), tvx::kStationsSection, false);
        for (int i = 0; i < list.count(); ++i)
            stations.push_back(tvx::airedStationOf(list.row(i)));
    }
    ~Year() { fs::remove_all(folder); }
};

Year& theYear()
{
    static Year y;
    return y;
}

// Starts the peak resident memory afresh, so a search's own peak is measured.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void runSearch(benchmark::State& state, tvx::AiredSearchBy by, const char* value, int days)
{
    Year& y = theYear();
    tvx::AiredQuery query;
    query.By = by;
    query.Value = value;
    query.FirstDay = kLastDay - (days - 1);
    query.LastDay = kLastDay;
    tvx::AiredSearchResult result;
    double peak = 0;
    for (auto _ : state) {
        resetPeakMemory();
        std::size_t found = 0;
        tvx::AiredSearchCallbacks callbacks;
        callbacks.Found = [&](const tvx::AiredItem& item) {
            ++found;
            benchmark::DoNotOptimize(item.Row.RealTime);
            return true;
        };
        std::string message;
        if (!tvx::searchAiredItems(y.stations, query, callbacks, result, message))
            state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(found);
        peak = std::max(peak, bench::peakMemoryMB());
    }
    state.counters["files"] = result.FilesRead;
    state.counters["found"] = static_cast<double>(result.Found);
    state.counters["peak_MB"] = peak;
}

void BM_FindCartYear(benchmark::State& state) { runSearch(state, tvx::AiredSearchBy::CartMask, "3712", kDays); }
BENCHMARK(BM_FindCartYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindCartMonth(benchmark::State& state) { runSearch(state, tvx::AiredSearchBy::CartMask, "3712", 31); }
BENCHMARK(BM_FindCartMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindCustomerYear(benchmark::State& state) { runSearch(state, tvx::AiredSearchBy::Customer, "COKE01", kDays); }
BENCHMARK(BM_FindCustomerYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindDescriptionYear(benchmark::State& state)
{
    runSearch(state, tvx::AiredSearchBy::Description, "pizza", kDays);
}
BENCHMARK(BM_FindDescriptionYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AffidavitMonth(benchmark::State& state)
{
    Year& y = theYear();
    int lines = 0;
    for (auto _ : state) {
        tvx::Affidavit affidavit;
        std::string message;
        if (!tvx::buildAffidavit(y.stations, tvx::AiredSearchBy::Customer, "COKE01", kLastDay - 30, kLastDay,
                                 affidavit, message))
            state.SkipWithError(message.c_str());
        lines = affidavit.lineCount();
    }
    state.counters["airings"] = lines;
}
BENCHMARK(BM_AffidavitMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
