/*
 * Runs SQL expressions over report rows, as filters and as calculated values. The rows appear as a
 * virtual table, ReportRows, whose callbacks read them in place through the shared Impl. A run
 * goes through checkText, a builder that wraps the text in a SELECT, and cached or prepare, which
 * compile it under the authorizer; a RowsScope then points Impl at the rows while the statement is
 * stepped. Outside a RowsScope the table is empty. The connection is opened without a mutex, so
 * one engine serves one thread at a time.
 */
#include "core/report/ViewExpression.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <new>
#include <utility>

#include "core/report/ViewExpressionLimits.h"

namespace tvx {

namespace {

constexpr const char* kTableName = "ReportRows";
constexpr std::string_view kRowIdAlias = kExprRowIdAlias;
constexpr std::size_t kMaxCachedStatements = 32;
// A statement that runs longer than this is stopped (checked every so many
// virtual machine steps), so no expression can hang the program.
constexpr std::chrono::seconds kMaxRunTime{30};
constexpr int kProgressSteps = 1000;

constexpr const char* kMsgEmpty = "The expression is empty.";
constexpr const char* kMsgNotOne =
    "The expression must be a single expression: no semicolon, no unbalanced parentheses, no further text.";
constexpr const char* kMsgQuery = "An expression cannot contain a query (SELECT).";
// A parameter would take the value the statement binds for its own use (the
// row number), so an expression holds none.
constexpr const char* kMsgParameter = "An expression cannot contain a parameter (?, :name, @name or $name).";
constexpr const char* kMsgNotAllowed =
    "An expression can only read the report fields and call functions; not allowed: ";
constexpr const char* kMsgError = "Error in the expression: ";
constexpr const char* kMsgIncomplete = "the expression is incomplete.";
constexpr const char* kMsgTooLong = "The expression took longer than 30 seconds and was stopped.";
constexpr const char* kMsgNoEngine = "The expression engine (SQLite) could not be started.";

// Functions an expression may not call even where SQLite offers them.
constexpr const char* kDeniedFunctions[] = {"load_extension", "fts3_tokenizer", "readfile", "writefile", "edit",
                                            "sqlite_compileoption_get", "sqlite_compileoption_used"};

// The expression is one expression as far as the statement around it goes:
// parentheses balanced outside quotes and comments, and no semicolon. An
// unterminated quote or comment is left for SQLite to report.
bool isOneExpression(std::string_view e)
{
    // The text is pasted between the parentheses of a statement, so the depth may not drop below
    // zero even for a moment: "1) + (2" has equal counts but would close the wrapper's own
    // parenthesis.
    int depth = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const char c = e[i];
        if (c == '\'' || c == '"' || c == '`') {
            for (++i; i < e.size(); ++i) {
                if (e[i] == c) {
                    if (i + 1 < e.size() && e[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        } else if (c == '[') {
            const std::size_t j = e.find(']', i);
            i = j == std::string_view::npos ? e.size() : j;
        } else if (c == '-' && i + 1 < e.size() && e[i + 1] == '-') {
            const std::size_t j = e.find('\n', i);
            i = j == std::string_view::npos ? e.size() : j;
        } else if (c == '/' && i + 1 < e.size() && e[i + 1] == '*') {
            // The search starts behind the two opening characters, so their star is not also taken
            // for the start of the closing mark.
            const std::size_t j = e.find("*/", i + 2);
            i = j == std::string_view::npos ? e.size() : j + 1;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                return false;
        } else if (c == ';') {
            return false;
        }
    }
    return depth == 0;
}

bool isBlank(std::string_view e)
{
    return std::all_of(e.begin(), e.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// --- The virtual table ------------------------------------------------------

const std::string& tableSchema()
{
    // Built once, in the order of exprColumns(): vtColumn uses SQLite's column number as an index
    // into the same list, so the two must not differ.
    static const std::string schema = [] {
        std::string s = "CREATE TABLE x(";
        bool first = true;
        for (const ExprColumn& c : exprColumns()) {
            if (!first)
                s += ", ";
            first = false;
            s += '"';
            s += reportFieldInfo(c.Field, ReportKind::MultiDay).Name;
            s += "\" ";
            s += c.SqlType;
        }
        return s + ")";
    }();
    return schema;
}

} // namespace

// Holds the connection and what the SQLite callbacks share with the methods: the authorizer fills
// Selects and Denied for prepare, and the table's cursors read Rows and Order, which are set just
// while a RowsScope lives.
struct ViewExprEngine::Impl {
    sqlite3* Db = nullptr;
    // What the running statement reads.
    ExprRows Rows;
    // Null means the rows are taken in their own order; otherwise a scan yields the row numbers
    // listed here, in this sequence. Not owned.
    const std::vector<uint32_t>* Order = nullptr;
    // Set by the authorizer while a statement is prepared.
    int Selects = 0;
    std::string Denied;
    std::vector<CalcField> CalcFields;
    // Keyed by the complete SQL text, which for a filter includes the calculated fields, so
    // changed fields lead to another key and not to an outdated statement.
    std::map<std::string, sqlite3_stmt*> Statements;
    std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();

    ~Impl()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto& [sql, stmt] : Statements)
            sqlite3_finalize(stmt);
        sqlite3_close(Db);
    }

    std::size_t rowCount() const { return Rows.Rows ? Rows.Rows->size() : 0; }

    bool open();
    sqlite3_stmt* prepare(const std::string& sql, const std::string& baselineSql, std::string& message,
                          std::string_view expression);
    sqlite3_stmt* cached(const std::string& sql, const std::string& baselineSql, std::string& message,
                         std::string_view expression);
    std::string errorText(const std::string& sql, std::string_view expression) const;
    std::string runError() const;
    std::string filterSql(std::string_view expression) const;
};

namespace {

using Impl = ViewExprEngine::Impl;

struct VirtualTable {
    // Must stay the first member: SQLite hands back a pointer to Base, and the callbacks cast it
    // to the whole object. The same holds for Cursor.
    sqlite3_vtab Base{};
    Impl* Engine = nullptr;
};

struct Cursor {
    sqlite3_vtab_cursor Base{};
    Impl* Engine = nullptr;
    // Set for a lookup by row number, where End is 1 or 0 and SingleRow is the row; otherwise Pos
    // runs through Order or the plain row numbers.
    bool Single = false;
    uint32_t SingleRow = 0;
    std::size_t Pos = 0;
    std::size_t End = 0;
    std::string Scratch;

    uint32_t row() const
    {
        if (Single)
            return SingleRow;
        // With Order {7, 2, 5}, Pos 1 gives row 2; without Order it gives row 1.
        return Engine->Order ? (*Engine->Order)[Pos] : static_cast<uint32_t>(Pos);
    }
};

int vtConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    const int rc = sqlite3_declare_vtab(db, tableSchema().c_str());
    if (rc != SQLITE_OK)
        return rc;
    // An exception must not pass through SQLite's C code, so a failed allocation is turned into an
    // error code.
    auto* table = new (std::nothrow) VirtualTable;
    if (table == nullptr)
        return SQLITE_NOMEM;
    table->Engine = static_cast<Impl*>(aux);
    *out = &table->Base;
    return SQLITE_OK;
}

int vtDisconnect(sqlite3_vtab* table)
{
    delete reinterpret_cast<VirtualTable*>(table);
    return SQLITE_OK;
}

int vtBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Column -1 is the rowid. An equality on it reaches vtFilter as argv[0] under idxNum 1, so
        // evaluateRow gets its row without a scan. omit tells SQLite not to test the condition
        // again, so vtFilter must match it exactly.
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    info->idxNum = 0;
    info->estimatedCost = 1e6;
    info->estimatedRows = 1000000;
    return SQLITE_OK;
}

int vtOpen(sqlite3_vtab* table, sqlite3_vtab_cursor** out)
{
    auto* cursor = new (std::nothrow) Cursor;
    if (cursor == nullptr)
        return SQLITE_NOMEM;
    cursor->Engine = reinterpret_cast<VirtualTable*>(table)->Engine;
    *out = &cursor->Base;
    return SQLITE_OK;
}

int vtClose(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

int vtFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = reinterpret_cast<Cursor*>(base);
    const Impl& engine = *cursor->Engine;
    cursor->Pos = 0;
    if (idxNum == 1 && argc == 1) {
        const sqlite3_int64 row = sqlite3_value_int64(argv[0]);
        cursor->Single = true;
        cursor->SingleRow = static_cast<uint32_t>(row);
        // A value that is no whole number or lies outside the rows matches nothing: with 10 rows,
        // 9 gives one row while 10, -1 and 2.5 give none. SingleRow may then hold a converted
        // number, but End 0 keeps it from being read.
        cursor->End = row >= 0 && static_cast<std::size_t>(row) < engine.rowCount() &&
                              sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER
                          ? 1
                          : 0;
        return SQLITE_OK;
    }
    cursor->Single = false;
    cursor->End = engine.Rows.Rows == nullptr ? 0 : engine.Order ? engine.Order->size() : engine.rowCount();
    return SQLITE_OK;
}

int vtNext(sqlite3_vtab_cursor* cursor)
{
    ++reinterpret_cast<Cursor*>(cursor)->Pos;
    return SQLITE_OK;
}

int vtEof(sqlite3_vtab_cursor* base)
{
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    return cursor->Pos >= cursor->End;
}

int vtRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = reinterpret_cast<Cursor*>(cursor)->row();
    return SQLITE_OK;
}

int vtColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column)
{
    auto* cursor = reinterpret_cast<Cursor*>(base);
    const Impl& engine = *cursor->Engine;
    const std::vector<ExprColumn>& columns = exprColumns();
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    // The row number is not checked here, so the entries of Order must be valid indexes into the
    // rows; Day and Record then lead to the stored record.
    const ReportRow& row = (*engine.Rows.Rows)[cursor->row()];
    const StoredAuditRecord& record = (*engine.Rows.Days)[row.Day].Records[row.Record];
    const ReportField field = columns[static_cast<std::size_t>(column)].Field;
    switch (field) {
    case rfRealTime:
        sqlite3_result_double(ctx, row.RealTime);
        return SQLITE_OK;
    case rfLogTime:
        // A LogTime below 1.0 reads as NULL, so a filter that compares it drops the row instead of
        // treating the number as a time.
        if (row.LogTime >= 1.0)
            sqlite3_result_double(ctx, row.LogTime);
        else
            sqlite3_result_null(ctx);
        return SQLITE_OK;
    case rfDateField:
        sqlite3_result_double(ctx, rowDate(row));
        return SQLITE_OK;
    case rfHourField:
        sqlite3_result_int(ctx, row.Hour);
        return SQLITE_OK;
    case rfSeq: {
        const unsigned seq = record.Seq;
        sqlite3_result_int(ctx, static_cast<int>(seq));
        return SQLITE_OK;
    }
    case rfChannel: {
        const unsigned ch = record.Ch;
        sqlite3_result_int(ctx, static_cast<int>(ch));
        return SQLITE_OK;
    }
    default:
        break;
    }
    const std::string_view text =
        rowFieldView(row, record, field, engine.Rows.HideXsRecID, TimePattern::Time, cursor->Scratch);
    // An empty view may have a null pointer, which SQLite would turn into NULL, so empty text is
    // passed as a literal. Text in Scratch is copied because the next column read with this cursor
    // may overwrite it; other text is passed by pointer, so the report rows must not change while
    // a statement runs.
    if (text.empty())
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    else
        sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()),
                            text.data() == cursor->Scratch.data() ? SQLITE_TRANSIENT : SQLITE_STATIC);
    return SQLITE_OK;
}

