// The report manifest as JSON text: the bytes written, and how the reader
// refuses texts that are not JSON, or that would make it hold too much.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/report/ReportManifest.h"

namespace tvx {
namespace {

// A manifest with every member, and names that are not plain: quotes,
// backslashes, control characters, DEL, a Latin-1 byte beside UTF-8, and a
// byte sequence that is not UTF-8 (a surrogate) after a valid emoji.
ReportManifest awkwardManifest()
{
    ReportManifest m;
    m.Created = "2026-12-16T04:05:06Z";
    m.Program = "tallyvox-cli 0.1.0";
    ManifestReport r;
    r.File = "KTVX \"101.5\"/121526S7.CSV";
    r.Station = "KTVX Caf\xE9 \xC3\xA9 tab\there\x7F bell\x07";
    r.StationGUID = "{0A1B}";
    r.FirstDay = "2026-12-15";
    r.LastDay = "2026-12-16";
    r.Format = "csv";
    r.Template = "Spots\\Night";
    r.CartFilter = "Music";
    r.View = "Errors";
    r.Where = "Status <> 'ok'\r\n/";
    r.Header = true;
    r.HideRecID = true;
    r.Zone = "Mountain Standard Time";
    r.ObserveDST = true;
    r.ZoneRules = {{2026, 420, -60, "M3.2.0/02:00", "M11.1.0/02:00"}};
    r.Rows = 9007199254740991ULL;
    r.SHA256 = std::string(64, 'a');
    r.Sources = {"audit/121526S7.ADT", "\xF0\x9F\x98\x80\xED\xA0\x80"};
    m.Reports.push_back(r);
    m.Sources.push_back({"audit/121526S7.ADT", 123456, "2026-12-16T00:00:00Z", std::string(64, 'f'), ""});
    m.Sources.push_back({"audit/121626S7.ADT", 0, "", std::string(64, 'b'),
                         "The audit file for 12/16/2026 is damaged near record 3."});
    m.Failed.push_back({"2TVX Sydney", "no audit file"});
    m.MissingDays.push_back({"KPHX", "{G}", {"2026-12-15"}});
    m.MissingDays.push_back({"Empty", "", {}});
    return m;
}

// The bytes of a manifest are those every earlier version wrote: members in
// their order, two spaces of indent, escapes as here, Latin-1 bytes as UTF-8.
TEST(ReportManifestText, WritesTheSameBytesAsEver)
{
    const std::string expected =
        R"json({
  "kind": "tallyvox-report-manifest",
  "version": 1,
  "created": "2026-12-16T04:05:06Z",
  "program": "tallyvox-cli 0.1.0",
  "reports": [
    {
      "file": "KTVX \"101.5\"/121526S7.CSV",
      "station": "KTVX Caf)json"
        "\xC3\xA9"
        R"json( )json"
        "\xC3\xA9"
        R"json( tab\there\u007f bell\u0007",
      "stationGuid": "{0A1B}",
      "firstDay": "2026-12-15",
      "lastDay": "2026-12-16",
      "format": "csv",
      "template": "Spots\\Night",
      "filters": {
        "cartFilter": "Music",
        "view": "Errors",
        "where": "Status <> 'ok'\r\n/",
        "showUnknown": false,
        "hideRecId": true
      },
      "header": true,
      "suppressDate": false,
      "zone": {
        "key": "Mountain Standard Time",
        "observeDst": true,
        "rules": [
          {
            "year": 2026,
            "bias": 420,
            "daylightBias": -60,
            "daylightStart": "M3.2.0/02:00",
            "standardStart": "M11.1.0/02:00"
          }
        ]
      },
      "rows": 9007199254740991,
      "size": 0,
      "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
      "sources": [
        "audit/121526S7.ADT",
        ")json"
        "\xF0\x9F\x98\x80"
        "\xC3\xAD"
        "\xC2\xA0"
        "\xC2\x80"
        R"json("
      ]
    }
  ],
  "auditFiles": [
    {
      "path": "audit/121526S7.ADT",
      "size": 123456,
      "modified": "2026-12-16T00:00:00Z",
      "sha256": "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
    },
    {
      "path": "audit/121626S7.ADT",
      "size": 0,
      "modified": "",
      "sha256": "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "damage": "The audit file for 12/16/2026 is damaged near record 3."
    }
  ],
  "auditFilePaths": "relative",
  "failed": [
    {
      "station": "2TVX Sydney",
      "problem": "no audit file"
    }
  ],
  "missingDays": [
    {
      "station": "KPHX",
      "stationGuid": "{G}",
      "days": [
        "2026-12-15"
      ]
    },
    {
      "station": "Empty",
      "stationGuid": "",
      "days": []
    }
  ]
}
)json";
    EXPECT_EQ(manifestText(awkwardManifest()), expected);
}

