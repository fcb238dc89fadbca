#include "core/report/ViewExpressionLimits.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace tvx {

namespace {

constexpr int kMaxExpressionDepth = 100;
constexpr int kMaxFunctionArguments = 32;
constexpr int kMaxLikePatternLength = 1000;
// The statements bind the row number as ?1; expressions hold no parameters.
constexpr int kMaxVariableNumber = 32;
constexpr int kMaxCompoundSelect = 4;
constexpr int kMaxVdbeOps = 250000;

// SQLite's own printf() repeats "%c" as often as its precision says, one
// append at a time, before it finds the result too long: with a precision
// of 2^31 one call runs for minutes, and the progress handler is not asked
// inside a function. The held printf() refuses a width or a "%c" precision
// past the value length with SQLite's own "string or blob too big" (the
// result could not be made anyway) and hands every other call to SQLite's
// printf() on a connection of its own, so the results stay SQLite's.
class HeldPrintf final {
public:
    explicit HeldPrintf(const char* name) : m_name(name) {}
    ~HeldPrintf()
    {
        for (auto& [count, stmt] : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    HeldPrintf(const HeldPrintf&) = delete;
    HeldPrintf& operator=(const HeldPrintf&) = delete;

    bool open()
    {
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return false;
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kViewExpressionMaxValueLength);
        sqlite3_limit(m_db, SQLITE_LIMIT_FUNCTION_ARG, kMaxFunctionArguments);
        return true;
    }

    static void call(sqlite3_context* context, int argc, sqlite3_value** argv)
    {
        static_cast<HeldPrintf*>(sqlite3_user_data(context))->format(context, argc, argv);
    }

    static void destroy(void* self) { delete static_cast<HeldPrintf*>(self); }

private:
    void format(sqlite3_context* context, int argc, sqlite3_value** argv)
    {
        if (argc > 0 && pastBudget(argc, argv)) {
            sqlite3_result_error_toobig(context);
            return;
        }
        sqlite3_stmt* stmt = statement(argc);
        if (!stmt) {
            sqlite3_result_error(context, sqlite3_errmsg(m_db), -1);
            return;
        }
        for (int i = 0; i < argc; ++i)
            sqlite3_bind_value(stmt, i + 1, argv[i]);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
        else if (sqlite3_errcode(m_db) == SQLITE_TOOBIG)
            sqlite3_result_error_toobig(context);
        else if (sqlite3_errcode(m_db) == SQLITE_NOMEM)
            sqlite3_result_error_nomem(context);
        else
            sqlite3_result_error(context, sqlite3_errmsg(m_db), -1);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    // "SELECT printf(?1, ..., ?argc)", prepared once for each count.
    sqlite3_stmt* statement(int argc)
    {
        if (const auto it = m_statements.find(argc); it != m_statements.end())
            return it->second;
        std::string sql = std::string("SELECT ") + m_name + "(";
        for (int i = 1; i <= argc; ++i)
            sql += (i > 1 ? ",?" : "?") + std::to_string(i);
        sql += ")";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        m_statements.emplace(argc, stmt);
        return stmt;
    }

    // A width or a "%c" precision of the format past the value length, read
    // as SQLite reads them: digits, or '*' taking the next argument.
    static bool pastBudget(int argc, sqlite3_value** argv)
    {
        const auto* format = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (!format)
            return false;
        int next = 1;
        const auto argument = [&]() -> int64_t {
            const int64_t v = next < argc ? static_cast<int64_t>(static_cast<int>(sqlite3_value_int64(argv[next]))) : 0;
            ++next;
            return v < 0 ? -v : v;
        };
        const auto number = [](const char*& p) -> int64_t {
            uint32_t n = 0;
            while (*p >= '0' && *p <= '9')
                n = n * 10 + static_cast<uint32_t>(*p++ - '0');
            return n & 0x7fffffff;
        };
        for (const char* p = format; *p; ++p) {
            if (*p != '%')
                continue;
            ++p;
            while (*p && std::strchr("-+ #!0,", *p))
                ++p;
            int64_t width = 0;
            if (*p == '*') {
                width = argument();
                ++p;
            } else {
                width = number(p);
            }
            int64_t precision = 0;
            if (*p == '.') {
                ++p;
                if (*p == '*') {
                    precision = argument();
                    ++p;
                } else {
                    precision = number(p);
                }
            }
            for (int l = 0; l < 2 && *p == 'l'; ++l)
                ++p;
            if (!*p || !std::strchr("%ndsgzqQwcouxXfeEGipr", *p))
                return false; // SQLite stops at the end or at what it does not know
            if (*p != '%' && *p != 'n')
                ++next;
            if (width > kViewExpressionMaxValueLength || (*p == 'c' && precision > kViewExpressionMaxValueLength))
                return true;
        }
        return false;
    }

    const char* m_name;
    sqlite3* m_db = nullptr;
    std::map<int, sqlite3_stmt*> m_statements;
};

bool holdPrintf(sqlite3* db, const char* name)
{
    auto* held = new HeldPrintf(name);
    if (!held->open()) {
        delete held;
        return false;
    }
    // On failure SQLite calls destroy itself.
    return sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, held, &HeldPrintf::call,
                                      nullptr, nullptr, &HeldPrintf::destroy) == SQLITE_OK;
}

} // namespace

bool applyViewExpressionLimits(sqlite3* db)
{
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kViewExpressionMaxValueLength);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, kViewExpressionMaxSqlLength);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, kMaxExpressionDepth);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, kMaxFunctionArguments);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxLikePatternLength);
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, kMaxVariableNumber);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, kMaxCompoundSelect);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, kMaxVdbeOps);
    sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
    return holdPrintf(db, "printf") && holdPrintf(db, "format");
}

} // namespace tvx
