// Fuzz target: any bytes as a report manifest. Reading never faults and
// either refuses the text with a problem or gives a manifest whose reports
// (and audit files, unless it says they are named by absolute paths) stay
// inside its folder; written again and read back, it is the same manifest.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/report/ReportManifest.h"

namespace {

bool staysInside(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        if (path.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tvx::ReportManifest manifest;
    std::string problem;
    if (!tvx::manifestFromText(text, manifest, problem)) {
        Check(!problem.empty());
        return 0;
    }
    for (const tvx::ManifestReport& report : manifest.Reports)
        Check(staysInside(report.File));
    if (!manifest.AbsoluteSourcePaths)
        for (const tvx::ManifestFile& source : manifest.Sources)
            Check(staysInside(source.Path));

    const std::string written = tvx::manifestText(manifest);
    tvx::ReportManifest back;
    Check(tvx::manifestFromText(written, back, problem));
    Check(back.AbsoluteSourcePaths == manifest.AbsoluteSourcePaths);
    Check(back.Reports.size() == manifest.Reports.size() && back.Sources.size() == manifest.Sources.size());
    Check(tvx::manifestText(back) == written);
    return 0;
}
