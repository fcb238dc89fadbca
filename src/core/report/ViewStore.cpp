/*
 * Reads and writes user views and calculated fields as XML and moves them between that file and a
 * ReportModel. Loading parses the file into a ViewStore, offers its calculated fields to the model
 * one by one, then its views. Saving starts from the model's content, merges in what the file
 * holds beyond it while holding a lock, and writes the result back. The file knows a calculated
 * field by name, but in memory its id is its position in a list, so ids must be translated when a
 * view moves from one list to another.
 */
#include "core/report/ViewStore.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>

#include "core/eventlog/EventLog.h"
#include "core/settings/GeneralDataSet.h"
#include "core/util/FileLock.h"
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kRoot = "TallyvoxDataViews";
// Compared as text on reading, so a file marked "1.0" is refused.
constexpr const char* kVersion = "1";
constexpr const char* kCalcElement = "CalculatedField";
constexpr const char* kViewElement = "View";
constexpr const char* kFieldElement = "Field";

constexpr int kMaxScreenWidth = 5000;   // pixels
constexpr int kMaxPrintWidth = 50000;   // twips

// Attribute values keep their line breaks: an expression may hold a comment
// that ends at one.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_wconv_attribute;

// The display patterns a field may carry, as the views use them.
constexpr std::string_view kFormats[] = {kTimeFormat, kDayGroupTimeFormat, kDatedTimeFormat, kDateFieldFormat};

// Takes the whole text or nothing: "12px" stops from_chars before the end and fails, as do an
// empty text, a leading space or plus sign, and a number outside low to high. value changes only
// on success.
bool parseInt(const char* text, int low, int high, int& value)
{
    const std::size_t n = std::strlen(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(text, text + n, v);
    if (ec != std::errc() || end != text + n || n == 0 || v < low || v > high)
        return false;
    value = v;
    return true;
}

// A missing attribute succeeds as false. A present one must be exactly "true" or "false", so "1"
// and "True" fail.
bool parseBool(const pugi::xml_attribute& a, bool& value)
{
    if (!a) {
        value = false;
        return true;
    }
    const std::string_view text = a.value();
    if (text != "true" && text != "false")
        return false;
    value = text == "true";
    return true;
}

// Report fields are searched first and win over a calculated field of the same name. The id of a
// calculated field comes from its position in calc, so the result is only meaningful together with
// that list.
std::optional<ReportField> fieldOfName(std::string_view name, ReportKind kind, const std::vector<CalcField>& calc)
{
    for (const ReportFieldInfo& info : reportFieldInfos(kind))
        if (compareTextNoCase(info.Name, name) == 0)
            return info.Field;
    for (std::size_t i = 0; i < calc.size(); ++i)
        if (compareTextNoCase(calc[i].Name, name) == 0)
            return calcFieldId(i);
    return std::nullopt;
}

std::string nameOfField(ReportField field, ReportKind kind, const std::vector<CalcField>& calc)
{
    if (isCalcField(field)) {
        // The id less rfCalcFirst is the position in calc. An id past the end gives an empty name
        // instead of a read outside the list.
        const auto i = static_cast<std::size_t>(field - rfCalcFirst);
        return i < calc.size() ? calc[i].Name : std::string();
    }
    return std::string(reportFieldInfo(field, kind).Name);
}

bool parseField(const pugi::xml_node& node, ReportKind kind, const std::vector<CalcField>& calc,
                ReportViewField& field, std::string& problem)
{
    const char* name = node.attribute("name").value();
    const auto id = fieldOfName(name, kind, calc);
    if (!id) {
        problem = std::string("unknown field \"") + name + "\"";
        return false;
    }
    field.Field = *id;
    const ReportFieldInfo& info = reportFieldInfo(*id, kind);
    // The defaults go in first because width, printWidth and format are optional, and an absent
    // attribute leaves its default standing. Calculated fields have no default of their own in the
    // report's field table, so they get the component default and no format.
    field.ScreenWidth = isCalcField(*id) ? kComponentDefaultWidth : info.ScreenWidth;
    field.PrintWidth = isCalcField(*id) ? kComponentDefaultWidth : info.PrintWidth;
    field.Format = isCalcField(*id) ? std::string_view() : info.Format;
    if (const pugi::xml_attribute a = node.attribute("width");
        a && !parseInt(a.value(), kComponentDefaultWidth, kMaxScreenWidth, field.ScreenWidth)) {
        problem = std::string("bad width of ") + name;
        return false;
    }
    if (const pugi::xml_attribute a = node.attribute("printWidth");
        a && !parseInt(a.value(), kComponentDefaultWidth, kMaxPrintWidth, field.PrintWidth)) {
        problem = std::string("bad print width of ") + name;
        return false;
    }
    // A format on a calculated field, or on one that is not a DateTime, is ignored and does not
    // fail the view.
    if (const pugi::xml_attribute a = node.attribute("format"); a && info.Type == FieldType::DateTime &&
                                                               !isCalcField(*id)) {
        bool known = false;
        for (std::string_view f : kFormats)
            if (f == a.value()) {
                // Takes the constant, not the attribute's text, which goes away with the XML
                // document.
                field.Format = f;
                known = true;
            }
        if (!known) {
            problem = std::string("bad format of ") + name;
            return false;
        }
    }
    return true;
}

// Fills view from one element. On false the view may be half filled and problem says why;
// parseViewStore then drops it. calc must already be complete, since field names are resolved
// against it here.
bool parseView(const pugi::xml_node& node, ReportKind kind, const std::vector<CalcField>& calc,
               ReportViewDef& view, std::string& problem)
{
    view.Name = node.attribute("name").value();
    view.Title = node.attribute("title").value();
    view.FilterExpression = node.attribute("filterExpression").value();
    if (view.Name.empty() || view.Title.empty()) {
        problem = "a view without a name or title";
        return false;
    }
    view.FilterNumber = kFilterAllRows;
    if (const pugi::xml_attribute a = node.attribute("filterNumber");
        a && !parseInt(a.value(), kFilterAllRows, kFilterLoggedRows, view.FilterNumber)) {
        problem = "bad filter number";
        return false;
    }
    if (const pugi::xml_attribute a = node.attribute("groupField")) {
        view.GroupField = fieldOfName(a.value(), kind, calc);
        if (!view.GroupField) {
            problem = std::string("unknown group field \"") + a.value() + "\"";
            return false;
        }
    }
    // Without this attribute the sort field stays as ReportViewDef sets it; an unknown name fails
    // the whole view.
    if (const pugi::xml_attribute a = node.attribute("sortField")) {
        const auto sort = fieldOfName(a.value(), kind, calc);
        if (!sort) {
            problem = std::string("unknown sort field \"") + a.value() + "\"";
            return false;
        }
        view.SortField = *sort;
    }
    if (!parseBool(node.attribute("groupCounts"), view.ShowGroupCounts) ||
        !parseBool(node.attribute("sortDescending"), view.SortDescending)) {
        problem = "a yes/no value that is neither true nor false";
        return false;
    }
    for (const pugi::xml_node& f : node.children(kFieldElement)) {
        ReportViewField field;
        if (!parseField(f, kind, calc, field, problem))
            return false;
        // The file has no attribute for GroupBy: it is worked out from the view's group field, so
        // viewStoreXml need not write it.
        field.GroupBy = view.GroupField && field.Field == *view.GroupField;
        view.Fields.push_back(field);
    }
    return true;
}

} // namespace

