// A file layer for the storage tests that sits beneath every other and hands each call on to the
// system's own, but can make one write to a database file or its journal fail, as a full or
// failing disk would. The tests of the write-joining layer put it under that layer.
#pragma once

namespace FaultVfs
{
// Registers the layer as SQLite's default, once. Layers registered later find it beneath them:
// call it before the first connection of the process is opened.
void Install();

// Counts the writes to database files and journals from now on; the write numbered failAt
// (1: the next one) fails with SQLITE_IOERR_WRITE and writes nothing. 0: none fails.
void FailWrite(int failAt);
// The writes counted since FailWrite, the failed one included.
int WritesCounted();
// Those of them that went to database files.
int DatabaseWritesCounted();
} // namespace FaultVfs
