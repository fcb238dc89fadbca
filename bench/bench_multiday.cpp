// A year of a busy station as one multi-day report: 365 audit files of
// 10,000 records each (3.65 million rows). Measures the generation (the walk
// that loads every day and builds its rows), a sort by CartNo, and writing
// the report as CSV; the peak resident memory is reported as a counter.
//
//   build/release/bench/bench_multiday
//
// Targets: generation under 5 s, peak memory under 1.5 GB.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include "core/engine/AuditGenerator.h"
#include "core/report/MultiDayReport.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ReportWriters.h"
#include "core/settings/Stations.h"

namespace {

namespace fs = std::filesystem;

// Times building, sorting and saving one multi-day report over a year of generated audit files.
// The first call of theYear writes the files to a temporary folder and sets up the station, engine
// and model, which then stay alive from one benchmark to the next; the folder is deleted at normal
// exit. Order matters: only BM_GenerateYear fills the model, so the sort and the CSV writing must
// run after it, as they are registered.
constexpr int kDays = 365;
constexpr int kRecordsPerDay = 10000;
const tvx::DateTime kFirstDay = tvx::encodeDate(2023, 1, 1);

struct Year {
    fs::path folder;
    tvx::GeneralDataRecord station;
    tvx::AuditEngine audit;
    tvx::ReportModel model{tvx::ReportKind::MultiDay};

    Year()
    {
        folder = fs::temp_directory_path() / ("tallyvox-bench-year-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        station.setValue(tvx::scName, std::string("KTVX"));
        station.setValue(tvx::scNo, std::string("7"));
        station.setValue(tvx::scLogPath, folder.string());
        station.setValue(tvx::scTimeZoneName, std::string("Eastern Standard Time"));
        station.setValue(tvx::scObserveDST, true);
        for (int d = 0; d < kDays; ++d) {
            const tvx::DateTimeParts p = tvx::decodeDateTime(kFirstDay + d);
            tvx::AuditGeneratorOptions o;
            o.Records = kRecordsPerDay;
            // Seeds run from 1 for the first day to 365 for the last, so no two days start the
            // generator alike.
            o.Seed = static_cast<uint64_t>(d) + 1;
            o.Year = p.Year;
            o.Month = p.Month;
            o.Day = p.Day;
            tvx::AuditFileWriter w;
            for (const auto& r : tvx::generateAuditRecords(o))
                w.add(r);
            std::string message;
            // The S7 goes with the station number 7 set above; change the two together.
            if (!w.save(tvx::auditFileNameFor(folder.string(), kFirstDay + d, "S7"), message))
                std::abort();
        }
    }
    ~Year() { fs::remove_all(folder); }
};

Year& theYear()
{
    // Built on first use, ahead of the caller's timed loop, so writing the files is not in its
    // time.
    static Year y;
    return y;
}

double peakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in KiB: 1,536,000 becomes 1500. It is the peak of the whole process
    // and does not fall, so later benchmarks also report what earlier ones reached.
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_GenerateYear(benchmark::State& state)
{
    Year& y = theYear();
    for (auto _ : state) {
        // The end day is inclusive: first day + 364 is 31 December 2023, which makes the 365 days
        // checked below.
        const auto result = tvx::generateMultiDay(y.audit, y.model, y.station, kFirstDay, kFirstDay + kDays - 1, {});
        if (result.DaysLoaded != kDays)
            state.SkipWithError("a day did not load");
        state.counters["rows"] = static_cast<double>(result.Displayed);
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_GenerateYear)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SortYearByCartNo(benchmark::State& state)
{
    Year& y = theYear();
    bool descending = false;
    for (auto _ : state) {
        y.model.setSort(tvx::rfCartNo, descending);
        benchmark::DoNotOptimize(y.model.displayOrder().size());
        // Turned round so the next pass does not ask for the order already in place.
        descending = !descending;
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_SortYearByCartNo)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WriteYearCsv(benchmark::State& state)
{
    Year& y = theYear();
    const std::string out = (y.folder / "year.CSV").string();
    tvx::ReportViewRowSource source(y.model);
    for (auto _ : state) {
        std::string message;
        if (!tvx::saveAudit(source, out, tvx::rfcCSV, 0, false, false, true, "bench", message))
            state.SkipWithError("save failed");
    }
    // Decimal megabytes, unlike the memory counter: 250,000,000 bytes show as 250.
    state.counters["file_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_WriteYearCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