std::string viewStorePath(std::string_view programFolder, ReportKind kind)
{
    return (std::filesystem::path(programFolder) /
            (kind == ReportKind::MultiDay ? kViewStoreFileMultiDay : kViewStoreFile))
        .string();
}

// False means the file as a whole is unusable: broken XML, another root element or another
// version. A single bad view does not fail the call; it is described in store.Problems and the
// others are still read. Calculated fields are taken as they stand, and loadUserViews has the
// model check them.
bool parseViewStore(std::string_view xml, ReportKind kind, ViewStore& store, std::string& message)
{
    store = ViewStore{};
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        message = std::string("not readable XML (") + result.description() + " at byte " +
                  std::to_string(result.offset) + ")";
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), kRoot) != 0) {
        message = std::string("not a view store (no ") + kRoot + " element)";
        return false;
    }
    if (std::strcmp(root.attribute("version").value(), kVersion) != 0) {
        message = std::string("unknown view store version \"") + root.attribute("version").value() + "\"";
        return false;
    }
    // All calculated fields are read before any view, wherever they stand in the file, because
    // parseView turns their names into positions in this list.
    for (const pugi::xml_node& c : root.children(kCalcElement))
        store.CalcFields.push_back(
            {c.attribute("name").value(), c.attribute("caption").value(), c.attribute("expression").value()});
    for (const pugi::xml_node& v : root.children(kViewElement)) {
        ReportViewDef view;
        std::string problem;
        if (parseView(v, kind, store.CalcFields, view, problem))
            store.Views.push_back(std::move(view));
        else
            store.Problems.push_back(std::string("view \"") + v.attribute("name").value() + "\": " + problem);
    }
    return true;
}

