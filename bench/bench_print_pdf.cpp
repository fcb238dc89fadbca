// The printed report: a busy day of 50,000 records written as a landscape PDF
// through the shared print layout (what `tallyvox-cli report --format pdf`
// and the program's print command draw).
//
//   build/release/bench/bench_print_pdf
//
// Reports pages per second (counter "pages/s") and the page count. Target: at
// least 50 pages a second on this project's 2-core machine, so a day of a
// busy station (about 1,000 pages) prints to PDF in under 20 seconds.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportPrintTexts.h"
#include "print/ReportPages.h"

namespace {

void BM_DayToPdf(benchmark::State& state)
{
    tvx::ReportModel model;
    model.fillReportView(bench::generateDay(50000, 3), tvx::DstState{});
    tvx::ReportPrintInfo info;
    info.StationName = "WBEN";
    info.ReportDate = tvx::encodeDate(2024, 3, 15);
    info.ViewTitle = model.activeView().Title;
    info.SortCaption = model.sortCaption();
    info.CartFilterName = model.cartFilterName();
    info.AuditFilePath = "/srv/audit/WBEN/031524S7.ADT";
    const tvx::print::ReportPageCallbacks callbacks = tvx::print::pageTextCallbacks(info);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QString error;
        pages = tvx::print::writeReportPdf(model, dir.filePath(QStringLiteral("day.pdf")),
                                           {QPageLayout::Landscape, tvx::print::PaperSize::Letter, tvx::print::reportPdfInfo(info)},
                                           callbacks, true, &error);
        if (pages == 0)
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DayToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