TEST(ReportManifestText, ReadsBackWhatItWrote)
{
    const ReportManifest m = awkwardManifest();
    const std::string text = manifestText(m);
    ReportManifest back;
    std::string problem;
    ASSERT_TRUE(manifestFromText(text, back, problem)) << problem;
    ASSERT_EQ(back.Reports.size(), 1u);
    const ManifestReport& r = back.Reports[0];
    EXPECT_EQ(r.File, m.Reports[0].File);
    EXPECT_EQ(r.Station, "KTVX Caf\xC3\xA9 \xC3\xA9 tab\there\x7F bell\x07");
    EXPECT_EQ(r.Where, m.Reports[0].Where);
    EXPECT_EQ(r.Rows, 9007199254740991ULL);
    ASSERT_EQ(r.ZoneRules.size(), 1u);
    EXPECT_EQ(r.ZoneRules[0].DaylightBias, -60);
    EXPECT_EQ(r.ZoneRules[0].StandardStart, "M11.1.0/02:00");
    EXPECT_TRUE(r.HideRecID);
    EXPECT_FALSE(r.ShowUnknown);
    ASSERT_EQ(back.Sources.size(), 2u);
    EXPECT_EQ(back.Sources[1].Damage, m.Sources[1].Damage);
    EXPECT_FALSE(back.AbsoluteSourcePaths);
    ASSERT_EQ(back.MissingDays.size(), 2u);
    EXPECT_TRUE(back.MissingDays[1].Days.empty());
    EXPECT_EQ(manifestText(back), text);
}

// Members a manifest does not have are read past wherever they are, even
// when given twice; escapes and surrogate pairs read as the characters they
// stand for.
TEST(ReportManifestText, ReadsPastWhatItDoesNotKnow)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(manifestText(awkwardManifest()));
    json["note"] = {{"nested", {1, {{"deep", nullptr}}, "x"}}};
    json["reports"][0]["extra"] = {true, false};
    json["reports"][0]["zone"]["rules"][0]["comment"] = "ignored";
    std::string text = json.dump(1);
    text.insert(1, R"("note": 1, "note": [2],)");
    const std::size_t station = text.find("\"KTVX Caf");
    text.replace(station, text.find('"', station + 1) - station + 1, R"("\u00e9\/\ud83d\ude00")");

    ReportManifest back;
    std::string problem;
    ASSERT_TRUE(manifestFromText(text, back, problem)) << problem;
    ASSERT_EQ(back.Reports.size(), 1u);
    EXPECT_EQ(back.Reports[0].Station, "\xC3\xA9/\xF0\x9F\x98\x80");
    EXPECT_EQ(back.Reports[0].ZoneRules.size(), 1u);
    EXPECT_EQ(back.Sources.size(), 2u);
}

