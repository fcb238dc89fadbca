#pragma once
// Expressions of user-defined views: row filters and calculated fields,
// written in SQLite's expression language and evaluated by SQLite over the
// report rows. The rows are offered to SQLite as a read-only virtual table
// (ReportRows) whose columns are the report fields under their names, e.g.
//   Status <> 'ok' AND CartNo GLOB '1*'
//   (RealTime - LogTime) * 86400
// Every engine has its own in-memory database without extensions; an
// authorizer lets a statement only read ReportRows and call functions, so an
// expression can read the rows and nothing else.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportRows.h"

namespace tvx {

// The value of an expression for one row.
enum class ExprType : uint8_t { Null, Integer, Real, Text };

struct ExprValue {
    ExprType Type = ExprType::Null;
    int64_t Integer = 0;
    double Real = 0;
    std::string Text;

    // As the report shows it: empty for NULL, numbers in decimal (reals with
    // up to ten significant digits, 95.0 as 95).
    std::string displayText() const;
    bool operator==(const ExprValue&) const = default;
};

// Orders as SQLite does: NULL, then numbers by value, then texts without
// regard to the case of a to z (ties broken by the exact text). -1, 0 or 1.
int compareExprValues(const ExprValue& a, const ExprValue& b);

// A calculated field: a named expression over the row's report fields. The
// name is what views and filter expressions use; the caption heads the column.
struct CalcField {
    std::string Name;
    std::string Caption;
    std::string Expression;
    bool operator==(const CalcField&) const = default;
};

// The rows an engine reads; the vectors must stay unchanged while a call runs.
struct ExprRows {
    const std::vector<ReportRow>* Rows = nullptr;
    const std::vector<ReportDay>* Days = nullptr;
    bool HideXsRecID = false;
};

class ViewExprEngine final {
public:
    ViewExprEngine();
    ~ViewExprEngine();
    ViewExprEngine(const ViewExprEngine&) = delete;
    ViewExprEngine& operator=(const ViewExprEngine&) = delete;

    // The calculated fields a filter expression may name (validated by the
    // caller with CheckCalc).
    void setCalcFields(const std::vector<CalcField>& fields);

    // A filter expression: may name the report fields and the calculated
    // fields. False with a message saying what is wrong.
    bool checkFilter(std::string_view expression, std::string& message);
    // A calculated field's expression: the report fields only.
    bool checkCalc(std::string_view expression, std::string& message);

    // Keeps the rows of order for which the filter expression is true
    // (a number other than 0), in their order.
    bool filter(const ExprRows& rows, std::string_view expression, std::vector<uint32_t>& order,
                std::string& message);
    // values[i] := the calculated expression for row order[i].
    bool evaluate(const ExprRows& rows, std::string_view expression, const std::vector<uint32_t>& order,
                  std::vector<ExprValue>& values, std::string& message);
    // The calculated expression for one row; NULL on any failure.
    ExprValue evaluateRow(const ExprRows& rows, std::string_view expression, uint32_t row);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The names of the columns an expression can read, with their SQL types, in
// column order: the report fields RealTime to DateField.
struct ExprColumn {
    ReportField Field;
    std::string_view SqlType;
};
const std::vector<ExprColumn>& exprColumns();

// The name the filter statements give the row number; no field may take it.
inline constexpr std::string_view kExprRowIdAlias = "_tvx_row";

// True when name can name a calculated field: a letter or underscore, then
// letters, digits or underscores, at most 30 characters, not an SQL keyword
// and not the name of a report field (compared without regard to case).
bool isValidCalcFieldName(std::string_view name, std::string& message);

} // namespace tvx
