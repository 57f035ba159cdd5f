// An SQLite file layer over the system's own that gathers consecutive writes to the database
// file and its rollback journal into one write call. SQLite writes a journal record in three
// calls and each changed page in one, and under Wine every write call costs tens of
// microseconds whatever its size: a save that changes thousands of rows spent most of its time
// in those calls. The connection of CTarnSQLiteDB opens every file through it.
#pragma once

// The name under which the layer is registered with SQLite, registering it on the first call.
// Null when it could not be registered; SQLite's own layer serves then.
const char* CoalescingVfsName();
