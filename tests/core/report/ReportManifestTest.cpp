// The report manifest: its JSON form and the check of the files it lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include <nlohmann/json.hpp>

#include "TestFiles.h"
#include "core/report/ReportManifest.h"
#include "core/util/FileDigest.h"

namespace tvx {
namespace {

using Json = nlohmann::ordered_json;

// A manifest's JSON, to spoil it in ways the writer never would.
Json manifestJson(const ReportManifest& manifest)
{
    // Starts from the writer's own output, so a test that changes one value knows that the rest is
    // valid.
    return Json::parse(manifestText(manifest));
}

bool manifestFromJson(const Json& json, ReportManifest& manifest, std::string& problem)
{
    // Goes back through text, so the changed values meet the same parsing as a manifest read from
    // disk.
    return manifestFromText(json.dump(2), manifest, problem);
}

// A manifest of one report in folder "KTVX" and one audit file, as a run
// would leave them.
struct ManifestFixture {
    test::TempDir dir;
    std::string reportPath, auditPath;
    ReportManifest manifest;

    // Uses EXPECT because a fatal ASSERT contains a return statement that does not compile in a
    // constructor. A failure here is reported, but the test goes on with the fixture.
    ManifestFixture()
    {
        std::filesystem::create_directories(dir.file("KTVX"));
        reportPath = dir.write("KTVX/031524S7.CSV", "\"00:00:01\",\"ok\"\r\n");
        auditPath = dir.write("031524S7.ADT", std::string(300, '\x01'));
        ManifestReport report;
        // The report is named relative to the manifest's folder, while the audit file below keeps
        // its full path. The tests of auditFilePaths depend on that difference.
        report.File = "KTVX/031524S7.CSV";
        report.Station = "KTVX 101.5 Tallahassee";
        report.StationGUID = "{G}";
        report.FirstDay = report.LastDay = "2024-03-15";
        report.Format = "csv";
        report.Template = "Spots";
        report.CartFilter = "Music";
        report.Where = "Status <> 'ok'";
        report.Header = true;
        report.Zone = "Eastern Standard Time";
        report.ObserveDST = true;
        report.ZoneRules = zoneRulesForYears(report.Zone, 2024, 2024);
        report.Rows = 1;
        ManifestFile facts;
        std::string error;
        EXPECT_TRUE(describeFile(reportPath, facts, error)) << error;
        // Copied at once, because facts is filled again for the audit file below.
        report.Size = facts.Size;
        report.SHA256 = facts.SHA256;
        // Names the audit file by the same path as its entry in the manifest's Sources.
        report.Sources = {auditPath};
        manifest.Reports.push_back(report);
        EXPECT_TRUE(describeFile(auditPath, facts, error)) << error;
        manifest.Sources.push_back(facts);
        manifest.Created = "2024-03-16T00:00:00Z";
    }
};

TEST(ReportManifest, RecordsTheFactsOfEachFile)
{
    ManifestFixture f;
    const ManifestFile& audit = f.manifest.Sources.front();
    EXPECT_EQ(audit.Size, 300u);
    EXPECT_EQ(audit.SHA256, sha256Hex(std::string(300, '\x01')));
    struct stat info {};
    ASSERT_EQ(::stat(f.auditPath.c_str(), &info), 0);
    // Compared with what the system reports for the file, as the time of writing cannot be known
    // in advance. The fixed values below check the conversion itself.
    EXPECT_EQ(audit.Modified, utcTimestamp(info.st_mtim.tv_sec));
    EXPECT_EQ(utcTimestamp(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utcTimestamp(1710460800), "2024-03-15T00:00:00Z");
    // The rule of the year: US Eastern, second Sunday of March to first Sunday of November.
    const ManifestReport& report = f.manifest.Reports.front();
    ASSERT_EQ(report.ZoneRules.size(), 1u);
    // The bias is in minutes and positive west of Greenwich: 5 hours of 60 minutes for Eastern
    // standard time.
    EXPECT_EQ(report.ZoneRules[0].Bias, 300);
    // Reads as month 3, second week, day 0 (Sunday), at 02:00.
    EXPECT_EQ(report.ZoneRules[0].DaylightStart, "M3.2.0/02:00");
    EXPECT_EQ(report.ZoneRules[0].StandardStart, "M11.1.0/02:00");
}

TEST(ReportManifest, JsonRoundTrip)
{
    ManifestFixture f;
    f.manifest.Failed.push_back({"2TVX Sydney", "no audit file"});
    const std::string text = manifestText(f.manifest);
    // Looks for the key names in the text itself. The round trip below would still pass if a key
    // were renamed in both the writer and the reader, but manifests already written could then no
    // longer be read.
    for (const char* expected :
         {"\"kind\": \"tallyvox-report-manifest\"", "\"file\": \"KTVX/031524S7.CSV\"", "\"format\": \"csv\"",
          "\"template\": \"Spots\"", "\"cartFilter\": \"Music\"", "\"where\": \"Status <> 'ok'\"",
          "\"key\": \"Eastern Standard Time\"", "\"observeDst\": true", "\"daylightStart\": \"M3.2.0/02:00\"",
          "\"rows\": 1", "\"auditFiles\": [", "\"modified\": \""})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    std::string problem;
    ReportManifest back;
    ASSERT_TRUE(manifestFromText(text, back, problem)) << problem;
    ASSERT_EQ(back.Reports.size(), 1u);
    const ManifestReport& r = back.Reports[0];
    const ManifestReport& was = f.manifest.Reports[0];
    EXPECT_EQ(r.File, was.File);
    EXPECT_EQ(r.Station, was.Station);
    EXPECT_EQ(r.Where, was.Where);
    EXPECT_EQ(r.SHA256, was.SHA256);
    EXPECT_EQ(r.Size, was.Size);
    EXPECT_EQ(r.Sources, was.Sources);
    EXPECT_EQ(r.ZoneRules.size(), 1u);
    EXPECT_TRUE(r.Header);
    ASSERT_EQ(back.Sources.size(), 1u);
    EXPECT_EQ(back.Sources[0].Modified, f.manifest.Sources[0].Modified);
    ASSERT_EQ(back.Failed.size(), 1u);
    EXPECT_EQ(back.Failed[0].Station, "2TVX Sydney");
}

// A damaged audit file's entry says what is wrong with it; a sound one's
// entry is as it always was.
TEST(ReportManifest, DamagedAuditFileIsNamedInItsEntry)
{
    ManifestFixture f;
    // An undamaged file has no damage key at all, not an empty one.
    EXPECT_EQ(manifestText(f.manifest).find("\"damage\""), std::string::npos);

    const std::string sentence =
        "The audit file for 03/15/2024 is damaged near record 666 (after 14:03:12); records there may be missing or wrong.";
    f.manifest.Sources[0].Damage = sentence;
    const std::string text = manifestText(f.manifest);
    EXPECT_NE(text.find("\"damage\": \"" + sentence + "\""), std::string::npos) << text;
    std::string problem;
    ReportManifest back;
    ASSERT_TRUE(manifestFromText(text, back, problem)) << problem;
    ASSERT_EQ(back.Sources.size(), 1u);
    EXPECT_EQ(back.Sources[0].Damage, sentence);
}

TEST(ReportManifest, RefusesWhatItCannotTrust)
{
    ManifestFixture f;
    struct Case {
        const char* Name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*Spoil)(Json&);
        const char* Problem;
    };
    // Several cases have the right key with the wrong kind of value. The JSON library would turn
    // 1.5 into the integer 1 without complaint, and a year of -6.07778e+89 fits no integer type,
    // so the reader has to check the kind of number before converting it. The path in "outside"
    // enters KTVX and then climbs two levels, ending above the manifest's folder.
    const Case cases[] = {
        {"kind", [](Json& j) { j["kind"] = "other"; }, "not a report manifest"},
        {"version", [](Json& j) { j["version"] = 2; }, "another version"},
        {"version text", [](Json& j) { j["version"] = "1"; }, "another version"},
        {"no lists", [](Json& j) { j["reports"] = nullptr; }, "without its"},
        {"outside", [](Json& j) { j["reports"][0]["file"] = "KTVX/../../etc/passwd"; },
         "outside the manifest's folder"},
        {"zone rule", [](Json& j) { j["reports"][0]["zone"]["rules"] = Json::array({{{"year", -6.07778e+89}}}); },
         "a zone rule whose year or bias is not a whole number"},
        {"row count", [](Json& j) { j["reports"][0]["rows"] = 1.5; }, "a report entry without"},
        {"size text", [](Json& j) { j["reports"][0]["size"] = "18"; }, "a report entry without"},
        {"digest", [](Json& j) { j["auditFiles"][0]["sha256"] = "abc"; }, "audit file entry"},
        {"audit file not an object", [](Json& j) { j["auditFiles"][0] = 7; }, "audit file entry"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the changes do not add up and each refusal has a
        // single cause.
        Json json = manifestJson(f.manifest);
        c.Spoil(json);
        ReportManifest back;
        std::string problem;
        EXPECT_FALSE(manifestFromJson(json, back, problem)) << c.Name;
        EXPECT_NE(problem.find(c.Problem), std::string::npos) << c.Name << ": " << problem;
    }
}

TEST(ReportManifest, CheckFindsChangedAndMissingFiles)
{
    ManifestFixture f;
    // The folder passed here is where the report's relative name is looked up.
    ManifestCheckResult result = checkManifest(f.manifest, f.dir.Path());
    EXPECT_EQ(result.ReportsChecked, 1u);
    EXPECT_EQ(result.SourcesChecked, 1u);
    EXPECT_TRUE(result.Findings.empty());

    // The same size, one byte different.
    f.dir.write("KTVX/031524S7.CSV", "\"00:00:02\",\"ok\"\r\n");
    // The audit file's time moved, its bytes the same.
    const utimbuf times{1000000000, 1000000000};
    // One thousand million seconds after 1970 is 2001-09-09T01:46:40Z, the time expected in the
    // finding below.
    ASSERT_EQ(::utime(f.auditPath.c_str(), &times), 0);
    result = checkManifest(f.manifest, f.dir.Path());
    // Findings come with reports first and audit files after them; the indexes below rely on it.
    ASSERT_EQ(result.Findings.size(), 2u);
    EXPECT_EQ(result.Findings[0].What, ManifestFinding::Kind::Changed);
    EXPECT_TRUE(result.Findings[0].IsReport);
    EXPECT_EQ(result.Findings[0].Path, "KTVX/031524S7.CSV");
    // The size is unchanged, so only the digest can reveal the edit.
    EXPECT_EQ(result.Findings[0].Detail, "SHA-256 differs");
    EXPECT_FALSE(result.Findings[1].IsReport);
    EXPECT_EQ(result.Findings[1].Path, f.auditPath);
    // A moved modification time is a finding for an audit file even when its bytes are the same.
    EXPECT_NE(result.Findings[1].Detail.find("modified 2001-09-09T01:46:40Z"), std::string::npos)
        << result.Findings[1].Detail;

    std::filesystem::remove(f.reportPath);
    std::filesystem::remove(f.auditPath);
    result = checkManifest(f.manifest, f.dir.Path());
    // A missing file gives one finding, not further ones for its size or digest.
    ASSERT_EQ(result.Findings.size(), 2u);
    EXPECT_EQ(result.Findings[0].What, ManifestFinding::Kind::Missing);
    EXPECT_EQ(result.Findings[1].What, ManifestFinding::Kind::Missing);
}

// Audit files are named as reports are: relative to the manifest's folder,
// never outside it, unless the manifest was written with absolute paths.
TEST(ReportManifest, AuditFilePathsStayInTheFolderUnlessWrittenAbsolute)
{
    ManifestFixture f;
    Json json = manifestJson(f.manifest);
    // The writer chose this from the path of the audit file, which the fixture stores in full.
    EXPECT_EQ(json["auditFilePaths"], "absolute");
    ReportManifest back;
    std::string problem;
    ASSERT_TRUE(manifestFromJson(json, back, problem)) << problem;
    EXPECT_TRUE(back.AbsoluteSourcePaths);

    // Relative: checked in the manifest's folder.
    f.manifest.Sources[0].Path = "031524S7.ADT";
    json = manifestJson(f.manifest);
    EXPECT_EQ(json["auditFilePaths"], "relative");
    ASSERT_TRUE(manifestFromJson(json, back, problem)) << problem;
    EXPECT_TRUE(checkManifest(back, f.dir.Path()).Findings.empty());

    for (const char* outside : {"../031524S7.ADT", "KTVX/../../031524S7.ADT", "/etc/passwd", ".."}) {
        SCOPED_TRACE(outside);
        f.manifest.Sources[0].Path = outside;
        json = manifestJson(f.manifest);
        // Set by hand, because the writer would mark a path such as /etc/passwd as absolute and
        // the reader would then accept it.
        json["auditFilePaths"] = "relative";
        EXPECT_FALSE(manifestFromJson(json, back, problem));
        EXPECT_EQ(problem, std::string("an audit file outside the manifest's folder: ") + outside);
        // The same path is accepted once the manifest declares its paths absolute, so the refusal
        // above comes from the combination and not from the path alone.
        json["auditFilePaths"] = "absolute";
        EXPECT_TRUE(manifestFromJson(json, back, problem)) << problem;
    }
}

// A manifest file is read only when it is a plain file of at most 64 MB: a
// larger one is refused unread (its size is all that is looked at), a FIFO
// does not block.
TEST(ReportManifest, ReadingTheFileIsBounded)
{
    ManifestFixture f;
    const std::string path = f.dir.write("manifest.json", manifestText(f.manifest));
    ReportManifest back;
    std::string problem;
    ASSERT_TRUE(readManifestFile(path, back, problem)) << problem;
    EXPECT_EQ(back.Reports.size(), 1u);

    const std::string large = f.dir.write("large.json", "[");
    // Grows the file to one byte over the limit by setting its size; the part after the bracket
    // reads as zero bytes.
    std::filesystem::resize_file(large, kMaxManifestSize + 1);
    EXPECT_FALSE(readManifestFile(large, back, problem));
    EXPECT_NE(problem.find("larger than 64 MB"), std::string::npos) << problem;

    const std::string fifo = f.dir.file("fifo.json");
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // does here. A reader that opened it that way before checking what it is would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readManifestFile(fifo, back, problem));
    EXPECT_EQ(problem, "not a file");
}

} // namespace
} // namespace tvx