// A text that is not JSON is refused with where the reader stopped and what
// it found there.
TEST(ReportManifestText, RefusesWhatIsNotJson)
{
    struct Case {
        std::string Text;
        const char* Problem;
    };
    const Case cases[] = {
        {"", "line 1, column 1: the text ends where a value should be"},
        {"[1,", "line 1, column 4: the text ends where a value should be"},
        {"{\"a\": 1,}", "line 1, column 9: a member name in double quotes expected"},
        {"{\"kind\": \"tallyvox-report-manifest\", \"version\": 1,",
         "line 1, column 51: a member name in double quotes expected"},
        {"[1 2]", "line 1, column 4: ',' or ']' expected"},
        {"{\"a\" \"b\"}", "line 1, column 6: ':' expected after a member name"},
        {"{\"a\": 1   ]", "line 1, column 11: ',' or '}' expected"},
        {"\"open", "line 1, column 6: the text ends inside a string"},
        {"\"a\nb\"", "line 1, column 3: a control character inside a string"},
        {"\"\\x\"", "line 1, column 3: an unknown escape in a string"},
        {"\"\\u12\"", "line 1, column 6: four hex digits expected after \\u"},
        {"\"\\ud800\"", "line 1, column 8: a lone surrogate in a \\u escape"},
        {"\"\xE9\"", "line 1, column 3: text that is not UTF-8"},
        {"[01]", "line 1, column 2: a number with a leading zero"},
        {"1.", "line 1, column 3: digits expected after the decimal point"},
        {"1e+", "line 1, column 4: digits expected in the exponent"},
        {"-", "line 1, column 2: a value expected"},
        {"[\n  1,\n  x]", "line 3, column 3: a value expected"},
        {"[\"a\", tru]", "line 1, column 10: unknown word"},
        {"{} {}", "line 1, column 4: text after the end of the value"},
        // The parser underneath takes a NUL byte for the end of the text.
        {std::string("{}\0{}", 5), "line 1, column 3: text after the end of the value"},
        {std::string("{}\0", 3), "line 1, column 3: text after the end of the value"},
        {std::string("[\0]", 3), "line 1, column 2: a value expected"},
        {"[1e400]", "line 1, column 6: a number too large to read"},
        {std::string(65, '[') + std::string(65, ']'), "line 1, column 65: nested too deeply"},
        {R"({"kind": "tallyvox-report-manifest", "kind": "x"})", "line 1, column 43: a member name given twice"},
        {R"({"reports": [{"zone": {"rules": [{"year": 1, "year": 2}]}}]})",
         "line 1, column 51: a member name given twice"},
    };
    for (const Case& c : cases) {
        ReportManifest manifest;
        std::string problem;
        EXPECT_FALSE(manifestFromText(c.Text, manifest, problem)) << c.Text;
        EXPECT_EQ(problem, c.Problem) << c.Text;
    }
    // 64 levels are JSON enough; not a manifest, though.
    ReportManifest manifest;
    std::string problem;
    EXPECT_FALSE(manifestFromText(std::string(64, '[') + std::string(64, ']'), manifest, problem));
    EXPECT_EQ(problem.rfind("not a report manifest", 0), 0u) << problem;
}

// What the reader keeps is bounded by the size of the text: report entries
// of two bytes each ("{}") would each take hundreds of bytes, so a text of
// many is refused while they are read, whereas a manifest of as many real
// entries is read whole.
TEST(ReportManifestText, HoldsNoMoreThanAFewTimesTheText)
{
    std::string dense = R"({"kind": "tallyvox-report-manifest", "version": 1, "reports": [{})";
    for (int i = 0; i < 20000; ++i)
        dense += ",{}";
    dense += R"(], "auditFiles": []})";
    ReportManifest manifest;
    std::string problem;
    EXPECT_FALSE(manifestFromText(dense, manifest, problem));
    EXPECT_NE(problem.find("more values than a text of this size can hold"), std::string::npos) << problem;

    ReportManifest many = awkwardManifest();
    many.Failed.assign(20000, {"KTVX", "no audit file"});
    ASSERT_TRUE(manifestFromText(manifestText(many), manifest, problem)) << problem;
    EXPECT_EQ(manifest.Failed.size(), 20000u);
}

} // namespace
} // namespace tvx
