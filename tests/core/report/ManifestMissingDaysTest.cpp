// The manifest's list of the days without audit data, per station.

#include <gtest/gtest.h>

#include "core/report/ReportManifest.h"

namespace tvx {
namespace {

TEST(ReportManifest, MissingDaysPerStationRoundTrip)
{
    ReportManifest manifest;
    manifest.MissingDays.push_back({"KTVX 101.5 Tallahassee", "{G}", {"2026-12-15", "2026-12-31"}});
    const std::string text = manifestText(manifest);
    // The key is looked for with its colon, one blank and the bracket, so a change in how the
    // writer spaces its output fails here even if the manifest still reads back.
    EXPECT_NE(text.find("\"missingDays\": ["), std::string::npos) << text;
    EXPECT_NE(text.find("\"2026-12-15\""), std::string::npos) << text;

    std::string problem;
    // A fresh object is filled, so the values checked below can have come from the text alone.
    ReportManifest back;
    ASSERT_TRUE(manifestFromText(text, back, problem)) << problem;
    ASSERT_EQ(back.MissingDays.size(), 1u);
    EXPECT_EQ(back.MissingDays[0].Station, "KTVX 101.5 Tallahassee");
    EXPECT_EQ(back.MissingDays[0].StationGUID, "{G}");
    EXPECT_EQ(back.MissingDays[0].Days, (std::vector<std::string>{"2026-12-15", "2026-12-31"}));
}

} // namespace
} // namespace tvx
