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
tvx::TReportModel& Year()
{
    static tvx::TReportModel model = [] {
        tvx::TReportModel m(tvx::TReportKind::MultiDay);
        m.SetShowUnknown(true); // as many of the 3.65 million records as rows as possible
        const tvx::TAuditRecordArray day = bench::GenerateDay(kDayRecords, 7);
        for (int d = 0; d < kDays; ++d) {
            tvx::TAuditRecordArray records = day;
            for (tvx::TAuditRecord& r : records)
                r.RealTime = r.RealTime + d * 86400;
            m.pLoadRV(std::move(records), d > 0, tvx::TDstState{});
        }
        std::string message;
        if (!m.SetCalcFields({{"Late", "Late (s)", "(RealTime - LogTime) * 86400"}}, message))
            std::abort();
        return m;
    }();
    return model;
}

// Activates a fresh copy of view (a new name each time, so nothing is cached).
void Show(tvx::TReportModel& model, tvx::TReportViewDef view)
{
    static int n = 0;
    view.Name = "rvBench" + std::to_string(++n);
    std::string message;
    if (!model.AddView(view, message) || !model.SetActiveView(view.Name))
        std::abort();
}

void RunView(benchmark::State& state, const tvx::TReportViewDef& view)
{
    tvx::TReportModel& model = Year();
    std::size_t shown = 0;
    for (auto _ : state) {
        Show(model, view);
        shown = model.pCountDisplayed();
        if (!model.ExpressionError().empty())
            state.SkipWithError(model.ExpressionError().c_str());
        state.PauseTiming();
        model.RemoveView(model.ActiveView().Name);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(model.RowCount());
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_FilterYear(benchmark::State& state)
{
    tvx::TReportViewDef view = tvx::NewUserView(Year(), "Not ok, carts 1...");
    view.FilterExpression = "Status <> 'ok' AND CartNo GLOB '1*'";
    RunView(state, view);
}
BENCHMARK(BM_FilterYear)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FilterYearOnCalculatedField(benchmark::State& state)
{
    tvx::TReportViewDef view = tvx::NewUserView(Year(), "Late");
    view.FilterExpression = "Late > 60";
    RunView(state, view);
}
BENCHMARK(BM_FilterYearOnCalculatedField)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SortYearOnCalculatedField(benchmark::State& state)
{
    tvx::TReportViewDef view = tvx::NewUserView(Year(), "Late first");
    view.SortField = tvx::CalcFieldId(0);
    view.SortDescending = true;
    RunView(state, view);
}
BENCHMARK(BM_SortYearOnCalculatedField)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
