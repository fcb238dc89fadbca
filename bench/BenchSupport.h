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

[[noreturn]] inline void fail(const char* program, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    std::exit(1);
}

// A generated day as the reader gives it.
inline tvx::AuditRecordArray generateDay(int records, uint64_t seed)
{
    tvx::AuditGeneratorOptions options;
    options.Records = records;
    options.Seed = seed;
    tvx::AuditFileWriter writer;
    for (const auto& r : tvx::generateAuditRecords(options))
        writer.add(r);
    tvx::AuditRecordArray array;
    std::string message;
    const std::string& bytes = writer.bytes();
    if (!tvx::parseAuditBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), array, message))
        std::abort();
    return array;
}

// Writes the generated records of options as an audit file; false with a message.
inline bool writeGeneratedDay(const tvx::AuditGeneratorOptions& options, const std::string& fileName,
                              std::string& message)
{
    tvx::AuditFileWriter writer;
    for (const auto& r : tvx::generateAuditRecords(options))
        writer.add(r);
    return writer.save(fileName, message);
}

// Saves the one station of a bench program folder ("KBEN Bench", number 7,
// Eastern time observing DST, audit files in home/audit); false on failure.
inline bool saveBenchStation(const std::string& home, const char* guid)
{
    tvx::GeneralDataSet stations;
    tvx::GeneralDataRecord row = tvx::newStationRecord();
    row.setValue(tvx::scGUID, std::string(guid));
    row.setValue(tvx::scName, std::string("KBEN Bench"));
    row.setValue(tvx::scID, std::string("KBEN-FM"));
    row.setValue(tvx::scNo, std::string("7"));
    row.setValue(tvx::scLogPath, home + "/audit");
    row.setValue(tvx::scTimeZoneName, std::string("Eastern Standard Time"));
    row.setValue(tvx::scObserveDST, true);
    stations.add(row);
    return tvx::saveStationsInfo(stations, tvx::settingsPath(), tvx::kStationsSection);
}

// The peak resident set size of this process in MB, from /proc/self/status.
inline double peakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

} // namespace bench
