// A quarantining operator new and delete for the test executable that links QuarantineHeap.cpp:
// every freed block is filled with a pattern and never handed out again, and a header mark tells
// a live block from a freed one, so that a use after free and a double delete leave traces the
// tests can read.
#pragma once

#include <cstddef>

namespace quarantine
{
// What went wrong since the last Reset.
struct Findings
{
    size_t doubleDeletes = 0;   // a freed block deleted again
    size_t foreignDeletes = 0;  // a pointer that no operator new of ours handed out
    size_t writtenAfterFree = 0; // freed blocks whose pattern was overwritten
};

// Checks every block freed since the last Reset (a walk over all of them) and returns what was
// found.
Findings Check();

// Forgets the findings; blocks freed before stay quarantined but are no longer checked.
void Reset();
} // namespace quarantine
