/*
 * Holds the value rules of view expressions: how a value is shown, how two values are ordered,
 * which columns exist with which SQL types, and which names a calculated field may take. The name
 * check reads the same column table, so a column added there is refused as a calculated name as
 * well.
 */
#include "core/report/ViewExpression.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "core/settings/GeneralDataSet.h"

namespace tvx {

namespace {

constexpr std::size_t kMaxNameLength = 30;

unsigned char fold(char c)
{
    // Only ASCII letters are folded. The unsigned result makes bytes above 127 sort after ASCII,
    // whatever the sign of char.
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return compareTextNoCase(a, b) == 0;
}

} // namespace

std::string ExprValue::displayText() const
{
    switch (Type) {
    case ExprType::Integer:
        return std::to_string(Integer);
    case ExprType::Real: {
        char buffer[40];
        // Ten significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        std::snprintf(buffer, sizeof buffer, "%.10g", Real);
        return buffer;
    }
    case ExprType::Text:
        return Text;
    case ExprType::Null:
        break;
    }
    return {};
}

int compareExprValues(const ExprValue& a, const ExprValue& b)
{
    // Null sorts before numbers and numbers before text, so the number 10 comes before the text
    // "9".
    const auto rank = [](ExprType t) { return t == ExprType::Null ? 0 : t == ExprType::Text ? 2 : 1; };
    const int ra = rank(a.Type);
    const int rb = rank(b.Type);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 1) {
        // Two integers are compared as integers, because a double cannot hold every 64-bit value
        // exactly. A mixed pair is compared as doubles.
        if (a.Type == ExprType::Integer && b.Type == ExprType::Integer)
            return a.Integer < b.Integer ? -1 : a.Integer > b.Integer ? 1 : 0;
        const double x = a.Type == ExprType::Integer ? static_cast<double>(a.Integer) : a.Real;
        const double y = b.Type == ExprType::Integer ? static_cast<double>(b.Integer) : b.Real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const std::size_t n = std::min(a.Text.size(), b.Text.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = fold(a.Text[i]);
        const unsigned char cb = fold(b.Text[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.Text.size() != b.Text.size())
        return a.Text.size() < b.Text.size() ? -1 : 1;
    // Texts that differ only in case still get a fixed order by their bytes: "ABC" comes before
    // "abc". The result is 0 only for identical texts.
    return a.Text < b.Text ? -1 : a.Text > b.Text ? 1 : 0;
}

const std::vector<ExprColumn>& exprColumns()
{
    static const std::vector<ExprColumn> columns = {
        {rfRealTime, "REAL"},   {rfLogTime, "REAL"}, {rfAction, "TEXT"},   {rfFunction, "TEXT"},
        {rfSeq, "INTEGER"},     {rfCartNo, "TEXT"},  {rfDesc, "TEXT"},     {rfLength, "TEXT"},
        {rfAgency, "TEXT"},     {rfCustNo, "TEXT"},  {rfChannel, "INTEGER"}, {rfStatus, "TEXT"},
        {rfHourField, "INTEGER"}, {rfDateField, "REAL"},
    };
    return columns;
}

bool isValidCalcFieldName(std::string_view name, std::string& message)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The empty test must stand first, since name[0] is read in the same condition. The underscore
    // counts as a letter here.
    if (name.empty() || name.size() > kMaxNameLength || !letter(name[0]) ||
        !std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); })) {
        message = "A calculated field's name must start with a letter and hold only letters, digits and _ "
                  "(at most 30 characters).";
        return false;
    }
    // SQLite takes the length separately, so the view needs no terminating null. A nonzero answer
    // means a keyword.
    if (sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) != 0) {
        message = "\"" + std::string(name) + "\" is a word of the expression language and cannot name a field.";
        return false;
    }
    for (const ExprColumn& c : exprColumns()) {
        if (equalNoCase(name, reportFieldInfo(c.Field, ReportKind::MultiDay).Name)) {
            message = "\"" + std::string(name) + "\" is the name of a report field.";
            return false;
        }
    }
    constexpr std::string_view kReserved[] = {"rowid", "oid", "_rowid_", kExprRowIdAlias};
    for (std::string_view reserved : kReserved) {
        if (equalNoCase(name, reserved)) {
            message = "\"" + std::string(name) + "\" is reserved.";
            return false;
        }
    }
    return true;
}

} // namespace tvx
