// The database file of the start-up benchmarks.
#include "LoadFixture.h"

#include "DatabaseManager.h"
#include "TarnSQLiteDB.h"

// The file as the program leaves it, built with SQL: every filter with two IP rules and two port
// rules, its hosts last seen over the year and a day row for each day of it; host names for
// addresses seen by any filter.
void BuildLoadFixture(const std::string& path)
{
    {
        CDatabaseManager manager; // creates the tables of the current layout
        manager.Open(path.c_str());
    }
    CTarnSQLiteDB db;
    db.OpenFile(path.c_str());
    db.RunSql("BEGIN");
    for (int id = 1; id <= kFilters; ++id)
    {
        const std::string filter = std::to_string(id);
        db.RunSql(("insert into MAIN values (" + filter + ", 'Filter " + filter +
                   "', 1.5e12, 3.2e11, '0.0.0.0', 1, 1);"
                   "insert into IP_FILTER values (" +
                   filter +
                   ", 2, '10.0.0.0', '255.0.0.0', 0),"
                   " (" +
                   filter +
                   ", 1, '192.168.0.1', '192.168.0.254', 1);"
                   "insert into PORT_FILTER values (" +
                   filter +
                   ", 0, 443, 0, 1),"
                   " (" +
                   filter + ", 1, 1024, 65535, 0);")
                      .c_str());
        db.RunSql(("with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
                   std::to_string(kHostsPerFilter - 1) + ") insert into HOSTS select " + filter +
                   ", printf('10.%d.%d.%d', " + filter +
                   ", i / 256, i % 256), i * 1500.0,"
                   " i * 300.0, datetime('2024-01-01 00:00:00', '+' || (i * 1579 % 31536000) ||"
                   " ' seconds') from n;")
                      .c_str());
        db.RunSql(("with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
                   std::to_string(kDaysPerFilter - 1) + ") insert into HISTORY select " + filter +
                   ", date('2024-01-01', '+' || i || ' day'), i * 1000000, i * 20000 from n;")
                      .c_str());
    }
    db.RunSql(("with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
               std::to_string(kHostNames - 1) +
               ") insert into HOSTNAMES select printf('10.%d.%d.%d', 1 + i / 65536, i / 256 % 256,"
               " i % 256), 'host-' || i || '.customer.example.net' from n;")
                  .c_str());
    db.RunSql("COMMIT");
}
