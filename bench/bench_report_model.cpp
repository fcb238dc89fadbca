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

constexpr int kDayRecords = 50000;

const tvx::TAuditRecordArray& Day()
{
    static const tvx::TAuditRecordArray day = bench::GenerateDay(kDayRecords, 1);
    return day;
}

tvx::TDstState Eastern()
{
    tvx::TDstState s;
    s.Bias = 300;
    return s;
}

tvx::TGeneralDataSet& Categories()
{
    static tvx::TGeneralDataSet categories = [] {
        tvx::TGeneralDataSet c;
        c.Add(tvx::MakeCategoryRow("Spots", "1###,2###,C???"));
        return c;
    }();
    return categories;
}

// Rows built from the records, the cart filter applied and the display order made.
void BM_FillAndFilterDay(benchmark::State& state)
{
    tvx::TReportModel model;
    model.SetCategories(&Categories());
    model.pSetCartFilter("Spots");
    for (auto _ : state) {
        state.PauseTiming();
        tvx::TAuditRecordArray records = Day();
        state.ResumeTiming();
        model.pFillReportView(std::move(records), Eastern());
        benchmark::DoNotOptimize(model.pCountDisplayed());
    }
    state.counters["rows"] = static_cast<double>(model.RowCount());
    state.counters["displayed"] = static_cast<double>(model.pCountDisplayed());
}
BENCHMARK(BM_FillAndFilterDay)->Unit(benchmark::kMillisecond);

void BM_SortDayByCartNo(benchmark::State& state)
{
    tvx::TReportModel model;
    model.pFillReportView(Day(), Eastern());
    bool descending = false;
    for (auto _ : state) {
        model.SetSort(tvx::rfCartNo, descending);
        benchmark::DoNotOptimize(model.DisplayOrder().data());
        descending = !descending;
    }
    state.counters["rows"] = static_cast<double>(model.pCountDisplayed());
}
BENCHMARK(BM_SortDayByCartNo)->Unit(benchmark::kMillisecond);

void BM_SortDayByDescription(benchmark::State& state)
{
    tvx::TReportModel model;
    model.pFillReportView(Day(), Eastern());
    bool descending = false;
    for (auto _ : state) {
        model.SetSort(tvx::rfDesc, descending);
        benchmark::DoNotOptimize(model.DisplayOrder().data());
        descending = !descending;
    }
}
BENCHMARK(BM_SortDayByDescription)->Unit(benchmark::kMillisecond);

// All twelve column texts of every shown row, as a writer reads them.
void BM_ColumnTextsDay(benchmark::State& state)
{
    tvx::TReportModel model;
    model.pFillReportView(Day(), Eastern());
    const tvx::TReportViewRowSource source(model);
    tvx::TColumnTexts texts;
    for (auto _ : state) {
        for (std::size_t p = 0; p < source.RowCount(); ++p) {
            source.RowTexts(p, texts);
            benchmark::DoNotOptimize(texts[0].data());
        }
    }
}
BENCHMARK(BM_ColumnTextsDay)->Unit(benchmark::kMillisecond);

long ResidentKB(const char* key)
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
    const tvx::TAuditRecordArray day = bench::GenerateDay(10000, 7);
    for (auto _ : state) {
        const long before = ResidentKB("VmRSS:");
        tvx::TReportModel model(tvx::TReportKind::MultiDay);
        for (int d = 0; d < 365; ++d) {
            tvx::TAuditRecordArray records = day;
            for (tvx::TAuditRecord& r : records)
                r.RealTime = r.RealTime + d * 86400;
            model.pLoadRV(std::move(records), d > 0, Eastern());
        }
        const std::size_t displayed = model.pCountDisplayed();
        model.SetSort(tvx::rfCartNo, false);
        benchmark::DoNotOptimize(model.DisplayOrder().data());
        const long after = ResidentKB("VmRSS:");
        state.counters["rows"] = static_cast<double>(model.RowCount());
        state.counters["displayed"] = static_cast<double>(displayed);
        state.counters["resident_MB"] = static_cast<double>(after) / 1024.0;
        state.counters["model_MB"] = static_cast<double>(after - before) / 1024.0;
        state.counters["peak_MB"] = static_cast<double>(ResidentKB("VmHWM:")) / 1024.0;
    }
}
BENCHMARK(BM_YearOfRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