const sqlite3_module& rowsModule()
{
    static const sqlite3_module module = [] {
        sqlite3_module m{};
        m.iVersion = 0;
        m.xCreate = nullptr; // eponymous only: the table exists as soon as it is named
        m.xConnect = vtConnect;
        m.xBestIndex = vtBestIndex;
        m.xDisconnect = vtDisconnect;
        m.xDestroy = vtDisconnect;
        m.xOpen = vtOpen;
        m.xClose = vtClose;
        m.xFilter = vtFilter;
        m.xNext = vtNext;
        m.xEof = vtEof;
        m.xColumn = vtColumn;
        m.xRowid = vtRowid;
        return m;
    }();
    return module;
}

const char* actionName(int action)
{
    switch (action) {
    case SQLITE_ATTACH: return "ATTACH";
    case SQLITE_DETACH: return "DETACH";
    case SQLITE_PRAGMA: return "PRAGMA";
    case SQLITE_INSERT: return "INSERT";
    case SQLITE_UPDATE: return "UPDATE";
    case SQLITE_DELETE: return "DELETE";
    case SQLITE_TRANSACTION: return "a transaction";
    case SQLITE_RECURSIVE: return "WITH RECURSIVE";
    default: return "this kind of statement";
    }
}

int authorize(void* data, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    auto* engine = static_cast<Impl*>(data);
    // SQLite calls this while it compiles a statement. Three kinds of action can pass: SELECT,
    // which is counted for prepare; reads of ReportRows; and functions outside the denied list,
    // whose name comes in arg2. The rest falls through to the refusal, and Denied keeps the
    // wording that prepare shows in place of SQLite's general message.
    switch (action) {
    case SQLITE_SELECT:
        ++engine->Selects;
        return SQLITE_OK;
    case SQLITE_READ:
        if (arg1 != nullptr && sqlite3_stricmp(arg1, kTableName) == 0)
            return SQLITE_OK;
        engine->Denied = std::string("reading ") + (arg1 ? arg1 : "");
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        if (arg2 != nullptr) {
            for (const char* denied : kDeniedFunctions)
                if (sqlite3_stricmp(arg2, denied) == 0) {
                    engine->Denied = std::string("the function ") + arg2;
                    return SQLITE_DENY;
                }
            return SQLITE_OK;
        }
        break;
    default:
        break;
    }
    engine->Denied = actionName(action);
    return SQLITE_DENY;
}

