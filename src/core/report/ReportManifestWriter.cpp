// The JSON text of a report manifest.

#include "core/report/ReportManifest.h"

#include "core/util/JsonText.h"

namespace tvx {

namespace {

using Json = nlohmann::ordered_json;

// Strings taken from the manifest pass through here before they enter the JSON, because nlohmann's
// library expects its strings to be UTF-8.
Json text(const std::string& value)
{
    return utf8OrLatin1(value);
}

// The flag decides first. Without it, one source path with a leading slash is enough: "a/b.dat"
// and "/srv/c.dat" together give true. No sources and no flag give false.
bool hasAbsoluteSourcePaths(const ReportManifest& manifest)
{
    if (manifest.AbsoluteSourcePaths)
        return true;
    for (const ManifestFile& source : manifest.Sources)
        if (source.Path.starts_with('/'))
            return true;
    return false;
}

// Starting from array() makes an empty list come out as [] and not as null.
Json textList(const std::vector<std::string>& texts)
{
    Json list = Json::array();
    for (const std::string& value : texts)
        list.push_back(text(value));
    return list;
}

Json fileToJson(const ManifestFile& file)
{
    Json json = Json::object();
    json["path"] = text(file.Path);
    json["size"] = file.Size;
    json["modified"] = text(file.Modified);
    json["sha256"] = text(file.SHA256);
    // The key is written only when there is something to tell, so a reader must treat "damage" as
    // optional.
    if (!file.Damage.empty())
        json["damage"] = text(file.Damage);
    return json;
}

Json zoneToJson(const ManifestReport& report)
{
    Json rules = Json::array();
    for (const ManifestZoneRule& rule : report.ZoneRules) {
        Json r = Json::object();
        r["year"] = rule.Year;
        r["bias"] = rule.Bias;
        r["daylightBias"] = rule.DaylightBias;
        r["daylightStart"] = text(rule.DaylightStart);
        r["standardStart"] = text(rule.StandardStart);
        rules.push_back(std::move(r));
    }
    Json zone = Json::object();
    zone["key"] = text(report.Zone);
    zone["observeDst"] = report.ObserveDST;
    zone["rules"] = std::move(rules);
    return zone;
}

// Keys come out in the order they are assigned here, since ordered_json keeps insertion order.
// Moving a line changes the written text, though not its meaning.
Json reportToJson(const ManifestReport& report)
{
    Json json = Json::object();
    json["file"] = text(report.File);
    json["station"] = text(report.Station);
    json["stationGuid"] = text(report.StationGUID);
    json["firstDay"] = text(report.FirstDay);
    json["lastDay"] = text(report.LastDay);
    json["format"] = text(report.Format);
    json["template"] = text(report.Template);
    Json filters = Json::object();
    filters["cartFilter"] = text(report.CartFilter);
    filters["view"] = text(report.View);
    filters["where"] = text(report.Where);
    filters["showUnknown"] = report.ShowUnknown;
    filters["hideRecId"] = report.HideRecID;
    json["filters"] = std::move(filters);
    json["header"] = report.Header;
    json["suppressDate"] = report.SuppressDate;
    json["zone"] = zoneToJson(report);
    json["rows"] = report.Rows;
    json["size"] = report.Size;
    json["sha256"] = text(report.SHA256);
    // These are plain strings. The entries with size, time and checksum are written once for the
    // whole manifest, by fileToJson.
    json["sources"] = textList(report.Sources);
    return json;
}

} // namespace

// Builds the whole document in memory and returns it as text ending in a newline; nothing is
// written to disk here. The lists start as arrays, so a manifest without failures or missing days
// still has both keys, each with [].
std::string manifestText(const ReportManifest& manifest)
{
    Json json = Json::object();
    json["kind"] = kManifestKind;
    json["version"] = kManifestVersion;
    json["created"] = text(manifest.Created);
    json["program"] = text(manifest.Program);
    Json reports = Json::array();
    for (const ManifestReport& report : manifest.Reports)
        reports.push_back(reportToJson(report));
    json["reports"] = std::move(reports);
    Json sources = Json::array();
    for (const ManifestFile& source : manifest.Sources)
        sources.push_back(fileToJson(source));
    // The manifest's Sources go under "auditFiles", while the key "sources" belongs to the single
    // reports.
    json["auditFiles"] = std::move(sources);
    // One value describes the whole list, so a single absolute path marks the manifest as
    // absolute.
    json["auditFilePaths"] = hasAbsoluteSourcePaths(manifest) ? kManifestAbsolutePaths : kManifestRelativePaths;
    Json failed = Json::array();
    for (const ManifestFailure& failure : manifest.Failed) {
        Json f = Json::object();
        f["station"] = text(failure.Station);
        f["problem"] = text(failure.Problem);
        failed.push_back(std::move(f));
    }
    json["failed"] = std::move(failed);
    Json missing = Json::array();
    for (const ManifestMissingDays& station : manifest.MissingDays) {
        Json m = Json::object();
        m["station"] = text(station.Station);
        m["stationGuid"] = text(station.StationGUID);
        m["days"] = textList(station.Days);
        missing.push_back(std::move(m));
    }
    json["missingDays"] = std::move(missing);
    return jsonText(json, 2) + '\n';
}

} // namespace tvx
