// Reading a report manifest. nlohmann/json's SAX parser hands each member and
// value to a handler that keeps only what a manifest holds, in drafts that
// are checked once the whole text is read (so a manifest is refused for the
// same first fault whatever the order of its members). Members it does not
// know are read past and not kept; what it keeps is charged against a budget
// of a few bytes for each byte of the text, so no text makes it hold much
// more than the text itself.

#include "core/report/ReportManifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

namespace tvx {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kHeldBytesPerTextByte = 4;
constexpr std::size_t kHeldBytesOfAnyText = 1u << 20;

// The JSON parser's own problems, as the manifest's reader words them.
constexpr const char* kValueExpected = "a value expected";
constexpr const char* kTextEndsBeforeValue = "the text ends where a value should be";
constexpr const char* kTextAfterValue = "text after the end of the value";
constexpr const char* kNestedTooDeeply = "nested too deeply";
constexpr const char* kNameGivenTwice = "a member name given twice";
constexpr const char* kTooMuchForTheText = "more values than a text of this size can hold";

// "line L, column C: " of the byte at index (the end of the text past it).
std::string where(std::string_view text, std::size_t index)
{
    const std::string_view before = text.substr(0, std::min(index, text.size()));
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = index - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// What the parser found wrong, from its exception text: a fault of a token
// (its lexer's message, followed by "; last read: '...'") or of the order of
// tokens ("while parsing <context> - unexpected <token>; expected <token>").
// index comes in as the byte the parser read last and goes out as the byte
// the problem is at.
std::string parserProblem(std::string_view text, const std::string& what, const std::string& lastToken,
                          std::size_t& index)
{
    const auto has = [&what](const char* part) { return what.find(part) != std::string::npos; };
    if (has("number overflow"))
        return "a number too large to read";
    if (has("; last read: '")) {
        struct Wording {
            const char* Lexer;
            const char* Ours;
        };
        static constexpr Wording kWordings[] = {
            {"control character", "a control character inside a string"},
            {"missing closing quote", "the text ends inside a string"},
            {"forbidden character after backslash", "an unknown escape in a string"},
            {"must be followed by 4 hex digits", "four hex digits expected after \\u"},
            {"surrogate", "a lone surrogate in a \\u escape"},
            {"ill-formed UTF-8", "text that is not UTF-8"},
            {"expected digit after '.'", "digits expected after the decimal point"},
            {"after exponent", "digits expected in the exponent"},
        };
        for (const Wording& wording : kWordings)
            if (has(wording.Lexer))
                return wording.Ours;
        // A word that starts as true, false or null and then goes astray;
        // any other byte where a value should be is no word at all.
        if (has("invalid literal") && index > 0 && index <= text.size() &&
            std::isalpha(static_cast<unsigned char>(text[index - 1])))
            return "unknown word";
        return kValueExpected;
    }
    // A string, number or word that came where it may not is placed at its
    // first byte; punctuation and the end of the text are one byte long.
    const bool wholeToken = has("unexpected string literal") || has("unexpected number literal") ||
                            has("unexpected 'true'") || has("unexpected 'false'") || has("unexpected 'null'");
    if (wholeToken && !lastToken.empty())
        index = index + 1 >= lastToken.size() ? index + 1 - lastToken.size() : 0;
    // "01" reads as the number 0 followed by the number 1.
    if (has("unexpected number literal") && index > 0 && index <= text.size() &&
        std::isdigit(static_cast<unsigned char>(text[index - 1])) && !lastToken.empty() &&
        std::isdigit(static_cast<unsigned char>(lastToken.front()))) {
        --index;
        return "a number with a leading zero";
    }
    if (has("while parsing object key"))
        return "a member name in double quotes expected";
    if (has("while parsing object separator"))
        return "':' expected after a member name";
    if (has("while parsing object -"))
        return "',' or '}' expected";
    if (has("while parsing array"))
        return "',' or ']' expected";
    if (has("; expected end of input"))
        return kTextAfterValue;
    // The parser takes a NUL byte for the end of the text.
    if (has("unexpected end of input") && index >= text.size())
        return kTextEndsBeforeValue;
    return kValueExpected;
}

// An iterator over the text that notes how far the parser has read, so that a
// problem the handler finds can be placed in the text.
class TrackedIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedIterator() = default;
    TrackedIterator(const char* at, const char** furthest) : m_at(at), m_furthest(furthest) {}

    reference operator*() const { return *m_at; }
    TrackedIterator& operator++()
    {
        ++m_at;
        if (m_at > *m_furthest)
            *m_furthest = m_at;
        return *this;
    }
    TrackedIterator operator++(int)
    {
        TrackedIterator was = *this;
        ++*this;
        return was;
    }
    bool operator==(const TrackedIterator& other) const { return m_at == other.m_at; }

private:
    const char* m_at = nullptr;
    const char** m_furthest = nullptr;
};

// A zone rule as read; a member that is missing or not a number reads as 0.
struct RuleDraft {
    double Year = 0, Bias = 0, DaylightBias = 0;
    std::string DaylightStart, StandardStart;
};

// Counts as read: empty when missing or not a number.
struct ReportDraft {
    ManifestReport Report;
    std::optional<double> Rows, Size;
    std::vector<RuleDraft> Rules;
};

struct FileDraft {
    ManifestFile File;
    std::optional<double> Size;
};

struct ManifestDraft {
    std::string Kind;
    std::optional<double> Version;
    std::string Created, Program, AuditFilePaths;
    bool HasReports = false, HasAuditFiles = false;
    std::vector<ReportDraft> Reports;
    std::vector<FileDraft> Sources;
    std::vector<ManifestFailure> Failed;
    std::vector<ManifestMissingDays> MissingDays;
};

// The members a manifest has, each known by the object it is in.
enum class Field {
    Unknown,
    Kind, Version, Created, Program, Reports, AuditFiles, AuditFilePaths, Failed, MissingDays,
    File, Station, StationGuid, FirstDay, LastDay, Format, Template, Filters, Header, SuppressDate, Zone,
    Rows, Size, Sha256, Sources,
    CartFilter, View, Where, ShowUnknown, HideRecId,
    ZoneKey, ObserveDst, Rules,
    Year, Bias, DaylightBias, DaylightStart, StandardStart,
    SourcePath, SourceSize, Modified, SourceSha256, Damage,
    FailedStation, Problem,
    MissingStation, MissingStationGuid, Days,
};

// The objects and lists of a manifest; Skipped is anything else, read past.
enum class Node {
    Manifest, Reports, Report, Filters, Zone, Rules, Rule, ReportSources, AuditFiles, AuditFile, Failed, Failure,
    MissingDays, Missing, Days, Skipped,
};

struct Member {
    std::string_view Name;
    Field What;
};

constexpr Member kManifestMembers[] = {
    {"kind", Field::Kind}, {"version", Field::Version}, {"created", Field::Created}, {"program", Field::Program},
    {"reports", Field::Reports}, {"auditFiles", Field::AuditFiles}, {"auditFilePaths", Field::AuditFilePaths},
    {"failed", Field::Failed}, {"missingDays", Field::MissingDays},
};
constexpr Member kReportMembers[] = {
    {"file", Field::File}, {"station", Field::Station}, {"stationGuid", Field::StationGuid},
    {"firstDay", Field::FirstDay}, {"lastDay", Field::LastDay}, {"format", Field::Format},
    {"template", Field::Template}, {"filters", Field::Filters}, {"header", Field::Header},
    {"suppressDate", Field::SuppressDate}, {"zone", Field::Zone}, {"rows", Field::Rows}, {"size", Field::Size},
    {"sha256", Field::Sha256}, {"sources", Field::Sources},
};
constexpr Member kFilterMembers[] = {
    {"cartFilter", Field::CartFilter}, {"view", Field::View}, {"where", Field::Where},
    {"showUnknown", Field::ShowUnknown}, {"hideRecId", Field::HideRecId},
};
constexpr Member kZoneMembers[] = {{"key", Field::ZoneKey}, {"observeDst", Field::ObserveDst}, {"rules", Field::Rules}};
constexpr Member kRuleMembers[] = {
    {"year", Field::Year}, {"bias", Field::Bias}, {"daylightBias", Field::DaylightBias},
    {"daylightStart", Field::DaylightStart}, {"standardStart", Field::StandardStart},
};
constexpr Member kAuditFileMembers[] = {
    {"path", Field::SourcePath}, {"size", Field::SourceSize}, {"modified", Field::Modified},
    {"sha256", Field::SourceSha256}, {"damage", Field::Damage},
};
constexpr Member kFailureMembers[] = {{"station", Field::FailedStation}, {"problem", Field::Problem}};
constexpr Member kMissingMembers[] = {
    {"station", Field::MissingStation}, {"stationGuid", Field::MissingStationGuid}, {"days", Field::Days},
};

std::span<const Member> membersOf(Node node)
{
    switch (node) {
    case Node::Manifest: return kManifestMembers;
    case Node::Report: return kReportMembers;
    case Node::Filters: return kFilterMembers;
    case Node::Zone: return kZoneMembers;
    case Node::Rule: return kRuleMembers;
    case Node::AuditFile: return kAuditFileMembers;
    case Node::Failure: return kFailureMembers;
    case Node::Missing: return kMissingMembers;
    default: return {};
    }
}

// A value that is not an object or a list.
struct Scalar {
    enum class Type { Null, Bool, Number, String };
    Type What = Type::Null;
    bool Bool = false;
    double Number = 0;
    std::string* Text = nullptr;
};

class ManifestHandler {
public:
    ManifestHandler(std::string_view text, const char* const* furthest)
        : m_text(text), m_furthest(furthest), m_budget(text.size() * kHeldBytesPerTextByte + kHeldBytesOfAnyText)
    {
    }

