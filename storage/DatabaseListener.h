// Told about every failed database operation; the main view implements it and shows the error
// when its flag asks for it.
#pragma once

#include "TarnException.h"

class IDatabaseListener
{
public:
    // Called on the thread that ran the failed operation, after the operation released its level
    // of the database manager's lock. error lives only for the call: its message is the wrapper's
    // "name[code]: detail", its code an SQLite result code or 1000, and its flag whether the user
    // is to be shown it.
    virtual void OnDatabaseError(const CTarnException& error) = 0;

protected:
    ~IDatabaseListener() = default;
};
