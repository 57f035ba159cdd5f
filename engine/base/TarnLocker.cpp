// The recursive critical-section lock.
#include "TarnLocker.h"

CTarnLocker::CTarnLocker()
{
    // Spin count 0 means a contended Lock waits in the kernel at once instead of spinning first.
    InitializeCriticalSectionAndSpinCount(&m_section, 0);
}

CTarnLocker::~CTarnLocker()
{
    DeleteCriticalSection(&m_section);
}

void CTarnLocker::Lock()
{
    EnterCriticalSection(&m_section);
}

void CTarnLocker::Unlock()
{
    LeaveCriticalSection(&m_section);
}
