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
#include "core/util/FileUtil.h"

namespace tvx {

namespace {

constexpr const char* kLogSource = "Tallyvox";
constexpr const char* kRoot = "TallyvoxDataViews";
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

bool ParseInt(const char* text, int low, int high, int& value)
{
    const std::size_t n = std::strlen(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(text, text + n, v);
    if (ec != std::errc() || end != text + n || n == 0 || v < low || v > high)
        return false;
    value = v;
    return true;
}

bool ParseBool(const pugi::xml_attribute& a, bool& value)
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

std::optional<TReportField> FieldOfName(std::string_view name, TReportKind kind, const std::vector<TCalcField>& calc)
{
    for (const TReportFieldInfo& info : ReportFieldInfos(kind))
        if (CompareTextNoCase(info.Name, name) == 0)
            return info.Field;
    for (std::size_t i = 0; i < calc.size(); ++i)
        if (CompareTextNoCase(calc[i].Name, name) == 0)
            return CalcFieldId(i);
    return std::nullopt;
}

std::string NameOfField(TReportField field, TReportKind kind, const std::vector<TCalcField>& calc)
{
    if (IsCalcField(field)) {
        const auto i = static_cast<std::size_t>(field - rfCalcFirst);
        return i < calc.size() ? calc[i].Name : std::string();
    }
    return std::string(ReportFieldInfo(field, kind).Name);
}

bool ParseField(const pugi::xml_node& node, TReportKind kind, const std::vector<TCalcField>& calc,
                TReportViewField& field, std::string& problem)
{
    const char* name = node.attribute("name").value();
    const auto id = FieldOfName(name, kind, calc);
    if (!id) {
        problem = std::string("unknown field \"") + name + "\"";
        return false;
    }
    field.Field = *id;
    const TReportFieldInfo& info = ReportFieldInfo(*id, kind);
    field.ScreenWidth = IsCalcField(*id) ? kComponentDefaultWidth : info.ScreenWidth;
    field.PrintWidth = IsCalcField(*id) ? kComponentDefaultWidth : info.PrintWidth;
    field.Format = IsCalcField(*id) ? std::string_view() : info.Format;
    if (const pugi::xml_attribute a = node.attribute("width");
        a && !ParseInt(a.value(), kComponentDefaultWidth, kMaxScreenWidth, field.ScreenWidth)) {
        problem = std::string("bad width of ") + name;
        return false;
    }
    if (const pugi::xml_attribute a = node.attribute("printWidth");
        a && !ParseInt(a.value(), kComponentDefaultWidth, kMaxPrintWidth, field.PrintWidth)) {
        problem = std::string("bad print width of ") + name;
        return false;
    }
    if (const pugi::xml_attribute a = node.attribute("format"); a && info.Type == TFieldType::DateTime &&
                                                               !IsCalcField(*id)) {
        bool known = false;
        for (std::string_view f : kFormats)
            if (f == a.value()) {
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

bool ParseView(const pugi::xml_node& node, TReportKind kind, const std::vector<TCalcField>& calc,
               TReportViewDef& view, std::string& problem)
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
        a && !ParseInt(a.value(), kFilterAllRows, kFilterLoggedRows, view.FilterNumber)) {
        problem = "bad filter number";
        return false;
    }
    if (const pugi::xml_attribute a = node.attribute("groupField")) {
        view.GroupField = FieldOfName(a.value(), kind, calc);
        if (!view.GroupField) {
            problem = std::string("unknown group field \"") + a.value() + "\"";
            return false;
        }
    }
    if (const pugi::xml_attribute a = node.attribute("sortField")) {
        const auto sort = FieldOfName(a.value(), kind, calc);
        if (!sort) {
            problem = std::string("unknown sort field \"") + a.value() + "\"";
            return false;
        }
        view.SortField = *sort;
    }
    if (!ParseBool(node.attribute("groupCounts"), view.ShowGroupCounts) ||
        !ParseBool(node.attribute("sortDescending"), view.SortDescending)) {
        problem = "a yes/no value that is neither true nor false";
        return false;
    }
    for (const pugi::xml_node& f : node.children(kFieldElement)) {
        TReportViewField field;
        if (!ParseField(f, kind, calc, field, problem))
            return false;
        field.GroupBy = view.GroupField && field.Field == *view.GroupField;
        view.Fields.push_back(field);
    }
    return true;
}

} // namespace

std::string ViewStorePath(std::string_view programFolder, TReportKind kind)
{
    return (std::filesystem::path(programFolder) /
            (kind == TReportKind::MultiDay ? kViewStoreFileMD : kViewStoreFile))
        .string();
}

bool ParseViewStore(std::string_view xml, TReportKind kind, TViewStore& store, std::string& message)
{
    store = TViewStore{};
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
    for (const pugi::xml_node& c : root.children(kCalcElement))
        store.CalcFields.push_back(
            {c.attribute("name").value(), c.attribute("caption").value(), c.attribute("expression").value()});
    for (const pugi::xml_node& v : root.children(kViewElement)) {
        TReportViewDef view;
        std::string problem;
        if (ParseView(v, kind, store.CalcFields, view, problem))
            store.Views.push_back(std::move(view));
        else
            store.Problems.push_back(std::string("view \"") + v.attribute("name").value() + "\": " + problem);
    }
    return true;
}

std::string ViewStoreXml(const TViewStore& store, TReportKind kind)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = kVersion;
    for (const TCalcField& c : store.CalcFields) {
        pugi::xml_node n = root.append_child(kCalcElement);
        n.append_attribute("name") = c.Name.c_str();
        n.append_attribute("caption") = c.Caption.c_str();
        n.append_attribute("expression") = c.Expression.c_str();
    }
    for (const TReportViewDef& v : store.Views) {
        pugi::xml_node n = root.append_child(kViewElement);
        n.append_attribute("name") = v.Name.c_str();
        n.append_attribute("title") = v.Title.c_str();
        n.append_attribute("filterNumber") = v.FilterNumber;
        if (!v.FilterExpression.empty())
            n.append_attribute("filterExpression") = v.FilterExpression.c_str();
        if (v.GroupField)
            n.append_attribute("groupField") = NameOfField(*v.GroupField, kind, store.CalcFields).c_str();
        n.append_attribute("groupCounts") = v.ShowGroupCounts;
        n.append_attribute("sortField") = NameOfField(v.SortField, kind, store.CalcFields).c_str();
        n.append_attribute("sortDescending") = v.SortDescending;
        for (const TReportViewField& f : v.Fields) {
            pugi::xml_node fn = n.append_child(kFieldElement);
            fn.append_attribute("name") = NameOfField(f.Field, kind, store.CalcFields).c_str();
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

bool LoadViewStore(const std::string& path, TReportKind kind, TViewStore& store, std::string& message)
{
    store = TViewStore{};
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        message = "cannot be read";
        return false;
    }
    return ParseViewStore(bytes, kind, store, message);
}

bool SaveViewStore(const std::string& path, const TViewStore& store, TReportKind kind, std::string& message)
{
    std::string error;
    if (!WriteFileAtomically(path, ViewStoreXml(store, kind), &error)) {
        message = "Unable to save the data views to " + path + ": " + error;
        return false;
    }
    return true;
}

int pLoadUserViews(TReportModel& model, const std::string& path, std::vector<std::string>* problems,
                   bool moveDamagedAside)
{
    const auto log = [&](const std::string& text) {
        const std::string line = "View store " + path + ": " + text;
        pLogEvent(kLogSource, model.WindowName() + ": " + line, llNormal);
        if (problems != nullptr)
            problems->push_back(line);
    };
    TViewStore store;
    std::string message;
    if (!LoadViewStore(path, model.Kind(), store, message)) {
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
    std::vector<TCalcField> good;
    std::vector<std::optional<TReportField>> moved(store.CalcFields.size());
    for (std::size_t i = 0; i < store.CalcFields.size(); ++i) {
        std::vector<TCalcField> trial = good;
        trial.push_back(store.CalcFields[i]);
        std::string problem;
        if (model.SetCalcFields(trial, problem)) {
            moved[i] = CalcFieldId(good.size());
            good = std::move(trial);
        } else {
            log("calculated field \"" + store.CalcFields[i].Name + "\" left out: " + problem);
        }
    }
    const auto follow = [&](TReportField& f) {
        if (!IsCalcField(f))
            return true;
        const auto i = static_cast<std::size_t>(f - rfCalcFirst);
        if (i >= moved.size() || !moved[i])
            return false;
        f = *moved[i];
        return true;
    };
    int added = 0;
    for (TReportViewDef& view : store.Views) {
        bool ok = follow(view.SortField) && (!view.GroupField || follow(*view.GroupField));
        for (TReportViewField& f : view.Fields)
            ok = ok && follow(f.Field);
        std::string problem = "it uses a calculated field that was left out";
        if (ok && !IsBuiltInView(view.Name, model.Kind()) && model.AddView(view, problem)) {
            ++added;
            continue;
        }
        if (IsBuiltInView(view.Name, model.Kind()))
            problem = "a built-in view's name";
        log("view \"" + view.Name + "\" left out: " + problem);
    }
    return added;
}

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (CompareTextNoCase(n, name) == 0)
            return true;
    return false;
}

int CalcIndexOf(const std::vector<TCalcField>& fields, const std::string& name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (CompareTextNoCase(fields[i].Name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Adds to store what the file on disk holds beyond the model: calculated
// fields and views saved by another window since this one loaded the file.
void KeepOthers(const TReportModel& model, const TViewStore& onDisk, TViewStore& store)
{
    for (const TCalcField& f : onDisk.CalcFields)
        if (CalcIndexOf(store.CalcFields, f.Name) < 0 && !Contains(model.RemovedCalcFieldNames(), f.Name))
            store.CalcFields.push_back(f);
    const auto follow = [&](TReportField& field) {
        if (!IsCalcField(field))
            return true;
        const auto i = static_cast<std::size_t>(field - rfCalcFirst);
        const int to = i < onDisk.CalcFields.size() ? CalcIndexOf(store.CalcFields, onDisk.CalcFields[i].Name) : -1;
        if (to < 0)
            return false;
        field = CalcFieldId(static_cast<std::size_t>(to));
        return true;
    };
    for (TReportViewDef view : onDisk.Views) {
        if (model.FindView(view.Name) != nullptr || Contains(model.RemovedViewNames(), view.Name))
            continue;
        bool ok = follow(view.SortField) && (!view.GroupField || follow(*view.GroupField));
        for (TReportViewField& f : view.Fields)
            ok = ok && follow(f.Field);
        if (ok)
            store.Views.push_back(std::move(view));
    }
}

} // namespace

bool pSaveUserViews(const TReportModel& model, const std::string& path, std::string& message)
{
    TViewStore store;
    store.CalcFields = model.CalcFields();
    store.Views = model.UserViews();
    TViewStore onDisk;
    std::string problem;
    if (LoadViewStore(path, model.Kind(), onDisk, problem))
        KeepOthers(model, onDisk, store);
    return SaveViewStore(path, store, model.Kind(), message);
}

} // namespace tvx
