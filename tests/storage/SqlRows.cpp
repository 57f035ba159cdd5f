// Database contents as text.
#include "SqlRows.h"

#include "SqlFormatBuffer.h"
#include "TarnSQLiteException.h"

#include <sqlite3.h>

#include <vector>

std::string SqlRows(CTarnSQLiteDB& db, const char* sql)
{
    std::string rows;
    for (CTarnSQLiteQuery query = db.RunQuery(sql); !query.IsEnd(); query.StepRow())
    {
        // A semicolon goes before every row but the first, so no rows give "".
        if (!rows.empty())
            rows += ';';
        for (int i = 0; i < query.GetColumnCount(); ++i)
        {
            if (i > 0)
                rows += ',';
            // NULL is written as a word so that it differs from empty text, which adds nothing.
            rows += query.ColumnTypeAt(i) == SQLITE_NULL ? "NULL" : query.GetTextAt(i, "");
        }
    }
    return rows;
}

std::string DumpDatabase(CTarnSQLiteDB& db)
{
    std::vector<std::string> tables;
    // Tables are taken by name so that two dumps of equal contents come out in the same order.
    for (CTarnSQLiteQuery query =
             db.RunQuery("select name from sqlite_master where type='table' order by name");
         !query.IsEnd(); query.StepRow())
        tables.push_back(query.GetTextAt(0, ""));

    std::string dump;
    SqlFormatBuffer sql;
    for (const std::string& table : tables)
    {
        dump +=
            SqlRows(db, sql.Format("select sql from sqlite_master where name = %Q", table.c_str()));
        dump += "\n" + SqlRows(db, sql.Format("select * from \"%w\"", table.c_str())) + "\n";
    }
    return dump;
}

std::string FailureOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CTarnSQLiteException& error)
    {
        // Only this exception type is turned into text; any other propagates to the test.
        return error.GetText();
    }
    return "";
}

bool CanWriteNow(CTarnSQLiteDB& db)
{
    try
    {
        // BEGIN IMMEDIATE takes the write lock at once and fails while another connection holds a
        // write transaction; the COMMIT releases it again at once.
        db.RunSql("begin immediate; commit;");
        return true;
    }
    catch (const CTarnSQLiteException&)
    {
        return false;
    }
}
