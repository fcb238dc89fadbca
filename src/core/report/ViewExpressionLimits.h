#pragma once
// The budget of a connection that evaluates view expressions: SQLite's
// limits on the size of values, statements, expression depth, function
// arguments, LIKE patterns and parameters, and printf()/format() held to the
// same value length, so that no single function call can run for long where
// the progress handler cannot stop it.

struct sqlite3;

namespace tvx {

// The longest text or blob an expression may make.
inline constexpr int kViewExpressionMaxValueLength = 1000000;
// The longest statement an expression may be part of.
inline constexpr int kViewExpressionMaxSqlLength = 100000;

// Sets the limits on db and puts the held printf() and format() in place of
// SQLite's own. False when that could not be done.
bool applyViewExpressionLimits(sqlite3* db);

} // namespace tvx