std::string calcSql(std::string_view expression)
{
    // The newline before the closing parenthesis ends a line comment the expression may close
    // with, which would otherwise swallow the rest of the statement. errorText relies on this
    // exact opening.
    std::string sql = "SELECT (\n";
    sql.append(expression);
    sql += "\n) FROM ";
    sql += kTableName;
    return sql;
}

std::string calcRowSql(std::string_view expression)
{
    return calcSql(expression) + " WHERE rowid = ?1";
}

void assignValue(sqlite3_stmt* stmt, ExprValue& value)
{
    value.Text.clear();
    switch (sqlite3_column_type(stmt, 0)) {
    case SQLITE_INTEGER:
        value.Type = ExprType::Integer;
        value.Integer = sqlite3_column_int64(stmt, 0);
        break;
    case SQLITE_FLOAT:
        value.Type = ExprType::Real;
        value.Real = sqlite3_column_double(stmt, 0);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        value.Type = ExprType::Text;
        // The text is asked for before the byte count, so the count is that of the converted text,
        // also for a BLOB. A null pointer leaves Text empty.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (text != nullptr)
            value.Text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        break;
    }
    default:
        value.Type = ExprType::Null;
        break;
    }
}

// Points the engine at rows for the length of one statement.
class RowsScope {
public:
    RowsScope(Impl& engine, const ExprRows& rows, const std::vector<uint32_t>* order) : m_engine(engine)
    {
        // The order is kept by pointer, so the caller's vector must live as long as the scope. The
        // 30 seconds start here, before the first step. The destructor clears this state and does
        // not put back an earlier one, so scopes on one engine must not be nested.
        m_engine.Rows = rows;
        m_engine.Order = order;
        m_engine.Deadline = std::chrono::steady_clock::now() + kMaxRunTime;
    }
    ~RowsScope()
    {
        m_engine.Rows = {};
        m_engine.Order = nullptr;
        m_engine.Deadline = std::chrono::steady_clock::time_point::max();
    }
    RowsScope(const RowsScope&) = delete;
    RowsScope& operator=(const RowsScope&) = delete;

private:
    Impl& m_engine;
};

