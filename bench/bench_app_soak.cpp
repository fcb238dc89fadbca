// Long use of the program: a single-day report window refreshed again and
// again on an audit file that grows as the automation appends to it, with a
// second report window opened and closed now and then. Prints the resident
// memory, open file descriptors, timers and widgets at the start and the end,
// so a leak shows as growth beyond the rows the file gained.
//
//   build/release/bench/bench_app_soak [REFRESHES [INTERVAL_MS [RECORDS_PER_REFRESH]]]
//
// The defaults (720 refreshes, no wait, 40 records each) are two hours of a
// window refreshed every 10 s, run at full speed; 1200 1000 is twenty real
// minutes at one refresh a second.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/report/AuditReportWindow.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/settings/IniFile.h"

namespace {

[[noreturn]] void fail(const std::string& what)
{
    bench::fail("bench_app_soak", what);
}

const char* const kGUID = "{5A4E0C1B-0000-4000-8000-00000000BE02}";

struct Figures {
    long RssKB = 0;
    int Fds = 0;
    int Timers = 0;
    int Widgets = 0;
    std::size_t Records = 0;
};

long residentKB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

int openFds()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

int liveTimers()
{
    int n = qApp->findChildren<QTimer*>().size();
    for (QWidget* top : QApplication::topLevelWidgets())
        n += top->findChildren<QTimer*>().size();
    return n;
}

void print(const char* when, const Figures& f)
{
    std::printf("%-6s rss %7ld kB  fds %3d  timers %3d  widgets %5d  records %6zu\n", when, f.RssKB, f.Fds, f.Timers,
                f.Widgets, f.Records);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int refreshes = argc > 1 ? std::atoi(argv[1]) : 720;
    const int intervalMs = argc > 2 ? std::atoi(argv[2]) : 0;
    const int perRefresh = argc > 3 ? std::atoi(argv[3]) : 40;
    const int firstRecords = 2000;

    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    const std::string home = dir.path().toStdString();
    tvx::setProgramFolder(home);
    if (!bench::saveBenchStation(home, kGUID))
        fail("cannot write the settings file");
    std::filesystem::create_directories(home + "/audit");
    const std::string dayFile = home + "/audit/011724S7.ADT";

    // The whole day, written a growing part at a time as the day goes on.
    tvx::AuditGeneratorOptions o;
    o.Records = firstRecords + refreshes * perRefresh;
    o.Year = 2024;
    o.Month = 1;
    o.Day = 17;
    const std::vector<tvx::RawAuditRecord> day = tvx::generateAuditRecords(o);
    const auto writeFirst = [&](std::size_t n) {
        tvx::AuditFileWriter writer;
        for (std::size_t i = 0; i < n && i < day.size(); ++i)
            writer.add(day[i]);
        std::string message;
        if (!writer.save(dayFile, message))
            fail(message);
    };
    writeFirst(firstRecords);

    tvx::app::MessageService::setObserver([](const QString& text, tvx::app::MessageType, tvx::app::MessageButtons) {
        fail("unexpected message: " + text.toStdString());
    });
    auto main = std::make_unique<tvx::app::MainWindow>(std::make_unique<tvx::AuditEngine>(),
                                                       QStringList{QStringLiteral("tallyvox")});
    tvx::app::registerAuditReportWindow(*main);
    main->resize(1280, 900);
    main->show();
    if (!QTest::qWaitFor([&] { return main->startupComplete(); }))
        fail("the main window did not start");
    const auto openWindow = [&] {
        tvx::app::AuditReportWindow::setNextOpenChoice(QString::fromLatin1(kGUID), tvx::encodeDate(2024, 1, 17));
        main->newAuditReport();
        QCoreApplication::processEvents();
    };
    openWindow();
    auto* window = main->findChild<tvx::app::AuditReportWindow*>();
    if (window == nullptr || !window->recordsLoaded())
        fail("the report window did not open the day");

    const auto figures = [&] {
        Figures f;
        f.RssKB = residentKB();
        f.Fds = openFds();
        f.Timers = liveTimers();
        f.Widgets = QApplication::allWidgets().size();
        f.Records = window->model().recordCount();
        return f;
    };
    const auto refreshOnce = [&](int i) {
        writeFirst(static_cast<std::size_t>(firstRecords + (i + 1) * perRefresh));
        window->refreshData();
        // Every 60th refresh another window opens on the day and closes again.
        if (i % 60 == 30) {
            openWindow();
            QMdiSubWindow* other = main->mdiArea()->activeSubWindow();
            if (other != nullptr && other->widget() != window)
                other->close();
        }
        QCoreApplication::processEvents();
        if (intervalMs > 0)
            QTest::qWait(intervalMs);
    };

    // A few rounds first, so caches and pools have their working size.
    const int warmUp = refreshes / 20 + 1;
    for (int i = 0; i < warmUp; ++i)
        refreshOnce(i);
    const Figures start = figures();
    const auto began = std::chrono::steady_clock::now();
    for (int i = warmUp; i < refreshes; ++i)
        refreshOnce(i);
    QTest::qWait(50);
    const Figures end = figures();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    std::printf("bench_app_soak: %d refreshes (%d ms apart, %d records added each), %d windows opened and closed, "
                "%.0f s\n",
                refreshes, intervalMs, perRefresh, refreshes / 60, seconds);
    print("start", start);
    print("end", end);
    const long grown = end.RssKB - start.RssKB;
    const long addedRecords = static_cast<long>(end.Records) - static_cast<long>(start.Records);
    std::printf("growth rss %+ld kB for %ld more records (%.0f bytes a record), fds %+d, timers %+d, widgets %+d\n",
                grown, addedRecords, addedRecords > 0 ? grown * 1024.0 / addedRecords : 0.0, end.Fds - start.Fds,
                end.Timers - start.Timers, end.Widgets - start.Widgets);
    window = nullptr;
    main.reset();
    tvx::app::MessageService::setObserver({});
    // A window closed before the start figures may still have been waiting to be deleted.
    return end.Fds <= start.Fds && end.Timers <= start.Timers && end.Widgets <= start.Widgets ? 0 : 1;
}
