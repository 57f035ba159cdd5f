// One transaction on a connection, ended by COMMIT or else by ROLLBACK on every path; the
// database manager wraps each write that must land whole in one.
#pragma once

class CTarnSQLiteDB;

class CDbTransaction
{
public:
    // Runs "BEGIN"; throws CTarnSQLiteException when it fails.
    explicit CDbTransaction(CTarnSQLiteDB& db);
    // Rolls back unless Commit succeeded, ignoring any error: the transaction may have ended
    // already (SQLite rolls back by itself after some failures) or the connection be gone.
    ~CDbTransaction();

    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    // Runs "COMMIT". A failed commit is rolled back at once, so the transaction never stays open
    // (a busy file would otherwise keep it pending), and then thrown.
    void Commit();

private:
    void Rollback() noexcept;

    CTarnSQLiteDB& m_db;
    bool m_bOpen = false;
};
