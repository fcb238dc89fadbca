// A year of a busy station as a multi-day report in the program's window,
// offscreen: 365 audit files of 10,000 records each from the demo generator.
//
//   build/release/bench/bench_app_multiday
//
// BM_GenerateYearInWindow: "Generate Another Report" with the setup dialog
// answered at once, the walk with its progress window (events run after every
// day), the finishing steps and the report list painted for the first time.
// Counters: rows, displayed rows, progress steps and the peak resident memory
// of the process (VmHWM) in MB. BM_GroupByDayInWindow: the report switched
// between "Default" and "Group By Day" and painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/multiday/MultiDayReportWindow.h"
#include "app/multiday/MultiDaySetupDialog.h"
#include "app/multiday/ProgressWindow.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/Templates.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace {

[[noreturn]] void fail(const std::string& what)
{
    bench::fail("bench_app_multiday", what);
}

constexpr int kDays = 365;
constexpr int kRecordsPerDay = 10000;
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-00000000BE08}";

// A program folder with one station (Eastern time, 2023 in full) and one
// template, the main window started on it with one multi-day window.
class YearHome final {
public:
    YearHome()
    {
        if (!m_dir.isValid())
            fail("no temporary folder");
        const std::string home = m_dir.path().toStdString();
        tvx::setProgramFolder(home);

        if (!bench::saveBenchStation(home, kGUID))
            fail("cannot write the settings file");

        std::string message;
        std::optional<tvx::TemplateArray> templates = tvx::TemplateArray{tvx::makeTemplateRecord(
            "Everything", tvx::allTransactionTypes(), tvx::allStatusTypes(), tvx::allChannels(), tvx::kViewDefault, "")};
        if (!tvx::AuditEngine().saveTemplateFile(templates, tvx::templateFilePath(home), message))
            fail(message);

        std::filesystem::create_directories(home + "/audit");
        m_first = tvx::encodeDate(2023, 1, 1);
        for (int d = 0; d < kDays; ++d) {
            const tvx::DateTime day = m_first + d;
            const tvx::DateTimeParts p = tvx::decodeDateTime(day);
            tvx::AuditGeneratorOptions o;
            o.Records = kRecordsPerDay;
            o.Seed = uint64_t(d + 1);
            o.Year = p.Year;
            o.Month = p.Month;
            o.Day = p.Day;
            if (!bench::writeGeneratedDay(o, home + "/audit/" + tvx::formatDateTime("mmddyy", day) + "S7.ADT", message))
                fail(message);
        }

        tvx::app::MessageService::setObserver([](const QString& text, tvx::app::MessageType, tvx::app::MessageButtons) {
            fail("unexpected message: " + text.toStdString());
        });
        // The setup dialog is answered at once: the station, the year, the template.
        const tvx::DateTime first = m_first;
        tvx::app::MultiDayReportWindow::setSetupHook([first](tvx::app::MultiDaySetupDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&dialog, first] {
                dialog.setStationIndex(0);
                dialog.setDates(first, first + kDays - 1);
                dialog.selectTemplate(QStringLiteral("Everything"));
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
        tvx::app::MultiDayReportWindow::setProgressHook([this](tvx::app::ProgressWindow&) { ++m_steps; });

        m_main = std::make_unique<tvx::app::MainWindow>(std::make_unique<tvx::AuditEngine>(),
                                                         QStringList{QStringLiteral("tallyvox")});
        tvx::app::registerMultiDayReportWindow(*m_main);
        m_main->resize(1280, 900);
        m_main->show();
        if (!QTest::qWaitFor([this] { return m_main->startupComplete(); }))
            fail("the main window did not start");
    }

    ~YearHome()
    {
        m_main.reset();
        tvx::app::MultiDayReportWindow::setSetupHook({});
        tvx::app::MultiDayReportWindow::setProgressHook({});
        tvx::app::MessageService::setObserver({});
    }

    // The first time through the main window's command, then "Generate Another Report".
    void generate()
    {
        m_steps = 0;
        if (m_window == nullptr) {
            m_main->newMultiDayAuditReport();
            m_window = m_main->findChild<tvx::app::MultiDayReportWindow*>();
            if (m_window == nullptr)
                fail("no multi-day window");
        } else if (!m_window->execReport()) {
            fail("the generation did not run");
        }
        if (m_window->model().dayCount() != std::size_t(kDays))
            fail("not every day was loaded");
    }

    void paint() const
    {
        const QPixmap pixmap = m_window->reportView()->viewport()->grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }

    tvx::app::MultiDayReportWindow& window() const { return *m_window; }
    int steps() const { return m_steps; }

private:
    QTemporaryDir m_dir;
    tvx::DateTime m_first = 0;
    std::unique_ptr<tvx::app::MainWindow> m_main;
    tvx::app::MultiDayReportWindow* m_window = nullptr;
    int m_steps = 0;
};

YearHome* g_home = nullptr;

void BM_GenerateYearInWindow(benchmark::State& state)
{
    for (auto _ : state) {
        g_home->generate();
        g_home->paint();
    }
    const tvx::ReportModel& model = g_home->window().model();
    state.counters["rows"] = static_cast<double>(model.rowCount());
    state.counters["displayed"] = static_cast<double>(model.countDisplayed());
    state.counters["progress_steps"] = g_home->steps();
    state.counters["peak_MB"] = bench::peakMemoryMB();
}
BENCHMARK(BM_GenerateYearInWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GroupByDayInWindow(benchmark::State& state)
{
    bool grouped = false;
    for (auto _ : state) {
        grouped = !grouped;
        g_home->window().chooseDataView(grouped ? QStringLiteral("Group By Day") : QStringLiteral("Default"));
        g_home->paint();
    }
    state.counters["peak_MB"] = bench::peakMemoryMB();
}
BENCHMARK(BM_GroupByDayInWindow)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto home = std::make_unique<YearHome>();
    g_home = home.get();
    std::fprintf(stderr, "bench_app_multiday: %d days of %d records ready, peak so far %.0f MB\n", kDays,
                 kRecordsPerDay, bench::peakMemoryMB());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_home = nullptr;
    home.reset();
    return 0;
}
