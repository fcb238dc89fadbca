// Following a day as the automation writes it: from 100 records appended to
// the audit file of a 50,000-record day to their rows in the report's display
// order (the tail reads the new bytes, the model takes the records as rows in
// their places), against reading the whole day again.
//
//   build/release/bench/bench_follow
//
// Target: BM_ShowAppendedRecords (the default view, rows at the end) under
// 2 ms, far below the one-second poll and the two seconds allowed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "core/engine/AuditEngine.h"
#include "core/engine/AuditFileTail.h"
#include "core/report/ReportModel.h"
#include "core/util/FileUtil.h"

namespace {

constexpr int kDayRecords = 50000;
constexpr int kAppended = 100;
// The day is put back to its 50,000 records after this many are appended.
constexpr int kGrowthBeforeReset = 2000;

tvx::DstState eastern()
{
    tvx::DstState s;
    s.Bias = 300;
    return s;
}

class FollowedDay {
public:
    FollowedDay() : m_path(makePath())
    {
        tvx::AuditGeneratorOptions options;
        options.Records = kDayRecords;
        options.Seed = 3;
        options.DaySeconds = 80000;
        const auto records = tvx::generateAuditRecords(options);
        tvx::AuditFileWriter day;
        for (const auto& r : records)
            day.add(r);
        m_dayBytes = day.bytes();
        for (const auto& r : records)
            m_lastTime = std::max(m_lastTime, static_cast<int32_t>(r.RealTime));
        std::string message;
        if (!day.save(m_path, message))
            bench::fail("bench_follow", message);
        // The records the automation writes next: later than the day's.
        options.Records = kAppended;
        options.Seed = 4;
        tvx::AuditFileWriter more;
        int32_t t = m_lastTime;
        for (auto r : tvx::generateAuditRecords(options)) {
            r.RealTime = ++t;
            more.add(r);
        }
        m_moreBytes = more.bytes();
    }
    ~FollowedDay() { ::unlink(m_path.c_str()); }

    // The day as loaded when following begins: rows built, order made.
    void reset(tvx::ReportModel& model, tvx::AuditFileTail& tail)
    {
        if (::truncate(m_path.c_str(), static_cast<off_t>(m_dayBytes.size())) != 0)
            bench::fail("bench_follow", "cannot cut " + m_path);
        tvx::AuditRecordArray records;
        std::string message;
        tvx::AuditLoadFacts facts;
        if (!tvx::AuditEngine().loadAuditFile(records, m_path, message, &facts))
            bench::fail("bench_follow", message);
        model.fillReportView(std::move(records), eastern());
        model.countDisplayed();
        if (!tail.follow(facts.WholeBytes, message))
            bench::fail("bench_follow", message);
        m_grown = 0;
    }

    // Appends the next 100 records to the file; true when the day grew enough to be reset first.
    bool append()
    {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || !tvx::writeAll(fd, m_moreBytes))
            bench::fail("bench_follow", "cannot append to " + m_path);
        ::close(fd);
        m_grown += kAppended;
        return m_grown >= kGrowthBeforeReset;
    }

    const std::string& path() const { return m_path; }

private:
    static std::string makePath()
    {
        char name[] = "/tmp/bench-follow-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        return name;
    }

    std::string m_path;
    std::string m_dayBytes;
    std::string m_moreBytes;
    int32_t m_lastTime = 0;
    int m_grown = 0;
};

FollowedDay& followedDay()
{
    static FollowedDay day;
    return day;
}

void showAppended(benchmark::State& state, tvx::ReportModel& model)
{
    FollowedDay& day = followedDay();
    tvx::AuditFileTail tail(day.path());
    day.reset(model, tail);
    std::size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (day.append()) {
            day.reset(model, tail);
            day.append();
        }
        state.ResumeTiming();
        tvx::AuditTailRead read = tail.readAppended();
        if (read.Records.size() != kAppended || !model.appendRecords(std::move(read.Records)))
            state.SkipWithError("the appended records were not read whole");
        shown = model.countDisplayed();
        benchmark::DoNotOptimize(model.displayOrder().data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}

// The default view: sorted by RealTime, the new rows go at the end.
void BM_ShowAppendedRecords(benchmark::State& state)
{
    tvx::ReportModel model;
    showAppended(state, model);
}

// Sorted by cart number: the new rows are merged in among the day's.
void BM_ShowAppendedRecordsSortedByCart(benchmark::State& state)
{
    tvx::ReportModel model;
    model.setSort(tvx::rfCartNo, false);
    showAppended(state, model);
}

// Grouped by hour: the display order is made again for all rows.
void BM_ShowAppendedRecordsGroupedByHour(benchmark::State& state)
{
    tvx::ReportModel model;
    model.setActiveView(tvx::kViewHourGroup);
    showAppended(state, model);
}

// For comparison: reading the whole day again, as Refresh Data does.
void BM_ReadWholeDayAgain(benchmark::State& state)
{
    FollowedDay& day = followedDay();
    tvx::ReportModel model;
    tvx::AuditFileTail tail(day.path());
    day.reset(model, tail);
    for (auto _ : state) {
        tvx::AuditRecordArray records;
        std::string message;
        tvx::AuditLoadFacts facts;
        tvx::AuditEngine().loadAuditFile(records, day.path(), message, &facts);
        model.fillReportView(std::move(records), eastern());
        benchmark::DoNotOptimize(model.countDisplayed());
    }
}

BENCHMARK(BM_ShowAppendedRecords)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_ShowAppendedRecordsSortedByCart)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_ShowAppendedRecordsGroupedByHour)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_ReadWholeDayAgain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
