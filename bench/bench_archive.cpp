// The group archive at a group's scale: stations x days of generated audit
// records (default 50 x 365 x 2,000 = 36.5 M rows), each day's bytes made by
// the audit generator and writer, decoded by the reader and stored in each
// engine. Measures:
//   - ingest: rows per second of the stores alone (the day's transaction:
//     raw bytes, rows through prepared statements or COPY) and of the whole
//     ingest (decode + store);
//   - queries: a cart mask over a month and over the year of every station,
//     a customer's affidavit rows for a month (median of several runs), and
//     beside them the same month's cart search by reading every station
//     day's bytes (what find over the files does);
//   - size: bytes per archived row and per raw day.
//
//   build/release/bench/bench_archive [--stations N] [--days N] [--records N]
//       [--engines sqlite,postgresql] [--folder DIR] [--keep] [--reuse]
//
// --reuse asks the archives a folder (or server) already holds, as an
// earlier run with --keep left them, without ingesting again: for tuning
// the questions.
//
// PostgreSQL is measured when TALLYVOX_TEST_PG_URI names a server (run it
// through tests/archive/postgres_cluster.sh for a throwaway one).
// Targets: ingest >= 500,000 rows/s (SQLite), >= 300,000 rows/s (PostgreSQL);
// a month's cart mask <= 50 ms, the year's <= 200 ms, a customer's month
// <= 100 ms.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/archive/ArchiveDaySource.h"
#include "core/archive/ArchiveRows.h"
#include "core/archive/ArchiveStore.h"
#include "core/report/AiredItemSearch.h"
#include "core/report/MultiDayReport.h"
#include "core/util/FileDigest.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
    int Stations = 50, Days = 365, Records = 2000;
    std::vector<std::string> Engines = {"sqlite", "postgresql"};
    std::string Folder;
    bool Keep = false;
    bool Reuse = false;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                bench::fail("bench_archive", a + " needs a value");
            return argv[++i];
        };
        if (a == "--stations")
            o.Stations = std::stoi(value());
        else if (a == "--days")
            o.Days = std::stoi(value());
        else if (a == "--records")
            o.Records = std::stoi(value());
        else if (a == "--folder")
            o.Folder = value();
        else if (a == "--keep")
            o.Keep = true;
        else if (a == "--reuse")
            o.Reuse = o.Keep = true;
        else if (a == "--engines") {
            o.Engines.clear();
            std::string list = value();
            for (std::size_t p = 0; p <= list.size();) {
                const std::size_t comma = std::min(list.find(',', p), list.size());
                o.Engines.push_back(list.substr(p, comma - p));
                p = comma + 1;
            }
        } else
            bench::fail("bench_archive", "unknown option " + a);
    }
    return o;
}

