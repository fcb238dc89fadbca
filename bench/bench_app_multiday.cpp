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
#include "app/multiday/AdtMultiDay.h"
#include "app/multiday/MDSelectDlg.h"
#include "app/multiday/RestructureStatus.h"
#include "app/shell/MDIMain.h"
#include "app/widgets/MessageBox.h"
#include "app/widgets/ReportView.h"
#include "core/engine/AuditGenerator.h"
#include "core/engine/CCCAudit.h"
#include "core/engine/Templates.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    bench::Fail("bench_app_multiday", what);
}

constexpr int kDays = 365;
constexpr int kRecordsPerDay = 10000;
const char* const kGUID = "{5A4E0C1B-0000-4000-8000-00000000BE08}";

// A program folder with one station (Eastern time, 2023 in full) and one
// template, the main window started on it with one multi-day window.
class TYearHome final {
public:
    TYearHome()
    {
        if (!m_dir.isValid())
            Fail("no temporary folder");
        const std::string home = m_dir.path().toStdString();
        tvx::SetProgramFolder(home);

        if (!bench::SaveBenchStation(home, kGUID))
            Fail("cannot write the settings file");

        std::string message;
        std::optional<tvx::TTemplateArray> templates = tvx::TTemplateArray{tvx::MakeTemplateRecord(
            "Everything", tvx::AllTxnTypes(), tvx::AllStatusTypes(), tvx::AllChannels(), tvx::kViewDefault, "")};
        if (!tvx::TvxCCCAudit().SaveTmpltFile(templates, tvx::TemplateFilePath(home), message))
            Fail(message);

        std::filesystem::create_directories(home + "/audit");
        m_first = tvx::EncodeDate(2023, 1, 1);
        for (int d = 0; d < kDays; ++d) {
            const tvx::TDateTime day = m_first + d;
            const tvx::TDateTimeParts p = tvx::DecodeDateTime(day);
            tvx::TAuditGeneratorOptions o;
            o.Records = kRecordsPerDay;
            o.Seed = uint64_t(d + 1);
            o.Year = p.Year;
            o.Month = p.Month;
            o.Day = p.Day;
            if (!bench::WriteGeneratedDay(o, home + "/audit/" + tvx::FormatDateTime("mmddyy", day) + "S7.ADT", message))
                Fail(message);
        }

        tvx::app::TMessageService::setObserver([](const QString& text, tvx::app::TMsgDlgType, tvx::app::TMsgDlgButtons) {
            Fail("unexpected message: " + text.toStdString());
        });
        // The setup dialog is answered at once: the station, the year, the template.
        const tvx::TDateTime first = m_first;
        tvx::app::TfrmAdtMultiDay::SetSetupHook([first](tvx::app::TfrmMDSelectDlg& dialog) {
            QTimer::singleShot(0, &dialog, [&dialog, first] {
                dialog.SetStationIndex(0);
                dialog.SetDates(first, first + kDays - 1);
                dialog.SelectTemplate(QStringLiteral("Everything"));
                dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
        });
        tvx::app::TfrmAdtMultiDay::SetProgressHook([this](tvx::app::TfrmRestructureStatus&) { ++m_steps; });

        m_main = std::make_unique<tvx::app::TfrmMDIMain>(std::make_unique<tvx::TvxCCCAudit>(),
                                                         QStringList{QStringLiteral("tallyvox")});
        tvx::app::pRegisterMultiDayReportWindow(*m_main);
        m_main->resize(1280, 900);
        m_main->show();
        if (!QTest::qWaitFor([this] { return m_main->StartupComplete(); }))
            Fail("the main window did not start");
    }

    ~TYearHome()
    {
        m_main.reset();
        tvx::app::TfrmAdtMultiDay::SetSetupHook({});
        tvx::app::TfrmAdtMultiDay::SetProgressHook({});
        tvx::app::TMessageService::setObserver({});
    }

    // The first time through the main window's command, then "Generate Another Report".
    void Generate()
    {
        m_steps = 0;
        if (m_window == nullptr) {
            m_main->NewMultiDayAuditReport();
            m_window = m_main->findChild<tvx::app::TfrmAdtMultiDay*>();
            if (m_window == nullptr)
                Fail("no multi-day window");
        } else if (!m_window->ExecRpt()) {
            Fail("the generation did not run");
        }
        if (m_window->Model().DayCount() != std::size_t(kDays))
            Fail("not every day was loaded");
    }

    void Paint() const
    {
        const QPixmap pixmap = m_window->ReportView()->viewport()->grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }

    tvx::app::TfrmAdtMultiDay& Window() const { return *m_window; }
    int Steps() const { return m_steps; }

private:
    QTemporaryDir m_dir;
    tvx::TDateTime m_first = 0;
    std::unique_ptr<tvx::app::TfrmMDIMain> m_main;
    tvx::app::TfrmAdtMultiDay* m_window = nullptr;
    int m_steps = 0;
};

TYearHome* g_home = nullptr;

void BM_GenerateYearInWindow(benchmark::State& state)
{
    for (auto _ : state) {
        g_home->Generate();
        g_home->Paint();
    }
    const tvx::TReportModel& model = g_home->Window().Model();
    state.counters["rows"] = static_cast<double>(model.RowCount());
    state.counters["displayed"] = static_cast<double>(model.pCountDisplayed());
    state.counters["progress_steps"] = g_home->Steps();
    state.counters["peak_MB"] = bench::PeakMemoryMB();
}
BENCHMARK(BM_GenerateYearInWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GroupByDayInWindow(benchmark::State& state)
{
    bool grouped = false;
    for (auto _ : state) {
        grouped = !grouped;
        g_home->Window().ChooseDataView(grouped ? QStringLiteral("Group By Day") : QStringLiteral("Default"));
        g_home->Paint();
    }
    state.counters["peak_MB"] = bench::PeakMemoryMB();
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
    auto home = std::make_unique<TYearHome>();
    g_home = home.get();
    std::fprintf(stderr, "bench_app_multiday: %d days of %d records ready, peak so far %.0f MB\n", kDays,
                 kRecordsPerDay, bench::PeakMemoryMB());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_home = nullptr;
    home.reset();
    return 0;
}
