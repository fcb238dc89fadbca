// User-defined views over a year of rows: a filter expression and a
// calculated field, evaluated by SQLite through the rows' virtual table.
//
//   build/release/bench/bench_view_filter
//
// Target: BM_FilterYear (3.65 million rows, filter
// "Status <> 'ok' AND CartNo GLOB '1*'") under 2 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/report/ReportModel.h"
#include "core/report/UserViews.h"

namespace {

constexpr int kDays = 365;
constexpr int kDayRecords = 10000;

// A multi-day model over a year of 10,000-record days, built once.
tvx::ReportModel& yearModel()
{
    static tvx::ReportModel model = [] {
        tvx::ReportModel m(tvx::ReportKind::MultiDay);
        m.setShowUnknown(true); // as many of the 3.65 million records as rows as possible
        const tvx::AuditRecordArray day = bench::generateDay(kDayRecords, 7);
        for (int d = 0; d < kDays; ++d) {
            tvx::AuditRecordArray records = day;
            for (tvx::AuditRecord& r : records)
                r.RealTime = r.RealTime + d * 86400;
            m.loadReport(std::move(records), d > 0, tvx::DstState{});
        }
        std::string message;
        if (!m.setCalcFields({{"Late", "Late (s)", "(RealTime - LogTime) * 86400"}}, message))
            std::abort();
        return m;
    }();
    return model;
}

// Activates a fresh copy of view (a new name each time, so nothing is cached).
void show(tvx::ReportModel& model, tvx::ReportViewDef view)
{
    static int n = 0;
    view.Name = "rvBench" + std::to_string(++n);
    std::string message;
    if (!model.addView(view, message) || !model.setActiveView(view.Name))
        std::abort();
}

void runView(benchmark::State& state, const tvx::ReportViewDef& view)
{
    tvx::ReportModel& model = yearModel();
    std::size_t shown = 0;
    for (auto _ : state) {
        show(model, view);
        shown = model.countDisplayed();
        if (!model.expressionError().empty())
            state.SkipWithError(model.expressionError().c_str());
        state.PauseTiming();
        model.removeView(model.activeView().Name);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(model.rowCount());
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_FilterYear(benchmark::State& state)
{
    tvx::ReportViewDef view = tvx::newUserView(yearModel(), "Not ok, carts 1...");
    view.FilterExpression = "Status <> 'ok' AND CartNo GLOB '1*'";
    runView(state, view);
}
BENCHMARK(BM_FilterYear)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FilterYearOnCalculatedField(benchmark::State& state)
{
    tvx::ReportViewDef view = tvx::newUserView(yearModel(), "Late");
    view.FilterExpression = "Late > 60";
    runView(state, view);
}
BENCHMARK(BM_FilterYearOnCalculatedField)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SortYearOnCalculatedField(benchmark::State& state)
{
    tvx::ReportViewDef view = tvx::newUserView(yearModel(), "Late first");
    view.SortField = tvx::calcFieldId(0);
    view.SortDescending = true;
    runView(state, view);
}
BENCHMARK(BM_SortYearOnCalculatedField)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
