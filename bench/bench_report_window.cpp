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
#include "app/report/AdtRV.h"
#include "app/shell/MDIMain.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/CCCAudit.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    bench::Fail("bench_report_window", what);
}

constexpr int kDayRecords = 50000;
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-00000000BE01}";

// A program folder with one station (Eastern time) and one generated day,
// the main window started on it and one report window.
class TWindowHome final {
public:
    TWindowHome()
    {
        if (!m_dir.isValid())
            Fail("no temporary folder");
        const std::string home = m_dir.path().toStdString();
        tvx::SetProgramFolder(home);

        if (!bench::SaveBenchStation(home, kGUID))
            Fail("cannot write the settings file");

        std::filesystem::create_directories(home + "/audit");
        tvx::TAuditGeneratorOptions o;
        o.Records = kDayRecords;
        o.Seed = 1;
        o.Year = 2024;
        o.Month = 1;
        o.Day = 17;
        o.BiasMinutes = 300;
        m_day = tvx::EncodeDate(2024, 1, 17);
        std::string message;
        if (!bench::WriteGeneratedDay(o, home + "/audit/011724S7.ADT", message))
            Fail(message);

        // Nothing here should ask the user anything; a box would stall the run.
        tvx::app::TMessageService::setObserver([](const QString& text, tvx::app::TMsgDlgType, tvx::app::TMsgDlgButtons) {
            Fail("unexpected message: " + text.toStdString());
        });
        m_main = std::make_unique<tvx::app::TfrmMDIMain>(std::make_unique<tvx::TvxCCCAudit>(),
                                                         QStringList{QStringLiteral("tallyvox")});
        tvx::app::pRegisterAuditReportWindow(*m_main);
        m_main->resize(1280, 900);
        m_main->show();
        if (!QTest::qWaitFor([this] { return m_main->StartupComplete(); }))
            Fail("the main window did not start");
        OpenDay();
        m_window = m_main->findChild<tvx::app::TfrmAuditRV*>();
        if (m_window == nullptr || !m_window->RecordsLoaded())
            Fail("the report window did not open the day");
    }

    ~TWindowHome()
    {
        m_main.reset();
        tvx::app::TMessageService::setObserver({});
    }

    // Opens the day: in a new window the first time, then again in the same window.
    void OpenDay()
    {
        tvx::app::TfrmAuditRV::SetNextOpenChoice(QString::fromLatin1(kGUID), m_day);
        if (m_window == nullptr)
            m_main->NewAuditReport();
        else
            m_window->pOpenAuditFile();
    }

    // Paints the report list as it stands, pending layout included.
    void Paint() const
    {
        const QPixmap pixmap = m_window->ReportView()->viewport()->grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }

    tvx::app::TfrmAuditRV& Window() const { return *m_window; }

private:
    QTemporaryDir m_dir;
    tvx::TDateTime m_day = 0;
    std::unique_ptr<tvx::app::TfrmMDIMain> m_main;
    tvx::app::TfrmAuditRV* m_window = nullptr;
};

TWindowHome* g_home = nullptr;

void BM_OpenDayInWindow(benchmark::State& state)
{
    for (auto _ : state) {
        g_home->OpenDay();
        g_home->Paint();
    }
    state.counters["records"] = static_cast<double>(g_home->Window().Model().RecordCount());
    state.counters["rows"] = static_cast<double>(g_home->Window().Model().RowCount());
    state.counters["displayed"] = static_cast<double>(g_home->Window().Model().pCountDisplayed());
}
BENCHMARK(BM_OpenDayInWindow)->Unit(benchmark::kMillisecond);

void BM_SortThroughView(benchmark::State& state)
{
    tvx::app::TOvcDataReportView& view = *g_home->Window().ReportView();
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        if (!view.setSort(tvx::rfCartNo, descending))
            Fail("the view did not sort on the cart number");
        g_home->Paint();
    }
    state.counters["displayed"] = static_cast<double>(g_home->Window().Model().pCountDisplayed());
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
    auto home = std::make_unique<TWindowHome>();
    g_home = home.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_home = nullptr;
    home.reset();
    return 0;
}
