// A recursive lock over one critical section, used for every lock of the engine and storage.
#pragma once

#include <windows.h>

class CTarnLocker
{
public:
    CTarnLocker();
    // The section must not be held when the locker is destroyed.
    virtual ~CTarnLocker();

    CTarnLocker(const CTarnLocker&) = delete;
    CTarnLocker& operator=(const CTarnLocker&) = delete;

    // Waits without limit; the owning thread may enter again, and each entry needs its own Unlock.
    virtual void Lock();
    virtual void Unlock();

    // Holds a locker for one scope, so it is released on every path, exceptions included.
    class Guard
    {
    public:
        explicit Guard(CTarnLocker& locker) : m_locker(locker) { m_locker.Lock(); }
        ~Guard() { m_locker.Unlock(); }

        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CTarnLocker& m_locker;
    };

private:
    CRITICAL_SECTION m_section;
};
