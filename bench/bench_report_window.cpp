// The single-day report window over one busy day, offscreen.
//
//   build/release/bench/bench_report_window
//
// BM_OpenDayInWindow: the day's audit file (50,000 records) loaded, the rows
// filled into the window's report model and the report list painted for the
// first time. BM_SortThroughView: the same day sorted on the cart number
// through the report list (ascending and descending in turn), then painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/report/AuditReportWindow.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/AuditEngine.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace {

[[noreturn]] void fail(const std::string& what)
{
    bench::fail("bench_report_window", what);
}

constexpr int kDayRecords = 50000;
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-00000000BE01}";

// A program folder with one station (Eastern time) and one generated day,
// the main window started on it and one report window.
class WindowHome final {
public:
    WindowHome()
    {
        if (!m_dir.isValid())
            fail("no temporary folder");
        const std::string home = m_dir.path().toStdString();
        tvx::setProgramFolder(home);

        if (!bench::saveBenchStation(home, kGUID))
            fail("cannot write the settings file");

        std::filesystem::create_directories(home + "/audit");
        tvx::AuditGeneratorOptions o;
        o.Records = kDayRecords;
        o.Seed = 1;
        o.Year = 2024;
        o.Month = 1;
        o.Day = 17;
        o.BiasMinutes = 300;
        m_day = tvx::encodeDate(2024, 1, 17);
        std::string message;
        if (!bench::writeGeneratedDay(o, home + "/audit/011724S7.ADT", message))
            fail(message);

        // Nothing here should ask the user anything; a box would stall the run.
        tvx::app::MessageService::setObserver([](const QString& text, tvx::app::MessageType, tvx::app::MessageButtons) {
            fail("unexpected message: " + text.toStdString());
        });
        m_main = std::make_unique<tvx::app::MainWindow>(std::make_unique<tvx::AuditEngine>(),
                                                         QStringList{QStringLiteral("tallyvox")});
        tvx::app::registerAuditReportWindow(*m_main);
        m_main->resize(1280, 900);
        m_main->show();
        if (!QTest::qWaitFor([this] { return m_main->startupComplete(); }))
            fail("the main window did not start");
        openDay();
        m_window = m_main->findChild<tvx::app::AuditReportWindow*>();
        if (m_window == nullptr || !m_window->recordsLoaded())
            fail("the report window did not open the day");
    }

    ~WindowHome()
    {
        m_main.reset();
        tvx::app::MessageService::setObserver({});
    }

    // Opens the day: in a new window the first time, then again in the same window.
    void openDay()
    {
        tvx::app::AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        if (m_window == nullptr)
            m_main->newAuditReport();
        else
            m_window->openAuditFile();
    }

    // Paints the report list as it stands, pending layout included.
    void paint() const
    {
        const QPixmap pixmap = m_window->reportView()->viewport()->grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }

    tvx::app::AuditReportWindow& window() const { return *m_window; }

private:
    QTemporaryDir m_dir;
    tvx::DateTime m_day = 0;
    std::unique_ptr<tvx::app::MainWindow> m_main;
    tvx::app::AuditReportWindow* m_window = nullptr;
};

WindowHome* g_home = nullptr;

void BM_OpenDayInWindow(benchmark::State& state)
{
    for (auto _ : state) {
        g_home->openDay();
        g_home->paint();
    }
    state.counters["records"] = static_cast<double>(g_home->window().model().recordCount());
    state.counters["rows"] = static_cast<double>(g_home->window().model().rowCount());
    state.counters["displayed"] = static_cast<double>(g_home->window().model().countDisplayed());
}
BENCHMARK(BM_OpenDayInWindow)->Unit(benchmark::kMillisecond);

void BM_SortThroughView(benchmark::State& state)
{
    tvx::app::ReportView& view = *g_home->window().reportView();
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        if (!view.setSort(tvx::rfCartNo, descending))
            fail("the view did not sort on the cart number");
        g_home->paint();
    }
    state.counters["displayed"] = static_cast<double>(g_home->window().model().countDisplayed());
}
BENCHMARK(BM_SortThroughView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto home = std::make_unique<WindowHome>();
    g_home = home.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_home = nullptr;
    home.reset();
    return 0;
}
