// What a command that only reads spends on the settings file: the check for
// damage, the stations and the cart categories. BM_LoadMillionSections reads
// a file of a million small sections (near the 16 MB limit);
// BM_LoadWildCartMaskCount one whose [Cart Masks] Count names a hundred
// million categories where four are written; BM_LoadManyStations the
// largest station list (10,000 stations, 100,000 keys in one section).
//
//   build/release/bench/bench_settings_load

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/settings/CartMasks.h"
#include "core/settings/GeneralDataSet.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace {

std::string writeSettings(const std::string& name, const std::string& text)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("tallyvox-bench-" + std::to_string(::getpid()) + "-" + name + ".ini");
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

const std::string kCategories = "[Cart Masks]\r\nCount=4\r\n"
                                "Name0=Spots\r\nColor0=clRed\r\nBkColor0=clWhite\r\nMasks0=1###\r\n"
                                "Name1=Music\r\nColor1=clBlue\r\nBkColor1=clWhite\r\nMasks1=2###\r\n"
                                "Name2=News\r\nColor2=clGreen\r\nBkColor2=clWhite\r\nMasks2=3###\r\n"
                                "Name3=Promos\r\nColor3=clNavy\r\nBkColor3=clWhite\r\nMasks3=4###\r\n";

void loadAsACommandDoes(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // One reading, as the commands of tallyvox-cli do.
        const tvx::BufferedIniFile ini(path);
        benchmark::DoNotOptimize(ini.damage());
        tvx::GeneralDataSet stations, categories;
        tvx::loadStationsInfo(stations, ini, tvx::kStationsSection, false);
        tvx::loadCategoryInfo(categories, ini, tvx::kCartMasksSection, false);
        benchmark::DoNotOptimize(categories.count());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_LoadMillionSections(benchmark::State& state)
{
    std::string text = kCategories;
    for (int i = 0; text.size() < tvx::IniFileBase::MaxFileSize - 32; ++i)
        text += "[S" + std::to_string(i) + "]\r\nK=1\r\n";
    loadAsACommandDoes(state, writeSettings("sections", text));
}
BENCHMARK(BM_LoadMillionSections)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadWildCartMaskCount(benchmark::State& state)
{
    std::string text = kCategories;
    text.replace(text.find("Count=4"), 7, "Count=100000000");
    loadAsACommandDoes(state, writeSettings("count", text));
}
BENCHMARK(BM_LoadWildCartMaskCount)->Unit(benchmark::kMillisecond);

void BM_LoadManyStations(benchmark::State& state)
{
    tvx::GeneralDataSet stations;
    for (int i = 0; i < 10000; ++i) {
        tvx::GeneralDataRecord row = tvx::newStationRecord();
        row.setValue(tvx::scName, "Station " + std::to_string(i));
        row.setValue(tvx::scGUID, tvx::newGUID());
        stations.add(std::move(row));
    }
    const std::string path = writeSettings("stations", kCategories);
    if (!tvx::saveStationsInfo(stations, path, tvx::kStationsSection))
        std::abort();
    loadAsACommandDoes(state, path);
}
BENCHMARK(BM_LoadManyStations)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
