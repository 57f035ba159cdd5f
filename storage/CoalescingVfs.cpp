// The write-coalescing file layer.
#include "CoalescingVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace
{
// Gathered writes are handed on once they reach this size.
constexpr int kBufferBytes = 1 << 20;

// What SQLite sees of a file opened through the layer: the system layer's file follows it in
// the same allocation. Writes that continue one another are kept in the buffer and handed on as
// one write before anything else can observe the file: before a read, a size query, a
// truncation, a sync, an unlock, a file control that is more than a hint, a memory mapping and
// the close. SQLite syncs the journal before it changes the database file, and syncs the
// database file before the journal goes, so the file as a crash leaves it passes through the
// same states as without the layer.
//
// SQLite was told that a gathered write succeeded, so a failed hand-on must reach it all the
// same, or it would commit a transaction whose pages never reached the file. The bytes stay in
// the buffer and the call that handed them on returns the failure, which SQLite answers by
// rolling the transaction back; a later hand-on tries them again, in their place before what
// follows. Only an unlock cannot report it (SQLite ignores its result): the failure is kept for
// the next call, and the bytes are dropped, as another connection may change the file once it
// is unlocked; the journal restores every page of the failed transaction.
struct CoalescingFile
{
    sqlite3_file base;
    sqlite3_file* real;
    bool coalesce; // the database file and its journal; other files pass straight through
    char* buffer;
    sqlite3_int64 start; // file offset of buffer[0]
    int used;
    int failure; // of a hand-on not yet reported; SQLITE_OK when none
};

constexpr int kHeaderBytes = (sizeof(CoalescingFile) + 7) & ~7;

sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

sqlite3_vfs* System()
{
    return static_cast<sqlite3_vfs*>(g_vfs.pAppData);
}

CoalescingFile* Of(sqlite3_file* file)
{
    return reinterpret_cast<CoalescingFile*>(file);
}

const sqlite3_io_methods* Real(CoalescingFile* file)
{
    return file->real->pMethods;
}

// Hands the gathered bytes on; they stay gathered when that fails.
int Flush(CoalescingFile* file)
{
    if (file->used == 0)
        return SQLITE_OK;
    const int written = Real(file)->xWrite(file->real, file->buffer, file->used, file->start);
    if (written == SQLITE_OK)
        file->used = 0;
    return written;
}

// The failure an unlock kept, once.
int TakeFailure(CoalescingFile* file)
{
    const int failure = file->failure;
    file->failure = SQLITE_OK;
    return failure;
}

// Before a call that SQLite takes the result of: the failure an unlock kept, else the hand-on's.
int FlushAndReport(CoalescingFile* file)
{
    const int failure = TakeFailure(file);
    return failure != SQLITE_OK ? failure : Flush(file);
}

// File controls whose result SQLite ignores: they must not hand the bytes on, as a failure
// there would never be seen.
bool IsHint(int operation)
{
    switch (operation)
    {
    case SQLITE_FCNTL_SIZE_HINT:
    case SQLITE_FCNTL_CHUNK_SIZE:
    case SQLITE_FCNTL_MMAP_SIZE:
    case SQLITE_FCNTL_BUSYHANDLER:
    case SQLITE_FCNTL_PDB:
    case SQLITE_FCNTL_PERSIST_WAL:
    case SQLITE_FCNTL_LOCK_TIMEOUT:
    case SQLITE_FCNTL_CKPT_START:
    case SQLITE_FCNTL_CKPT_DONE:
    case SQLITE_FCNTL_ROLLBACK_ATOMIC_WRITE:
        return true;
    default:
        return false;
    }
}

int Close(sqlite3_file* handle)
{
    CoalescingFile* file = Of(handle);
    const int flushed = FlushAndReport(file);
    const int closed = Real(file)->xClose(file->real);
    sqlite3_free(file->buffer);
    file->buffer = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int Read(sqlite3_file* handle, void* data, int amount, sqlite3_int64 offset)
{
    CoalescingFile* file = Of(handle);
    const int flushed = FlushAndReport(file);
    if (flushed != SQLITE_OK)
        return flushed;
    return Real(file)->xRead(file->real, data, amount, offset);
}

int Write(sqlite3_file* handle, const void* data, int amount, sqlite3_int64 offset)
{
    CoalescingFile* file = Of(handle);
    if (!file->coalesce)
        return Real(file)->xWrite(file->real, data, amount, offset);
    if (file->used > 0 && offset == file->start + file->used && amount <= kBufferBytes - file->used)
    {
        std::memcpy(file->buffer + file->used, data, static_cast<size_t>(amount));
        file->used += amount;
        return SQLITE_OK;
    }
    // Anything else goes after what is gathered, as it was asked for after it.
    const int flushed = FlushAndReport(file);
    if (flushed != SQLITE_OK)
        return flushed;
    if (!file->buffer && amount < kBufferBytes)
        file->buffer = static_cast<char*>(sqlite3_malloc(kBufferBytes));
    if (!file->buffer || amount >= kBufferBytes)
        return Real(file)->xWrite(file->real, data, amount, offset);
    std::memcpy(file->buffer, data, static_cast<size_t>(amount));
    file->start = offset;
    file->used = amount;
    return SQLITE_OK;
}

int Truncate(sqlite3_file* handle, sqlite3_int64 size)
{
    CoalescingFile* file = Of(handle);
    const int flushed = FlushAndReport(file);
    return flushed != SQLITE_OK ? flushed : Real(file)->xTruncate(file->real, size);
}

int Sync(sqlite3_file* handle, int flags)
{
    CoalescingFile* file = Of(handle);
    const int flushed = FlushAndReport(file);
    return flushed != SQLITE_OK ? flushed : Real(file)->xSync(file->real, flags);
}

int FileSize(sqlite3_file* handle, sqlite3_int64* size)
{
    CoalescingFile* file = Of(handle);
    const int flushed = FlushAndReport(file);
    return flushed != SQLITE_OK ? flushed : Real(file)->xFileSize(file->real, size);
}

int Lock(sqlite3_file* handle, int level)
{
    CoalescingFile* file = Of(handle);
    const int failure = TakeFailure(file);
    return failure != SQLITE_OK ? failure : Real(file)->xLock(file->real, level);
}

int Unlock(sqlite3_file* handle, int level)
{
    // Another connection may read the file once it is unlocked, and change it: bytes that could
    // not be handed on before must never reach it after.
    CoalescingFile* file = Of(handle);
    const int flushed = Flush(file);
    if (flushed != SQLITE_OK)
    {
        file->used = 0;
        if (file->failure == SQLITE_OK)
            file->failure = flushed;
    }
    const int unlocked = Real(file)->xUnlock(file->real, level);
    return flushed != SQLITE_OK ? flushed : unlocked;
}

int CheckReservedLock(sqlite3_file* handle, int* reserved)
{
    CoalescingFile* file = Of(handle);
    return Real(file)->xCheckReservedLock(file->real, reserved);
}

int FileControl(sqlite3_file* handle, int operation, void* argument)
{
    CoalescingFile* file = Of(handle);
    const int flushed = IsHint(operation) ? SQLITE_OK : FlushAndReport(file);
    if (flushed != SQLITE_OK)
        return flushed;
    const int result = Real(file)->xFileControl(file->real, operation, argument);
    // The names of the layers a file goes through, outermost first.
    if (operation == SQLITE_FCNTL_VFSNAME && result == SQLITE_OK)
    {
        char** names = static_cast<char**>(argument);
        *names = sqlite3_mprintf("%s/%z", g_vfs.zName, *names);
    }
    return result;
}

int SectorSize(sqlite3_file* handle)
{
    CoalescingFile* file = Of(handle);
    return Real(file)->xSectorSize(file->real);
}

int DeviceCharacteristics(sqlite3_file* handle)
{
    CoalescingFile* file = Of(handle);
    return Real(file)->xDeviceCharacteristics(file->real);
}

int ShmMap(sqlite3_file* handle, int region, int size, int extend, void volatile** memory)
{
    CoalescingFile* file = Of(handle);
    if (Real(file)->iVersion < 2)
        return SQLITE_IOERR_SHMMAP;
    return Real(file)->xShmMap(file->real, region, size, extend, memory);
}

int ShmLock(sqlite3_file* handle, int offset, int count, int flags)
{
    CoalescingFile* file = Of(handle);
    if (Real(file)->iVersion < 2)
        return SQLITE_IOERR_SHMLOCK;
    return Real(file)->xShmLock(file->real, offset, count, flags);
}

void ShmBarrier(sqlite3_file* handle)
{
    CoalescingFile* file = Of(handle);
    if (Real(file)->iVersion >= 2)
        Real(file)->xShmBarrier(file->real);
}

int ShmUnmap(sqlite3_file* handle, int deleteFlag)
{
    CoalescingFile* file = Of(handle);
    if (Real(file)->iVersion < 2)
        return SQLITE_OK;
    return Real(file)->xShmUnmap(file->real, deleteFlag);
}

int Fetch(sqlite3_file* handle, sqlite3_int64 offset, int amount, void** pointer)
{
    CoalescingFile* file = Of(handle);
    *pointer = nullptr;
    const int flushed = FlushAndReport(file);
    if (flushed != SQLITE_OK || Real(file)->iVersion < 3)
        return flushed;
    return Real(file)->xFetch(file->real, offset, amount, pointer);
}

int Unfetch(sqlite3_file* handle, sqlite3_int64 offset, void* pointer)
{
    CoalescingFile* file = Of(handle);
    if (Real(file)->iVersion < 3)
        return SQLITE_OK;
    return Real(file)->xUnfetch(file->real, offset, pointer);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* outFlags)
{
    CoalescingFile* file = Of(handle);
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + kHeaderBytes);
    file->coalesce = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    file->buffer = nullptr;
    file->start = 0;
    file->used = 0;
    file->failure = SQLITE_OK;
    const int opened = System()->xOpen(System(), name, file->real, flags, outFlags);
    // SQLite closes a file whose methods are set, also when the open failed.
    file->base.pMethods = file->real->pMethods ? &g_methods : nullptr;
    return opened;
}

int Delete(sqlite3_vfs*, const char* name, int syncDirectory)
{
    return System()->xDelete(System(), name, syncDirectory);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return System()->xAccess(System(), name, flags, result);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return System()->xFullPathname(System(), name, size, out);
}

void* DlOpen(sqlite3_vfs*, const char* name)
{
    return System()->xDlOpen(System(), name);
}

void DlError(sqlite3_vfs*, int size, char* message)
{
    System()->xDlError(System(), size, message);
}

void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void)
{
    return System()->xDlSym(System(), library, symbol);
}

