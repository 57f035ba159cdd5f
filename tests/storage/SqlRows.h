// Reads a database, and the wrapper's failures, back as text for the storage tests' expectations.
#pragma once

#include "TarnSQLiteDB.h"

#include <functional>
#include <string>

// Every row of a query as "a,b;c,d", NULL as "NULL".
std::string SqlRows(CTarnSQLiteDB& db, const char* sql);

// Every table's create statement and rows, tables by name: equal dumps mean equal contents.
std::string DumpDatabase(CTarnSQLiteDB& db);

// The message of the CTarnSQLiteException that action throws, or "" when it throws none.
std::string FailureOf(const std::function<void()>& action);

// Whether db can take the write lock now, that is whether no other connection left a
// transaction open.
bool CanWriteNow(CTarnSQLiteDB& db);