// The counterpart of parseViewStore. Field ids are written as names, since the position of a
// calculated field can differ the next time the file is read.
std::string viewStoreXml(const ViewStore& store, ReportKind kind)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = kVersion;
    for (const CalcField& c : store.CalcFields) {
        pugi::xml_node n = root.append_child(kCalcElement);
        n.append_attribute("name") = c.Name.c_str();
        n.append_attribute("caption") = c.Caption.c_str();
        n.append_attribute("expression") = c.Expression.c_str();
    }
    for (const ReportViewDef& v : store.Views) {
        pugi::xml_node n = root.append_child(kViewElement);
        n.append_attribute("name") = v.Name.c_str();
        n.append_attribute("title") = v.Title.c_str();
        n.append_attribute("filterNumber") = v.FilterNumber;
        // Left out when empty, because parseView reads a missing attribute as an empty expression.
        if (!v.FilterExpression.empty())
            n.append_attribute("filterExpression") = v.FilterExpression.c_str();
        if (v.GroupField)
            n.append_attribute("groupField") = nameOfField(*v.GroupField, kind, store.CalcFields).c_str();
        // pugixml writes a bool as "true" or "false", the two words parseBool accepts.
        n.append_attribute("groupCounts") = v.ShowGroupCounts;
        n.append_attribute("sortField") = nameOfField(v.SortField, kind, store.CalcFields).c_str();
        n.append_attribute("sortDescending") = v.SortDescending;
        for (const ReportViewField& f : v.Fields) {
            pugi::xml_node fn = n.append_child(kFieldElement);
            fn.append_attribute("name") = nameOfField(f.Field, kind, store.CalcFields).c_str();
            fn.append_attribute("width") = f.ScreenWidth;
            fn.append_attribute("printWidth") = f.PrintWidth;
            if (!f.Format.empty())
                fn.append_attribute("format") = std::string(f.Format).c_str();
        }
    }
    std::ostringstream out;
    // The declaration node above is the only one: pugixml adds none of its own.
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

bool loadViewStore(const std::string& path, ReportKind kind, ViewStore& store, std::string& message)
{
    store = ViewStore{};
    std::error_code ec;
    // No file yet is the normal state before the first save, so it succeeds with an empty store.
    if (!std::filesystem::exists(path, ec))
        return true;
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        message = "cannot be read";
        return false;
    }
    return parseViewStore(bytes, kind, store, message);
}

bool saveViewStore(const std::string& path, const ViewStore& store, ReportKind kind, std::string& message)
{
    std::string error;
    if (!writeFileAtomically(path, viewStoreXml(store, kind), &error)) {
        message = "Unable to save the data views to " + path + ": " + error;
        return false;
    }
    return true;
}

// Returns how many views were added to the model; calculated fields do not count. Each thing left
// out is logged and, if problems is given, added there too.
int loadUserViews(ReportModel& model, const std::string& path, std::vector<std::string>* problems,
                   bool moveDamagedAside)
{
    const auto log = [&](const std::string& text) {
        const std::string line = "View store " + path + ": " + text;
        logEvent(kLogSource, model.windowName() + ": " + line, llNormal);
        if (problems != nullptr)
            problems->push_back(line);
    };
    ViewStore store;
    std::string message;
    if (!loadViewStore(path, model.kind(), store, message)) {
        // Starts as an error so that the message below says "kept as" only after a rename that
        // worked: a successful rename clears ec, while without moveDamagedAside the error stays.
        std::error_code ec = std::make_error_code(std::errc::operation_not_permitted);
        if (moveDamagedAside)
            std::filesystem::rename(path, path + kDamagedStoreSuffix, ec);
        log("damaged, ignored (" + message + ")" +
            (ec ? std::string() : std::string("; kept as ") + path + kDamagedStoreSuffix));
        return 0;
    }
    for (const std::string& problem : store.Problems)
        log(problem + "; view left out");

    // Calculated fields one by one, so one bad field does not cost the rest.
    std::vector<CalcField> good;
    // moved[i] is the id that stored field i got in the model, or empty if it was refused. With
    // three fields and the second refused, the first keeps position 0, the third moves from 2 to
    // 1, and the second has none.
    std::vector<std::optional<ReportField>> moved(store.CalcFields.size());
    for (std::size_t i = 0; i < store.CalcFields.size(); ++i) {
        // setCalcFields takes a whole list, so each try offers the accepted fields plus one more.
        // A refused field never enters good and is missing from the next try.
        std::vector<CalcField> trial = good;
        trial.push_back(store.CalcFields[i]);
        std::string problem;
        if (model.setCalcFields(trial, problem)) {
            moved[i] = calcFieldId(good.size());
            good = std::move(trial);
        } else {
            log("calculated field \"" + store.CalcFields[i].Name + "\" left out: " + problem);
        }
    }
    // Rewrites a calculated field's id from its position in the file to its position in the model.
    // False when that field was refused; report fields pass unchanged.
    const auto follow = [&](ReportField& f) {
        if (!isCalcField(f))
            return true;
        const auto i = static_cast<std::size_t>(f - rfCalcFirst);
        if (i >= moved.size() || !moved[i])
            return false;
        f = *moved[i];
        return true;
    };
    int added = 0;
    for (ReportViewDef& view : store.Views) {
        // Every field the view refers to has to be translated before addView sees it; an old id
        // could point at a different calculated field.
        bool ok = follow(view.SortField) && (!view.GroupField || follow(*view.GroupField));
        for (ReportViewField& f : view.Fields)
            ok = ok && follow(f.Field);
        // Stands for the case where follow failed and addView is not called.
        std::string problem = "it uses a calculated field that was left out";
        // The order matters: addView changes the model, so it comes last, after the field ids and
        // the name have passed.
        if (ok && !isBuiltInView(view.Name, model.kind()) && model.addView(view, problem)) {
            ++added;
            continue;
        }
        if (isBuiltInView(view.Name, model.kind()))
            problem = "a built-in view's name";
        log("view \"" + view.Name + "\" left out: " + problem);
    }
    return added;
}

