// The failing file layer of the storage tests.
#include "FaultVfs.h"

#include <sqlite3.h>

#include <atomic>

namespace
{
// A copy of one kind of the system layer's file methods with its write replaced; the file itself
// is the system layer's own, so every other call goes to it unchanged. Database files and
// journals get copies of their own, so that a write tells which it goes to.
struct Methods
{
    sqlite3_io_methods methods;
    const sqlite3_io_methods* real;
    bool journal;
};

Methods g_kinds[4];
int g_kindCount = 0;
sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_vfs;

std::atomic<int> g_writes{0};
std::atomic<int> g_failAt{0};
std::atomic<int> g_databaseWrites{0};

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset);

const sqlite3_io_methods* Wrapped(const sqlite3_io_methods* real, bool journal)
{
    for (int i = 0; i < g_kindCount; ++i)
        if (g_kinds[i].real == real && g_kinds[i].journal == journal)
            return &g_kinds[i].methods;
    if (g_kindCount == sizeof g_kinds / sizeof g_kinds[0])
        return real;
    Methods& kind = g_kinds[g_kindCount++];
    kind.methods = *real;
    kind.methods.xWrite = Write;
    kind.real = real;
    kind.journal = journal;
    return &kind.methods;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    const Methods* kind = reinterpret_cast<const Methods*>(file->pMethods);
    if (!kind->journal)
        ++g_databaseWrites;
    if (++g_writes == g_failAt)
        return SQLITE_IOERR_WRITE;
    return kind->real->xWrite(file, data, amount, offset);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const int opened = g_system->xOpen(g_system, name, file, flags, outFlags);
    if (file->pMethods && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)))
        file->pMethods = Wrapped(file->pMethods, (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0);
    return opened;
}
} // namespace

namespace FaultVfs
{
void Install()
{
    if (g_system)
        return;
    g_system = sqlite3_vfs_find(nullptr);
    g_vfs = *g_system;
    g_vfs.pNext = nullptr;
    g_vfs.zName = "tollgate-fault";
    g_vfs.xOpen = Open;
    sqlite3_vfs_register(&g_vfs, 1);
}

void FailWrite(int failAt)
{
    g_writes = 0;
    g_failAt = failAt;
    g_databaseWrites = 0;
}

int WritesCounted()
{
    return g_writes;
}

int DatabaseWritesCounted()
{
    return g_databaseWrites;
}
} // namespace FaultVfs
