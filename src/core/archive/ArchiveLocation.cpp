/*
 * Opens an archive from a location text and takes passwords out of what is shown of one.
 * openArchive expands the location, then hands a PostgreSQL URI to that engine and anything else
 * to SQLite once its folders exist. Both redaction functions get their password positions from
 * passwordSpans, so a further place for a password in a URI has to be added there. Nothing here
 * keeps state between calls.
 */
#include "core/archive/ArchiveStore.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/archive/ArchiveSettings.h"
#include "core/archive/PostgresArchiveStore.h"
#include "core/archive/SqliteArchiveStore.h"

namespace tvx {

namespace {

constexpr std::string_view kHidden = "***";

// The prefix has to be in lower case, since only the text's characters are lowered before
// comparing.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Turns %XX into its byte, so p%40ss gives p@ss. A % without two hex digits after it is copied as
// it stands, so std::stoi gets only digits it can read.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The spans of a URI that hold a password: the user part's after its colon,
// and the values of password= in the query.
std::vector<std::pair<std::size_t, std::size_t>> passwordSpans(std::string_view uri)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string_view::npos)
        return spans;
    const std::size_t authority = scheme + 3;
    std::size_t authorityEnd = uri.find_first_of("/?#", authority);
    if (authorityEnd == std::string_view::npos)
        authorityEnd = uri.size();
    const std::size_t at = uri.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at != std::string_view::npos && at >= authority) {
        const std::size_t colon = uri.find(':', authority);
        if (colon != std::string_view::npos && colon < at && colon + 1 < at)
            spans.emplace_back(colon + 1, at);
    }
    const std::size_t query = uri.find('?', authority);
    if (query != std::string_view::npos) {
        std::size_t p = query + 1;
        while (p < uri.size()) {
            std::size_t end = uri.find_first_of("&#", p);
            if (end == std::string_view::npos)
                end = uri.size();
            const std::string_view pair = uri.substr(p, end - p);
            const std::size_t eq = pair.find('=');
            // The = at index 8 means the name is exactly password, in any case; the span begins
            // right after it, at p + 9.
            if (eq != std::string_view::npos && eq == 8 && startsWithNoCase(pair, "password") && eq + 1 < pair.size())
                spans.emplace_back(p + eq + 1, end);
            if (end >= uri.size() || uri[end] == '#')
                break;
            p = end + 1;
        }
    }
    return spans;
}

} // namespace

bool isPostgresLocation(std::string_view location)
{
    return startsWithNoCase(location, "postgresql://") || startsWithNoCase(location, "postgres://");
}

std::string redactArchiveLocation(std::string_view location)
{
    if (!isPostgresLocation(location))
        return std::string(location);
    std::string out;
    std::size_t from = 0;
    for (const auto& [begin, end] : passwordSpans(location)) {
        // Spans come in ascending order; for one that began inside text already replaced, begin -
        // from would wrap around.
        if (begin < from)
            continue;
        out.append(location.substr(from, begin - from));
        out.append(kHidden);
        from = end;
    }
    out.append(location.substr(from));
    return out;
}

std::string redactArchiveText(std::string_view text, std::string_view location)
{
    std::string out(text);
    if (!isPostgresLocation(location))
        return out;
    const auto replaceAll = [&out](std::string_view what, std::string_view with) {
        // An empty text is found at each position, so the loop below would not end.
        if (what.empty())
            return;
        // The search resumes after the replacement: a password of * would otherwise be found again
        // inside *** without end.
        for (std::size_t p = out.find(what); p != std::string::npos; p = out.find(what, p + with.size()))
            out.replace(p, what.size(), with);
    };
    replaceAll(location, redactArchiveLocation(location));
    for (const auto& [begin, end] : passwordSpans(location)) {
        const std::string_view raw = location.substr(begin, end - begin);
        replaceAll(raw, kHidden);
        // A message may quote the password decoded rather than as the URI spells it.
        replaceAll(percentDecoded(raw), kHidden);
    }
    return out;
}

bool openArchive(const std::string& given, std::unique_ptr<ArchiveStore>& store, std::string& message)
{
    store.reset();
    const std::string location = expandArchiveLocation(given);
    if (location.empty()) {
        message = "No archive location is set.";
        return false;
    }
    if (isPostgresLocation(location))
        return openPostgresArchive(location, store, message);
    const std::filesystem::path folder = std::filesystem::path(location).parent_path();
    // A bare file name has an empty parent path and needs no folder.
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            message = "Unable to create the archive folder " + folder.string() + ": " + error.message();
            return false;
        }
    }
    return openSqliteArchive(location, store, message);
}

} // namespace tvx
