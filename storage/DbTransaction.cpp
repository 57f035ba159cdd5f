// A transaction that never stays open.
#include "DbTransaction.h"

#include "TarnSQLiteDB.h"
#include "TarnSQLiteException.h"

// m_bOpen is set only after BEGIN returns, so a failed BEGIN throws out of the constructor with
// nothing left open.
CDbTransaction::CDbTransaction(CTarnSQLiteDB& db) : m_db(db)
{
    m_db.RunSql("BEGIN");
    m_bOpen = true;
}

CDbTransaction::~CDbTransaction()
{
    Rollback();
}

void CDbTransaction::Commit()
{
    try
    {
        m_db.RunSql("COMMIT");
        m_bOpen = false;
    }
    catch (const CTarnSQLiteException&)
    {
        Rollback();
        throw;
    }
}

void CDbTransaction::Rollback() noexcept
{
    if (!m_bOpen)
        return;
    // Cleared before ROLLBACK runs, so a failing ROLLBACK is not tried again by the destructor.
    m_bOpen = false;
    try
    {
        m_db.RunSql("ROLLBACK");
    }
    catch (...)
    {
    }
}