namespace {

// Ignores case, as the name lookups in fieldOfName do, so a removed "Late" also covers "late" on
// disk.
bool contains(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (compareTextNoCase(n, name) == 0)
            return true;
    return false;
}

int calcIndexOf(const std::vector<CalcField>& fields, const std::string& name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (compareTextNoCase(fields[i].Name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Adds to store what the file on disk holds beyond the model: calculated
// fields and views saved by another window since this one loaded the file.
void keepOthers(const ReportModel& model, const ViewStore& onDisk, ViewStore& store)
{
    // A field of the same name in the model wins over the one on disk, and one removed in this
    // window stays removed. New fields go at the end, so the ids in the model's own views stay
    // right.
    for (const CalcField& f : onDisk.CalcFields)
        if (calcIndexOf(store.CalcFields, f.Name) < 0 && !contains(model.removedCalcFieldNames(), f.Name))
            store.CalcFields.push_back(f);
    const auto follow = [&](ReportField& field) {
        if (!isCalcField(field))
            return true;
        const auto i = static_cast<std::size_t>(field - rfCalcFirst);
        // Goes from the disk position to the name and from there to the merged position. If the
        // model has A and B and the disk B and C, the merged list is A, B, C, and a disk view
        // using C changes from position 1 to 2.
        const int to = i < onDisk.CalcFields.size() ? calcIndexOf(store.CalcFields, onDisk.CalcFields[i].Name) : -1;
        if (to < 0)
            return false;
        field = calcFieldId(static_cast<std::size_t>(to));
        return true;
    };
    // Works on a copy, because onDisk is const and the ids are rewritten.
    for (ReportViewDef view : onDisk.Views) {
        // The model's own version of a view wins over the disk's, and a view removed here is not
        // brought back.
        if (model.findView(view.Name) != nullptr || contains(model.removedViewNames(), view.Name))
            continue;
        bool ok = follow(view.SortField) && (!view.GroupField || follow(*view.GroupField));
        for (ReportViewField& f : view.Fields)
            ok = ok && follow(f.Field);
        // A view using a calculated field that was removed here cannot be translated and is not
        // carried over.
        if (ok)
            store.Views.push_back(std::move(view));
    }
}

} // namespace

// Writes the model's views merged with those on disk. The model itself is const: what other
// windows saved reaches the file but does not appear in this one.
bool saveUserViews(const ReportModel& model, const std::string& path, std::string& message)
{
    ViewStore store;
    store.CalcFields = model.calcFields();
    store.Views = model.userViews();
    // Another window or program saving the same store waits, so the file
    // read here is the one this save replaces.
    const FileLock otherSavers(path);
    ViewStore onDisk;
    std::string problem;
    // Has to run after the lock is taken, and the lock lasts until the function returns, past the
    // write. A missing file loads as an empty store, so the first save merges nothing.
    if (loadViewStore(path, model.kind(), onDisk, problem))
        keepOthers(model, onDisk, store);
    return saveViewStore(path, store, model.kind(), message);
}

} // namespace tvx
