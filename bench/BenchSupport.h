#pragma once
// What the benchmark programs share: generated audit days, a bench station
// in a program folder, writing generated days as audit files, the peak
// memory of the process, and stopping with a reason.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/engine/AuditFileReader.h"
#include "core/engine/AuditFileWriter.h"
#include "core/engine/AuditGenerator.h"
#include "core/settings/IniFile.h"
#include "core/settings/Stations.h"

namespace bench {

[[noreturn]] inline void Fail(const char* program, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    std::exit(1);
}

// A generated day as the reader gives it.
inline tvx::TAuditRecordArray GenerateDay(int records, uint64_t seed)
{
    tvx::TAuditGeneratorOptions options;
    options.Records = records;
    options.Seed = seed;
    tvx::TAuditFileWriter writer;
    for (const auto& r : tvx::GenerateAuditRecords(options))
        writer.Add(r);
    tvx::TAuditRecordArray array;
    std::string message;
    const std::string& bytes = writer.Bytes();
    if (!tvx::ParseAuditBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), array, message))
        std::abort();
    return array;
}

// Writes the generated records of options as an audit file; false with a message.
inline bool WriteGeneratedDay(const tvx::TAuditGeneratorOptions& options, const std::string& fileName,
                              std::string& message)
{
    tvx::TAuditFileWriter writer;
    for (const auto& r : tvx::GenerateAuditRecords(options))
        writer.Add(r);
    return writer.Save(fileName, message);
}

// Saves the one station of a bench program folder ("KBEN Bench", number 7,
// Eastern time observing DST, audit files in home/audit); false on failure.
inline bool SaveBenchStation(const std::string& home, const char* guid)
{
    tvx::TGeneralDataSet stations;
    tvx::TGeneralDataRecord row = tvx::NewStationRecord();
    row.SetValue(tvx::scGUID, std::string(guid));
    row.SetValue(tvx::scName, std::string("KBEN Bench"));
    row.SetValue(tvx::scID, std::string("KBEN-FM"));
    row.SetValue(tvx::scNo, std::string("7"));
    row.SetValue(tvx::scLogPath, home + "/audit");
    row.SetValue(tvx::scTimeZoneName, std::string("Eastern Standard Time"));
    row.SetValue(tvx::scObserveDST, true);
    stations.Add(row);
    return tvx::pSaveStationsInfo(stations, tvx::SettingsPath(), tvx::kStationsSection);
}

// The peak resident set size of this process in MB, from /proc/self/status.
inline double PeakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

} // namespace bench
