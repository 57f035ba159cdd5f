// The SQL function that fails once armed.
#include "ArmedFailure.h"

#include <sqlite3.h>

#include <atomic>

namespace
{
std::atomic<bool> g_armed{false};

// Returns 1 unless the function is armed and its single argument is nonzero; in that case the call
// fails with "injected", which fails the statement evaluating it.
void Evaluate(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (g_armed && sqlite3_value_int(arguments[0]) != 0)
        sqlite3_result_error(context, "injected", -1);
    else
        sqlite3_result_int(context, 1);
}

int Register(sqlite3* db, char**, const sqlite3_api_routines*)
{
    return sqlite3_create_function(db, "armed_failure", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, Evaluate, nullptr, nullptr);
}
} // namespace

namespace ArmedFailure
{
void Install()
{
    // Every connection opened after this call registers armed_failure; connections that are
    // already open do not get it.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(Register));
}

void Arm(bool armed)
{
    g_armed = armed;
}
} // namespace ArmedFailure
