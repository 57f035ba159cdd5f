// Opens a database file with the database manager, as the program does at start-up, and prints
// the schema version it reports; the shell check reads the file with the Linux sqlite3 shell
// before and after. Exits 1 when the manager reports a failure.
#include "DatabaseManager.h"
#include "TextConversion.h"

#include <cstdio>

namespace
{
class PrintingListener : public IDatabaseListener
{
public:
    void OnDatabaseError(const CTarnException& error) override
    {
        std::fprintf(stderr, "%s\n", ToUtf8(error.GetMessage()).c_str());
        failed = true;
    }

    bool failed = false;
};
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: open_database <file>\n");
        return 2;
    }
    PrintingListener listener;
    CDatabaseManager manager;
    manager.SetListener(&listener);
    manager.Open(ToUtf8(argv[1]).c_str());
    std::printf("%s\n", manager.GetVersion().c_str());
    return listener.failed ? 1 : 0;
}
