#pragma once
// What the archive tests share: a fresh archive on either engine, and a demo
// program folder whose stations are archived.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/archive/ArchiveIngest.h"
#include "core/archive/ArchiveStore.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx::test {

// The URI of the throwaway PostgreSQL cluster, when the tests run beside one.
std::string testPostgresUri();

// A fresh, empty archive location for the engine ("SQLite": a file in dir;
// "PostgreSQL": a new database of the test cluster). Empty when the engine
// cannot be had here, with why in skip.
std::string freshArchiveLocation(const std::string& engine, const TempDir& dir, std::string& skip);

// Runs one statement on the archive's PostgreSQL database or SQLite file
// (for tests that damage an archive behind the store's back).
bool runOnArchive(const std::string& location, const std::string& sql, std::string& message);

// A demo program folder of three stations (Eastern with daylight saving,
// Sydney, Phoenix without) for the days up to 2 November 2026 (the autumn
// change in Tallahassee on the 1st), and an open archive on the engine the
// test is given.
class DemoArchiveTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the archive again (another connection).
    std::unique_ptr<ArchiveStore> reopen();
    ArchiveIngestSummary ingestAll();
    // The audit file of a station (index) and day.
    std::string auditFile(std::size_t station, DateTime day) const;

    virtual int demoDays() const { return 3; }
    virtual int demoRecords() const { return 1500; }

    TempDir m_dir;
    std::string m_oldFolder;
    std::string m_location;
    GeneralDataSet m_stationRows, m_categories;
    std::vector<ArchiveStation> m_stations;
    std::unique_ptr<ArchiveStore> m_store;
    DateTime m_first = 0, m_last = 0;
};

std::string engineName(const ::testing::TestParamInfo<std::string>& info);

} // namespace tvx::test
