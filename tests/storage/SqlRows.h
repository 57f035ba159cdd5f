// Reads a database back as text for the storage tests' expectations.
#pragma once

#include "TarnSQLiteDB.h"

#include <string>

// Every row of a query as "a,b;c,d", NULL as "NULL".
std::string SqlRows(CTarnSQLiteDB& db, const char* sql);

// Every table's create statement and rows, tables by name: equal dumps mean equal contents.
std::string DumpDatabase(CTarnSQLiteDB& db);