struct Engine {
    std::string Name;
    std::unique_ptr<tvx::ArchiveStore> Store;
    double StoreSeconds = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of runs of a query, and the rows it found.
std::pair<double, std::size_t> timeQuery(tvx::ArchiveStore& store, const tvx::ArchiveRowQuery& query, int runs)
{
    std::vector<double> ms;
    std::size_t rows = 0;
    for (int i = 0; i <= runs; ++i) { // the first run warms the caches and is not counted
        rows = 0;
        std::string message;
        const auto start = Clock::now();
        if (!store.findRows(query, [&](const tvx::ArchivedRow&) { ++rows; return true; }, message))
            bench::fail("bench_archive", message);
        if (i > 0)
            ms.push_back(secondsSince(start) * 1000);
    }
    return {median(ms), rows};
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    const fs::path folder = options.Folder.empty()
                                ? fs::temp_directory_path() / ("tallyvox-bench-archive-" + std::to_string(::getpid()))
                                : fs::path(options.Folder);
    fs::create_directories(folder);

    std::vector<Engine> engines;
    for (const std::string& name : options.Engines) {
        std::string location;
        if (name == "sqlite") {
            location = (folder / "archive.sqlite").string();
            if (!options.Reuse)
                fs::remove(location);
        } else if (name == "postgresql") {
            const char* uri = std::getenv("TALLYVOX_TEST_PG_URI");
            if (uri == nullptr) {
                std::printf("postgresql: skipped (TALLYVOX_TEST_PG_URI is not set)\n");
                continue;
            }
            location = uri;
        } else {
            bench::fail("bench_archive", "unknown engine " + name);
        }
        Engine e;
        e.Name = name;
        std::string message;
        if (!tvx::openArchive(location, e.Store, message))
            bench::fail("bench_archive", message);
        engines.push_back(std::move(e));
    }

    // The stations: Eastern time with daylight saving, as the generator's
    // default bias has it.
    std::vector<tvx::ArchiveStation> stations;
    for (int s = 0; s < options.Stations; ++s) {
        tvx::ArchiveStation st;
        char guid[64];
        std::snprintf(guid, sizeof guid, "{BE0C0000-0000-0000-0000-%012d}", s);
        st.GUID = guid;
        st.Name = "KB" + std::to_string(s);
        st.CallLetters = st.Name;
        st.StationNo = std::to_string(s % 10);
        st.FileCode = "S" + st.StationNo;
        st.LogPath = (folder / st.Name).string();
        st.ZoneKey = "Eastern Standard Time";
        st.ZoneText = "(UTC-05:00) Eastern Time (US & Canada)";
        st.ObserveDST = true;
        stations.push_back(st);
    }

    const tvx::DateTime lastDay = tvx::encodeDate(2025, 12, 31);
    const tvx::DateTime firstDay = lastDay - (options.Days - 1);
    double generateSeconds = 0, decodeSeconds = 0;
    int64_t rows = 0, rawBytes = 0;
    const auto walkStart = Clock::now();
    if (options.Reuse && !engines.empty()) {
        std::string message;
        if (!engines.front().Store->countRows(rows, message))
            bench::fail("bench_archive", message);
    }
    for (int d = 0; d < (options.Reuse ? 0 : options.Days); ++d) {
        const tvx::DateTime day = firstDay + d;
        const tvx::DateTimeParts parts = tvx::decodeDateTime(day);
        for (int s = 0; s < options.Stations; ++s) {
            auto start = Clock::now();
            tvx::AuditGeneratorOptions generator;
            generator.Records = options.Records;
            generator.Seed = static_cast<uint64_t>(s) * 100000 + static_cast<uint64_t>(d) + 1;
            generator.Year = parts.Year;
            generator.Month = parts.Month;
            generator.Day = parts.Day;
            tvx::AuditFileWriter writer;
            for (const auto& r : tvx::generateAuditRecords(generator))
                writer.add(r);
            const std::string& bytes = writer.bytes();
            generateSeconds += secondsSince(start);

            start = Clock::now();
            tvx::ArchiveDayDecode decoded;
            std::string message;
            const std::string name = tvx::auditFileNameFor(stations[s].LogPath, day, stations[s].FileCode);
            if (!tvx::decodeArchiveDay(stations[s], day, bytes, name, decoded, message))
                bench::fail("bench_archive", message);
            decodeSeconds += secondsSince(start);
            rows += static_cast<int64_t>(decoded.Rows.size());
            rawBytes += static_cast<int64_t>(bytes.size());

            tvx::ArchivedDay facts;
            facts.StationGUID = stations[s].GUID;
            facts.Day = day;
            facts.FileName = name;
            facts.Size = static_cast<int64_t>(bytes.size());
            facts.Sha256 = tvx::sha256Hex(bytes);
            facts.Records = decoded.Records;
            for (Engine& e : engines) {
                start = Clock::now();
                if (!e.Store->replaceDay(stations[s], facts, bytes, decoded.Rows, message))
                    bench::fail("bench_archive", e.Name + ": " + message);
                e.StoreSeconds += secondsSince(start);
            }
        }
        if ((d + 1) % 30 == 0 || d + 1 == options.Days)
            std::fprintf(stderr, "day %d of %d, %.0f s\n", d + 1, options.Days, secondsSince(walkStart));
    }

    std::printf("scale: %d stations x %d days x %d records = %lld rows (%lld raw bytes)\n", options.Stations,
                options.Days, options.Records, static_cast<long long>(rows), static_cast<long long>(rawBytes));
    std::printf("generate: %.1f s (not counted); decode: %.1f s = %.0f rows/s\n", generateSeconds, decodeSeconds,
                static_cast<double>(rows) / decodeSeconds);

    // The questions: carts of one series, a customer, over a month and the year.
    const tvx::DateTime monthFirst = std::max(firstDay, lastDay - 30);
    for (Engine& e : engines) {
        std::printf("\n[%s]\n", e.Name.c_str());
        if (!options.Reuse) {
            std::printf("ingest, store only: %.1f s = %.0f rows/s\n", e.StoreSeconds,
                        static_cast<double>(rows) / e.StoreSeconds);
            std::printf("ingest, decode + store: %.0f rows/s\n",
                        static_cast<double>(rows) / (e.StoreSeconds + decodeSeconds));
        }
        struct Question {
            const char* What;
            tvx::ArchiveRowsBy By;
            const char* Value;
            tvx::DateTime First;
        };
        const Question questions[] = {
            {"cart mask 371# over a month", tvx::ArchiveRowsBy::CartMask, "371#", monthFirst},
            {"cart mask 371# over the year", tvx::ArchiveRowsBy::CartMask, "371#", firstDay},
            {"cart mask 3### over a month", tvx::ArchiveRowsBy::CartMask, "3###", monthFirst},
            {"customer FORD22 over a month", tvx::ArchiveRowsBy::Customer, "FORD22", monthFirst},
            {"customer FORD22 over the year", tvx::ArchiveRowsBy::Customer, "FORD22", firstDay},
        };
        for (const Question& q : questions) {
            tvx::ArchiveRowQuery query;
            query.By = q.By;
            query.Value = q.Value;
            query.FirstDay = q.First;
            query.LastDay = lastDay;
            const auto [ms, found] = timeQuery(*e.Store, query, 5);
            std::printf("%-32s %9.1f ms  %8zu rows\n", q.What, ms, found);
        }

        // The same month's cart search the way find reads files: every
        // station day's bytes through the reader (here from the archive).
        tvx::ArchiveDaySource days(*e.Store);
        std::vector<tvx::AiredStation> searched;
        for (const tvx::ArchiveStation& st : stations) {
            tvx::AiredStation a;
            a.Name = st.Name;
            a.GUID = st.GUID;
            a.LogPath = st.LogPath;
            a.FileCode = st.FileCode;
            a.ZoneKey = st.ZoneKey;
            a.ObserveDST = st.ObserveDST;
            a.Days = &days;
            searched.push_back(a);
        }
        tvx::AiredQuery query;
        query.Value = "371#";
        query.FirstDay = monthFirst;
        query.LastDay = lastDay;
        std::size_t found = 0;
        tvx::AiredSearchCallbacks callbacks;
        callbacks.Found = [&](const tvx::AiredItem&) { ++found; return true; };
        tvx::AiredSearchResult result;
        std::string message;
        const auto start = Clock::now();
        if (!tvx::searchAiredItems(searched, query, callbacks, result, message))
            bench::fail("bench_archive", message);
        std::printf("%-32s %9.1f ms  %8zu rows (%d days read)\n", "find 371# by reading a month", 
                    secondsSince(start) * 1000, found, result.FilesRead);

        tvx::ArchiveStorageSizes sizes;
        if (!e.Store->storageSizes(sizes, message))
            bench::fail("bench_archive", message);
        const int64_t dayCount = int64_t{options.Stations} * options.Days;
        std::printf("size: rows %.1f bytes/row (with indexes); raw %.0f bytes/day (%.0f as read); total %.2f GB\n",
                    static_cast<double>(sizes.RowBytes) / static_cast<double>(rows),
                    static_cast<double>(sizes.RawBytes) / static_cast<double>(dayCount),
                    static_cast<double>(rawBytes) / static_cast<double>(dayCount),
                    static_cast<double>(sizes.TotalBytes) / 1e9);
    }
    engines.clear();
    if (!options.Keep && options.Folder.empty())
        fs::remove_all(folder);
    return 0;
}
