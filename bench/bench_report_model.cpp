// The report view model over one busy day and over a year of such days.
//
//   build/release/bench/bench_report_model
//
// Targets: BM_FillAndFilterDay (50,000 records: rows built, cart filter and
// display order made) under 50 ms; BM_YearOfRows (3.65 million rows) under
// 1.5 GB resident, records included.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditGenerator.h"
#include "core/report/ReportModel.h"
#include "core/settings/CartMasks.h"

namespace {

// Times the report model's filling, cart filter, sorting and column texts on one generated day,
// then weighs the memory of a year of rows. The day benchmarks share one constant set of records,
// generated once, and each gives its own model those records. The year benchmark repeats a smaller
// day 365 times with shifted times and reads the process's memory from /proc before and after.
constexpr int kDayRecords = 50000;

const tvx::AuditRecordArray& day()
{
    static const tvx::AuditRecordArray day = bench::generateDay(kDayRecords, 1);
    return day;
}

tvx::DstState eastern()
{
    tvx::DstState s;
    // Minutes west of UTC: 5 hours x 60.
    s.Bias = 300;
    return s;
}

tvx::GeneralDataSet& categories()
{
    // Static because the model is given its address, which must stay valid while the model is in
    // use.
    static tvx::GeneralDataSet categories = [] {
        tvx::GeneralDataSet c;
        c.add(tvx::makeCategoryRow("Spots", "1###,2###,C???"));
        return c;
    }();
    return categories;
}

// Rows built from the records, the cart filter applied and the display order made.
void BM_FillAndFilterDay(benchmark::State& state)
{
    tvx::ReportModel model;
    model.setCategories(&categories());
    // Must be the name of the category row made in categories().
    model.setCartFilter("Spots");
    for (auto _ : state) {
        state.PauseTiming();
        // The fill is handed these records by move, so each pass needs a new copy; copying is kept
        // out of the timing.
        tvx::AuditRecordArray records = day();
        state.ResumeTiming();
        model.fillReportView(std::move(records), eastern());
        benchmark::DoNotOptimize(model.countDisplayed());
    }
    state.counters["rows"] = static_cast<double>(model.rowCount());
    state.counters["displayed"] = static_cast<double>(model.countDisplayed());
}
BENCHMARK(BM_FillAndFilterDay)->Unit(benchmark::kMillisecond);

void BM_SortDayByCartNo(benchmark::State& state)
{
    tvx::ReportModel model;
    model.fillReportView(day(), eastern());
    bool descending = false;
    for (auto _ : state) {
        model.setSort(tvx::rfCartNo, descending);
        benchmark::DoNotOptimize(model.displayOrder().data());
        // Alternates ascending and descending, so each pass asks for a different order from the
        // one before.
        descending = !descending;
    }
    state.counters["rows"] = static_cast<double>(model.countDisplayed());
}
BENCHMARK(BM_SortDayByCartNo)->Unit(benchmark::kMillisecond);

void BM_SortDayByDescription(benchmark::State& state)
{
    tvx::ReportModel model;
    model.fillReportView(day(), eastern());
    bool descending = false;
    for (auto _ : state) {
        model.setSort(tvx::rfDesc, descending);
        benchmark::DoNotOptimize(model.displayOrder().data());
        descending = !descending;
    }
}
BENCHMARK(BM_SortDayByDescription)->Unit(benchmark::kMillisecond);

// All twelve column texts of every shown row, as a writer reads them.
void BM_ColumnTextsDay(benchmark::State& state)
{
    tvx::ReportModel model;
    model.fillReportView(day(), eastern());
    const tvx::ReportViewRowSource source(model);
    // One buffer serves all rows; each call writes the next row's texts into it.
    tvx::ColumnTexts texts;
    for (auto _ : state) {
        for (std::size_t p = 0; p < source.rowCount(); ++p) {
            source.rowTexts(p, texts);
            benchmark::DoNotOptimize(texts[0].data());
        }
    }
}
BENCHMARK(BM_ColumnTextsDay)->Unit(benchmark::kMillisecond);

long residentKB(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long kb = -1;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, key, n) == 0)
            kb = std::strtol(line + n, nullptr, 10);
    std::fclose(f);
    return kb;
}

// A multi-day report over a year of 10,000-record days: 3.65 million rows.
void BM_YearOfRows(benchmark::State& state)
{
    const tvx::AuditRecordArray day = bench::generateDay(10000, 7);
    for (auto _ : state) {
        // Read after the template day is generated, so that day's records are not counted in
        // model_MB.
        const long before = residentKB("VmRSS:");
        tvx::ReportModel model(tvx::ReportKind::MultiDay);
        for (int d = 0; d < 365; ++d) {
            tvx::AuditRecordArray records = day;
            for (tvx::AuditRecord& r : records)
                r.RealTime = r.RealTime + d * 86400;
            // The flag is false for the first day only; the later days add their rows to those
            // already there.
            model.loadReport(std::move(records), d > 0, eastern());
        }
        const std::size_t displayed = model.countDisplayed();
        model.setSort(tvx::rfCartNo, false);
        benchmark::DoNotOptimize(model.displayOrder().data());
        // Read while the model is alive and sorted, so the display order is counted with the rows.
        const long after = residentKB("VmRSS:");
        state.counters["rows"] = static_cast<double>(model.rowCount());
        state.counters["displayed"] = static_cast<double>(displayed);
        state.counters["resident_MB"] = static_cast<double>(after) / 1024.0;
        state.counters["model_MB"] = static_cast<double>(after - before) / 1024.0;
        // VmHWM is the peak of the whole process, so earlier benchmarks can have set it.
        state.counters["peak_MB"] = static_cast<double>(residentKB("VmHWM:")) / 1024.0;
    }
}
// One pass only: memory the allocator keeps from a first model would raise the next starting
// figure and make model_MB too small.
BENCHMARK(BM_YearOfRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