// Resets the statement on every way out.
class StepScope {
public:
    explicit StepScope(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    // A cached statement must be reset before it can be bound and run again. Declared after the
    // RowsScope, this object is destroyed first, so the statement is done with its cursors while
    // the rows are still set.
    ~StepScope() { sqlite3_reset(m_stmt); }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

} // namespace

bool Impl::open()
{
    if (sqlite3_open_v2(":memory:", &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_db_config(Db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    if (!applyViewExpressionLimits(Db))
        return false;
    // The this pointer arrives in vtConnect as aux and goes from there to each cursor, so Impl
    // must keep its address while the connection is open.
    if (sqlite3_create_module_v2(Db, kTableName, &rowsModule(), this, nullptr) != SQLITE_OK)
        return false;
    // Connect the table before the authorizer is in force.
    sqlite3_stmt* warm = nullptr;
    const std::string sql = calcSql("1");
    if (sqlite3_prepare_v2(Db, sql.c_str(), -1, &warm, nullptr) != SQLITE_OK)
        return false;
    sqlite3_finalize(warm);
    sqlite3_set_authorizer(Db, authorize, this);
    // A result other than 0 stops the statement with SQLITE_INTERRUPT, which runError reports as
    // kMsgTooLong.
    sqlite3_progress_handler(
        Db, kProgressSteps,
        [](void* data) { return std::chrono::steady_clock::now() > static_cast<Impl*>(data)->Deadline ? 1 : 0; },
        this);
    return true;
}

std::string Impl::runError() const
{
    if (sqlite3_errcode(Db) == SQLITE_INTERRUPT)
        return kMsgTooLong;
    return std::string(kMsgError) + sqlite3_errmsg(Db);
}

std::string Impl::errorText(const std::string& sql, std::string_view expression) const
{
    std::string text = std::string(kMsgError) + sqlite3_errmsg(Db);
    // Where the error is, counted in the expression: past its end it is
    // missing something, and the statement around it means nothing to users.
    const int offset = sqlite3_error_offset(Db);
    // The calculations open with the expression, the filters end with it.
    constexpr std::string_view kCalcOpening = "SELECT (\n";
    // The expression starts behind the nine characters of the opening or, in a filter, is counted
    // back from the end, where a newline and a parenthesis follow it.
    const std::size_t start = sql.starts_with(kCalcOpening)                     ? kCalcOpening.size()
                              : sql.size() >= expression.size() + 2 ? sql.size() - expression.size() - 2
                                                                    : std::string::npos;
    if (offset < 0 || start == std::string::npos)
        return text;
    const auto at = static_cast<std::size_t>(offset);
    // For the calculation "1 +" the expression covers offsets 9 to 11 and SQLite stumbles over the
    // closing parenthesis at 13, so it is called incomplete. For "1 + * 2" the star is at 13,
    // inside 9 to 15, and is reported as character 5.
    if (at >= start + expression.size())
        return std::string(kMsgError) + kMsgIncomplete;
    if (at >= start)
        text += " (at character " + std::to_string(at - start + 1) + ")";
    return text;
}

sqlite3_stmt* Impl::prepare(const std::string& sql, const std::string& baselineSql, std::string& message,
                            std::string_view expression)
{
    // Compiles the wrapper around a plain 1 first, then the real statement, and compares the two:
    // what the second has beyond the first must come from the expression. The caller takes over
    // the statement returned; null means message is set.
    if (Db == nullptr) {
        message = kMsgNoEngine;
        return nullptr;
    }
    // How many SELECTs the statement has without the expression's own.
    Selects = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(Db, baselineSql.c_str(), static_cast<int>(baselineSql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        message = std::string(kMsgError) + sqlite3_errmsg(Db);
        return nullptr;
    }
    const int baselineParameters = sqlite3_bind_parameter_count(stmt);
    sqlite3_finalize(stmt);
    const int baseline = Selects;

    Selects = 0;
    Denied.clear();
    stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(Db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        message = !Denied.empty() ? std::string(kMsgNotAllowed) + Denied : errorText(sql, expression);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    const bool trailing = tail != nullptr && !isBlank(std::string_view(tail));
    if (stmt == nullptr || trailing || sqlite3_column_count(stmt) != 1) {
        message = kMsgNotOne;
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // A filter over calculated fields has a second SELECT in its own wrapper, so the count is
    // compared with the baseline and not with 1.
    if (Selects != baseline) {
        message = kMsgQuery;
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // "?1" in the expression would be the statement's own first parameter:
    // the expression is then also looked at on its own.
    bool parameters = sqlite3_bind_parameter_count(stmt) != baselineParameters;
    // The parameter count is the largest index used, so ?1 in the expression beside the wrapper's
    // own ?1 still gives 1, equal to the baseline. In calcSql, which has no parameter, the same
    // expression gives 1 instead of 0. Where the baseline has none, the comparison above is
    // enough.
    if (!parameters && baselineParameters > 0) {
        sqlite3_stmt* alone = nullptr;
        const std::string aloneSql = calcSql(expression);
        if (sqlite3_prepare_v2(Db, aloneSql.c_str(), static_cast<int>(aloneSql.size()), &alone, nullptr) == SQLITE_OK)
            parameters = sqlite3_bind_parameter_count(alone) > 0;
        sqlite3_finalize(alone);
    }
    if (parameters) {
        message = kMsgParameter;
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

sqlite3_stmt* Impl::cached(const std::string& sql, const std::string& baselineSql, std::string& message,
                           std::string_view expression)
{
    // The cache keeps ownership of what it returns. A later call with new text may finalize it, so
    // callers run the statement before they ask for another. A text that fails to compile is not
    // stored and is compiled again next time.
    const auto found = Statements.find(sql);
    if (found != Statements.end())
        return found->second;
    sqlite3_stmt* stmt = prepare(sql, baselineSql, message, expression);
    if (stmt == nullptr)
        return nullptr;
    if (Statements.size() >= kMaxCachedStatements) {
        for (auto& [s, st] : Statements)
            sqlite3_finalize(st);
        Statements.clear();
    }
    Statements.emplace(sql, stmt);
    return stmt;
}

std::string Impl::filterSql(std::string_view expression) const
{
    std::string sql = "SELECT ";
    if (CalcFields.empty()) {
        sql += "rowid FROM ";
        sql += kTableName;
    } else {
        // The subquery gives each calculated field a column name, so a filter can use it like a
        // report field. The row number is carried out under an alias because the outer SELECT
        // reads the subquery and not the table.
        sql += kRowIdAlias;
        sql += " FROM (SELECT rowid AS ";
        sql += kRowIdAlias;
        sql += ", *";
        for (const CalcField& f : CalcFields) {
            sql += ", (\n";
            sql += f.Expression;
            sql += "\n) AS \"";
            sql += f.Name;
            sql += '"';
        }
        sql += " FROM ";
        sql += kTableName;
        sql += ")";
    }
    sql += " WHERE (\n";
    sql.append(expression);
    // Just these two characters may follow the expression, as errorText counts back over them.
    sql += "\n)";
    return sql;
}

// --- The engine ------------------------------------------------------------------

ViewExprEngine::ViewExprEngine() : m_impl(std::make_unique<Impl>())
{
    // sqlite3_open_v2 can leave a handle even when it fails, so it is closed here. With Db null,
    // each later compile fails with kMsgNoEngine; the constructor itself reports nothing.
    if (!m_impl->open()) {
        sqlite3_close(m_impl->Db);
        m_impl->Db = nullptr;
    }
}

ViewExprEngine::~ViewExprEngine() = default;

void ViewExprEngine::setCalcFields(const std::vector<CalcField>& fields)
{
    // The fields are not checked here; a faulty one shows up when the next uncached filter
    // compiles its baseline.
    m_impl->CalcFields = fields;
}

namespace {

bool checkText(std::string_view expression, std::string& message)
{
    if (isBlank(expression)) {
        message = kMsgEmpty;
        return false;
    }
    if (!isOneExpression(expression)) {
        message = kMsgNotOne;
        return false;
    }
    return true;
}

} // namespace

bool ViewExprEngine::checkFilter(std::string_view expression, std::string& message)
{
    if (!checkText(expression, message))
        return false;
    // Compiles without running, so errors that depend on the values appear in filter() alone. The
    // statement bypasses the cache and is finalized at once; afterwards just its pointer is
    // compared with null.
    sqlite3_stmt* stmt = m_impl->prepare(m_impl->filterSql(expression), m_impl->filterSql("1"), message, expression);
    sqlite3_finalize(stmt);
    return stmt != nullptr;
}

bool ViewExprEngine::checkCalc(std::string_view expression, std::string& message)
{
    if (!checkText(expression, message))
        return false;
    // Uses the bare table, so a calculation cannot name another calculated field.
    sqlite3_stmt* stmt = m_impl->prepare(calcSql(expression), calcSql("1"), message, expression);
    sqlite3_finalize(stmt);
    return stmt != nullptr;
}

bool ViewExprEngine::filter(const ExprRows& rows, std::string_view expression, std::vector<uint32_t>& order,
                             std::string& message)
{
    if (!checkText(expression, message))
        return false;
    sqlite3_stmt* stmt = m_impl->cached(m_impl->filterSql(expression), m_impl->filterSql("1"), message, expression);
    if (stmt == nullptr)
        return false;
    // Collected apart, as the cursor reads order while the statement runs, and order must stay as
    // it was on failure. The sequence is kept: from {4, 1, 9} with row 1 failing the test, {4, 9}
    // remains. A result of 0 or NULL drops the row.
    std::vector<uint32_t> kept;
    kept.reserve(order.size());
    {
        const RowsScope scope(*m_impl, rows, &order);
        const StepScope reset(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            kept.push_back(static_cast<uint32_t>(sqlite3_column_int64(stmt, 0)));
        if (rc != SQLITE_DONE) {
            message = m_impl->runError();
            return false;
        }
    }
    order = std::move(kept);
    return true;
}

bool ViewExprEngine::evaluate(const ExprRows& rows, std::string_view expression, const std::vector<uint32_t>& order,
                               std::vector<ExprValue>& values, std::string& message)
{
    values.clear();
    if (!checkText(expression, message))
        return false;
    const std::string sql = calcSql(expression);
    sqlite3_stmt* stmt = m_impl->cached(sql, calcSql("1"), message, expression);
    if (stmt == nullptr)
        return false;
    values.resize(order.size());
    const RowsScope scope(*m_impl, rows, &order);
    const StepScope reset(stmt);
    std::size_t i = 0;
    int rc;
    // values[i] belongs to order[i], which holds because the table is scanned in the sequence of
    // order.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW && i < values.size())
        assignValue(stmt, values[i++]);
    // Each row must have given a value. An aggregate such as count(*) gives one row for the whole
    // table, so over three rows i is 1, not 3, and the call fails with values empty.
    if ((rc != SQLITE_DONE && rc != SQLITE_ROW) || i != values.size()) {
        message = m_impl->runError();
        values.clear();
        return false;
    }
    return true;
}

ExprValue ViewExprEngine::evaluateRow(const ExprRows& rows, std::string_view expression, uint32_t row)
{
    ExprValue value;
    // The message is dropped: an expression that fails to compile or run, or a row outside the
    // report, gives a default ExprValue.
    std::string message;
    if (!checkText(expression, message))
        return value;
    sqlite3_stmt* stmt = m_impl->cached(calcRowSql(expression), calcRowSql("1"), message, expression);
    if (stmt == nullptr)
        return value;
    // row is an index into the report rows themselves, not a place in a sorted or filtered order,
    // so no order is passed.
    const RowsScope scope(*m_impl, rows, nullptr);
    const StepScope reset(stmt);
    sqlite3_bind_int64(stmt, 1, row);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        assignValue(stmt, value);
    return value;
}

} // namespace tvx