void DlClose(sqlite3_vfs*, void* library)
{
    System()->xDlClose(System(), library);
}

int Randomness(sqlite3_vfs*, int size, char* out)
{
    return System()->xRandomness(System(), size, out);
}

int SleepFor(sqlite3_vfs*, int microseconds)
{
    return System()->xSleep(System(), microseconds);
}

int CurrentTime(sqlite3_vfs*, double* now)
{
    return System()->xCurrentTime(System(), now);
}

int LastErrorText(sqlite3_vfs*, int size, char* message)
{
    return System()->xGetLastError ? System()->xGetLastError(System(), size, message) : 0;
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return System()->xCurrentTimeInt64(System(), now);
}

const char* Register()
{
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    if (!system || system->iVersion < 2)
        return nullptr;

    g_methods.iVersion = 3;
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    g_methods.xShmMap = ShmMap;
    g_methods.xShmLock = ShmLock;
    g_methods.xShmBarrier = ShmBarrier;
    g_methods.xShmUnmap = ShmUnmap;
    g_methods.xFetch = Fetch;
    g_methods.xUnfetch = Unfetch;

    g_vfs.iVersion = 2;
    g_vfs.szOsFile = kHeaderBytes + system->szOsFile;
    g_vfs.mxPathname = system->mxPathname;
    g_vfs.zName = "tollgate-coalescing";
    g_vfs.pAppData = system;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = SleepFor;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = LastErrorText;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK ? g_vfs.zName : nullptr;
}
} // namespace

const char* CoalescingVfsName()
{
    static const char* const name = Register();
    return name;
}
