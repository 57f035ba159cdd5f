// The queue of resolved host names and its batched writes to HOSTNAMES.
#include "DatabaseManager.h"

#include "DbTransaction.h"
#include "DottedAddress.h"
#include "UnixTime.h"

#include <new>

namespace
{
// A flush waits for this many names, and for this long since the last one.
constexpr size_t kNameBatch = 100;
constexpr double kNameWriteIntervalSeconds = 600.0;
} // namespace

void CDatabaseManager::AddHostName(uint32_t address, const char* name)
{
    AddHostName(address, name, GetUnixTime());
}

void CDatabaseManager::AddHostName(uint32_t address, const char* name, int64_t now)
{
    {
        CTarnLocker::Guard hold(*this);
        try
        {
            m_pendingNames.push_back({address, name ? name : ""});
        }
        catch (const std::bad_alloc&)
        {
            return; // the name is looked up again next run
        }
        // The first name of the run starts the clock and never a write.
        if (!m_lastNameWrite)
            m_lastNameWrite = now;
        if (static_cast<double>(now - *m_lastNameWrite) <= kNameWriteIntervalSeconds ||
            m_pendingNames.size() < kNameBatch)
            return;
        // Also after a failed write: the names stay queued and are tried again an interval
        // later (or at shutdown), not with every name that arrives meanwhile.
        m_lastNameWrite = now;
    }
    // Outside the lock taken above: a failure is told to the listener on this (the resolver's)
    // thread, which must not hold the database while the listener runs.
    FlushHostNames();
}

void CDatabaseManager::FlushHostNames()
{
    Run(false,
        [&]
        {
            // One transaction, so the queue is emptied only when every name has landed; after a
            // failure the batch is rolled back and the names wait for the next flush.
            CDbTransaction transaction(m_db);
            if (!m_pendingNames.empty())
            {
                CTarnSQLiteStatement insert =
                    m_db.MakeStatement("insert into HOSTNAMES values (?, ?);");
                for (const HostNameItem& item : m_pendingNames)
                    InsertHostName(insert, item);
            }
            transaction.Commit();
            m_pendingNames.clear();
        });
}

void CDatabaseManager::InsertHostName(CTarnSQLiteStatement& insert, const HostNameItem& item)
{
    // The name comes from the network: bound as a value, never part of the statement's text.
    insert.BindValue(1, DottedAddress(item.address));
    insert.BindValue(2, item.name);
    insert.Execute();
}