    ManifestDraft& draft() { return m_draft; }
    const std::string& problem() const { return m_problem; }

    // The parser's events.
    bool null() { return scalar({}); }
    bool boolean(bool value) { return scalar({Scalar::Type::Bool, value, 0, nullptr}); }
    bool number_integer(Json::number_integer_t value) { return number(static_cast<double>(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return number(static_cast<double>(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return number(value); }
    bool string(Json::string_t& value) { return scalar({Scalar::Type::String, false, 0, &value}); }
    bool binary(Json::binary_t&) { return scalar({}); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name)
    {
        Frame& frame = m_frames.back();
        frame.Current = Field::Unknown;
        const std::span<const Member> members = membersOf(frame.What);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].Name != name)
                continue;
            // A member given twice would leave it open which one counts.
            if (frame.Seen & (1u << i))
                return fail(kNameGivenTwice);
            frame.Seen |= 1u << i;
            frame.Current = members[i].What;
            break;
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error)
    {
        std::size_t index = position > 0 ? position - 1 : 0;
        const std::string problem = parserProblem(m_text, error.what(), lastToken, index);
        m_problem = where(m_text, index) + problem;
        return false;
    }

    // After a parse without problems: the parser takes a NUL byte for the end
    // of the text, so whatever follows one is refused here.
    bool readToTheEnd()
    {
        const std::size_t read = lastRead() + 1;
        if (read < m_text.size() || (!m_text.empty() && m_text.back() == '\0')) {
            m_problem = where(m_text, lastRead()) + kTextAfterValue;
            return false;
        }
        return true;
    }

private:
    struct Frame {
        Node What = Node::Skipped;
        unsigned Seen = 0; // the known members read so far, by their place in membersOf
        Field Current = Field::Unknown;
    };

    std::size_t lastRead() const
    {
        const std::size_t read = static_cast<std::size_t>(*m_furthest - m_text.data());
        return read > 0 ? read - 1 : 0;
    }

    bool fail(const char* what)
    {
        m_problem = where(m_text, lastRead()) + what;
        return false;
    }

    bool charge(std::size_t bytes)
    {
        m_held += bytes;
        return m_held <= m_budget || fail(kTooMuchForTheText);
    }

    bool keep(std::string& target, std::string& text)
    {
        target = std::move(text);
        return charge(target.size());
    }

    bool keepText(std::string& target, const Scalar& value)
    {
        return value.What != Scalar::Type::String || keep(target, *value.Text);
    }

    static bool isTrue(const Scalar& value) { return value.What == Scalar::Type::Bool && value.Bool; }
    static std::optional<double> count(const Scalar& value)
    {
        return value.What == Scalar::Type::Number ? std::optional<double>(value.Number) : std::nullopt;
    }
    static double numberOrZero(const Scalar& value) { return value.What == Scalar::Type::Number ? value.Number : 0; }

    bool number(double value) { return scalar({Scalar::Type::Number, false, value, nullptr}); }

    // A new item of a list: the draft it is read into.
    bool addItem(Node list)
    {
        switch (list) {
        case Node::Reports:
            m_draft.Reports.emplace_back();
            return charge(sizeof(ReportDraft));
        case Node::Rules:
            m_draft.Reports.back().Rules.emplace_back();
            return charge(sizeof(RuleDraft));
        case Node::ReportSources:
            m_draft.Reports.back().Report.Sources.emplace_back();
            return charge(sizeof(std::string));
        case Node::AuditFiles:
            m_draft.Sources.emplace_back();
            return charge(sizeof(FileDraft));
        case Node::Failed:
            m_draft.Failed.emplace_back();
            return charge(sizeof(ManifestFailure));
        case Node::MissingDays:
            m_draft.MissingDays.emplace_back();
            return charge(sizeof(ManifestMissingDays));
        case Node::Days:
            m_draft.MissingDays.back().Days.emplace_back();
            return charge(sizeof(std::string));
        default: return true;
        }
    }

    // What an item of a list is when it is an object.
    static Node itemNode(Node list)
    {
        switch (list) {
        case Node::Reports: return Node::Report;
        case Node::Rules: return Node::Rule;
        case Node::AuditFiles: return Node::AuditFile;
        case Node::Failed: return Node::Failure;
        case Node::MissingDays: return Node::Missing;
        default: return Node::Skipped;
        }
    }

    // What a member's value is when it is an object (or a list).
    Node memberNode(Field field, bool isArray)
    {
        if (isArray) {
            switch (field) {
            case Field::Reports: m_draft.HasReports = true; return Node::Reports;
            case Field::AuditFiles: m_draft.HasAuditFiles = true; return Node::AuditFiles;
            case Field::Failed: return Node::Failed;
            case Field::MissingDays: return Node::MissingDays;
            case Field::Rules: return Node::Rules;
            case Field::Sources: return Node::ReportSources;
            case Field::Days: return Node::Days;
            default: return Node::Skipped;
            }
        }
        switch (field) {
        case Field::Filters: return Node::Filters;
        case Field::Zone: return Node::Zone;
        default: return Node::Skipped;
        }
    }

    bool open(bool isArray)
    {
        if (m_frames.size() >= kMaxDepth)
            return fail(kNestedTooDeeply);
        Node node = Node::Skipped;
        if (m_frames.empty()) {
            node = isArray ? Node::Skipped : Node::Manifest;
        } else if (const Frame& parent = m_frames.back(); parent.What == Node::Skipped) {
            node = Node::Skipped;
        } else if (membersOf(parent.What).empty()) {
            if (!addItem(parent.What))
                return false;
            node = isArray ? Node::Skipped : itemNode(parent.What);
        } else {
            node = memberNode(parent.Current, isArray);
        }
        m_frames.push_back({node, 0, Field::Unknown});
        return true;
    }

    bool close()
    {
        m_frames.pop_back();
        return true;
    }

    bool scalar(const Scalar& value)
    {
        if (m_frames.empty() || m_frames.back().What == Node::Skipped)
            return true;
        const Frame& frame = m_frames.back();
        if (membersOf(frame.What).empty()) {
            // An item of a list: a text of a list of texts, or an entry that
            // is not an object (and so has none of its members).
            if (!addItem(frame.What))
                return false;
            if (frame.What == Node::ReportSources)
                return keepText(m_draft.Reports.back().Report.Sources.back(), value);
            if (frame.What == Node::Days)
                return keepText(m_draft.MissingDays.back().Days.back(), value);
            return true;
        }
        return member(frame.Current, value);
    }

    bool member(Field field, const Scalar& value)
    {
        ManifestDraft& d = m_draft;
        switch (field) {
        case Field::Kind: return keepText(d.Kind, value);
        case Field::Version: d.Version = count(value); return true;
        case Field::Created: return keepText(d.Created, value);
        case Field::Program: return keepText(d.Program, value);
        case Field::AuditFilePaths: return keepText(d.AuditFilePaths, value);
        default: break;
        }
        if (field >= Field::File && field <= Field::StandardStart) {
            ReportDraft& draft = d.Reports.back();
            ManifestReport& report = draft.Report;
            switch (field) {
            case Field::File: return keepText(report.File, value);
            case Field::Station: return keepText(report.Station, value);
            case Field::StationGuid: return keepText(report.StationGUID, value);
            case Field::FirstDay: return keepText(report.FirstDay, value);
            case Field::LastDay: return keepText(report.LastDay, value);
            case Field::Format: return keepText(report.Format, value);
            case Field::Template: return keepText(report.Template, value);
            case Field::Header: report.Header = isTrue(value); return true;
            case Field::SuppressDate: report.SuppressDate = isTrue(value); return true;
            case Field::Rows: draft.Rows = count(value); return true;
            case Field::Size: draft.Size = count(value); return true;
            case Field::Sha256: return keepText(report.SHA256, value);
            case Field::CartFilter: return keepText(report.CartFilter, value);
            case Field::View: return keepText(report.View, value);
            case Field::Where: return keepText(report.Where, value);
            case Field::ShowUnknown: report.ShowUnknown = isTrue(value); return true;
            case Field::HideRecId: report.HideRecID = isTrue(value); return true;
            case Field::ZoneKey: return keepText(report.Zone, value);
            case Field::ObserveDst: report.ObserveDST = isTrue(value); return true;
            case Field::Year: draft.Rules.back().Year = numberOrZero(value); return true;
            case Field::Bias: draft.Rules.back().Bias = numberOrZero(value); return true;
            case Field::DaylightBias: draft.Rules.back().DaylightBias = numberOrZero(value); return true;
            case Field::DaylightStart: return keepText(draft.Rules.back().DaylightStart, value);
            case Field::StandardStart: return keepText(draft.Rules.back().StandardStart, value);
            default: return true;
            }
        }
        switch (field) {
        case Field::SourcePath: return keepText(d.Sources.back().File.Path, value);
        case Field::SourceSize: d.Sources.back().Size = count(value); return true;
        case Field::Modified: return keepText(d.Sources.back().File.Modified, value);
        case Field::SourceSha256: return keepText(d.Sources.back().File.SHA256, value);
        case Field::Damage: return keepText(d.Sources.back().File.Damage, value);
        case Field::FailedStation: return keepText(d.Failed.back().Station, value);
        case Field::Problem: return keepText(d.Failed.back().Problem, value);
        case Field::MissingStation: return keepText(d.MissingDays.back().Station, value);
        case Field::MissingStationGuid: return keepText(d.MissingDays.back().StationGUID, value);
        default: return true;
        }
    }

    std::string_view m_text;
    const char* const* m_furthest;
    std::size_t m_budget;
    std::size_t m_held = 0;
    std::vector<Frame> m_frames;
    ManifestDraft m_draft;
    std::string m_problem;
};

bool isSha256(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A size or row count: a whole number from 0 to 2^53.
bool readCount(const std::optional<double>& value, unsigned long long& count)
{
    if (!value || *value < 0 || *value != std::floor(*value) || *value > 9007199254740992.0)
        return false;
    count = static_cast<unsigned long long>(*value);
    return true;
}

// A whole number that fits an int.
bool readWholeNumber(double value, int& number)
{
    if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != std::floor(value))
        return false;
    number = static_cast<int>(value);
    return true;
}

// Whether a relative path has a ".." among its names.
bool climbsOut(const std::string& path)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool reportFromDraft(ReportDraft& draft, ManifestReport& report, std::string& problem)
{
    report = std::move(draft.Report);
    for (RuleDraft& r : draft.Rules) {
        ManifestZoneRule rule;
        if (!readWholeNumber(r.Year, rule.Year) || !readWholeNumber(r.Bias, rule.Bias) ||
            !readWholeNumber(r.DaylightBias, rule.DaylightBias)) {
            problem = "a zone rule whose year or bias is not a whole number";
            return false;
        }
        rule.DaylightStart = std::move(r.DaylightStart);
        rule.StandardStart = std::move(r.StandardStart);
        report.ZoneRules.push_back(std::move(rule));
    }
    if (report.File.empty() || !readCount(draft.Size, report.Size) || !readCount(draft.Rows, report.Rows) ||
        !isSha256(report.SHA256)) {
        problem = "a report entry without a file, size, row count or SHA-256";
        return false;
    }
    // A report's file is always inside the manifest's folder.
    if (report.File.front() == '/' || climbsOut(report.File)) {
        problem = "a report file outside the manifest's folder: " + report.File;
        return false;
    }
    return true;
}

bool manifestFromDraft(ManifestDraft& draft, ReportManifest& manifest, std::string& problem)
{
    if (draft.Kind != kManifestKind) {
        problem = "not a report manifest (its \"kind\" is not \"" + std::string(kManifestKind) + "\")";
        return false;
    }
    if (draft.Version != static_cast<double>(kManifestVersion)) {
        problem = "a manifest of another version";
        return false;
    }
    if (!draft.HasReports || !draft.HasAuditFiles) {
        problem = "a manifest without its \"reports\" and \"auditFiles\" lists";
        return false;
    }
    ReportManifest read;
    read.Created = std::move(draft.Created);
    read.Program = std::move(draft.Program);
    for (ReportDraft& reportDraft : draft.Reports) {
        ManifestReport report;
        if (!reportFromDraft(reportDraft, report, problem))
            return false;
        read.Reports.push_back(std::move(report));
    }
    // An audit file is named relative to the manifest's folder and stays in
    // it, unless the manifest says it was written with absolute paths.
    read.AbsoluteSourcePaths = draft.AuditFilePaths == kManifestAbsolutePaths;
    for (FileDraft& source : draft.Sources) {
        ManifestFile file = std::move(source.File);
        if (file.Path.empty() || !readCount(source.Size, file.Size) || !isSha256(file.SHA256)) {
            problem = "an audit file entry without a path, size or SHA-256";
            return false;
        }
        if (!read.AbsoluteSourcePaths && (file.Path.front() == '/' || climbsOut(file.Path))) {
            problem = "an audit file outside the manifest's folder: " + file.Path;
            return false;
        }
        read.Sources.push_back(std::move(file));
    }
    read.Failed = std::move(draft.Failed);
    read.MissingDays = std::move(draft.MissingDays);
    manifest = std::move(read);
    return true;
}

} // namespace

bool manifestFromText(std::string_view text, ReportManifest& manifest, std::string& problem)
{
    manifest = ReportManifest{};
    const char* furthest = text.data();
    ManifestHandler handler(text, &furthest);
    const TrackedIterator first(text.data(), &furthest);
    const TrackedIterator last(text.data() + text.size(), &furthest);
    if (!Json::sax_parse(first, last, &handler) || !handler.readToTheEnd()) {
        problem = handler.problem();
        return false;
    }
    return manifestFromDraft(handler.draft(), manifest, problem);
}

} // namespace tvx
