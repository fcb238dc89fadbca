// The day at a glance over a busy day and over a year.
//
//   build/release/bench/bench_summary
//
// Targets: BM_SummaryOfDay (50,000 records, every row shown) under 20 ms;
// BM_SummaryOfYear (365 days of 10,000 records, 3.65 million rows) under 2 s.
// Both time the summary alone: the report rows and their display order are
// made before the clock starts, as they are when a report is on screen.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportSummary.h"
#include "core/settings/CartMasks.h"

namespace {

tvx::DstState eastern()
{
    tvx::DstState s;
    s.Bias = 300;
    return s;
}

// The categories of the demo folder, whose masks fit the generated cart numbers.
const tvx::GeneralDataSet& categories()
{
    static const tvx::GeneralDataSet categories = [] {
        tvx::GeneralDataSet c;
        c.add(tvx::makeCategoryRow("Breaks", "BRK?"));
        c.add(tvx::makeCategoryRow("Music", "5###,6###,7###,8###"));
        c.add(tvx::makeCategoryRow("Remotes", "1###"));
        c.add(tvx::makeCategoryRow("Spots", "3###"));
        return c;
    }();
    return categories;
}

void BM_SummaryOfDay(benchmark::State& state)
{
    tvx::ReportModel model;
    model.fillReportView(bench::generateDay(50000, 1), eastern());
    tvx::SummaryRange range;
    range.FirstDay = range.LastDay = tvx::encodeDate(2024, 3, 15);
    benchmark::DoNotOptimize(model.displayOrder().data());
    std::size_t problems = 0;
    for (auto _ : state) {
        const tvx::ReportSummary summary = tvx::summarizeReport(model, categories(), range);
        problems = summary.Total.ProblemRows;
        benchmark::DoNotOptimize(problems);
    }
    state.counters["rows"] = static_cast<double>(model.countDisplayed());
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_SummaryOfDay)->Unit(benchmark::kMillisecond);

void BM_SummaryOfYear(benchmark::State& state)
{
    const tvx::AuditRecordArray day = bench::generateDay(10000, 7);
    tvx::ReportModel model(tvx::ReportKind::MultiDay);
    for (int d = 0; d < 365; ++d) {
        tvx::AuditRecordArray records = day;
        for (tvx::AuditRecord& r : records)
            r.RealTime = r.RealTime + d * 86400;
        model.loadReport(std::move(records), d > 0, eastern());
    }
    benchmark::DoNotOptimize(model.displayOrder().data());
    tvx::SummaryRange range;
    range.FirstDay = tvx::encodeDate(2024, 3, 15);
    range.LastDay = range.FirstDay + 364;
    std::size_t days = 0;
    for (auto _ : state) {
        const tvx::ReportSummary summary = tvx::summarizeReport(model, categories(), range);
        days = summary.Days.size();
        benchmark::DoNotOptimize(days);
    }
    state.counters["rows"] = static_cast<double>(model.countDisplayed());
    state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(BM_SummaryOfYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
