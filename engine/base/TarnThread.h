// A thread that runs one IExecutable; owned by the object that owns the body.
#pragma once

#include "Executable.h"

#include <windows.h>

class CTarnThread
{
public:
    CTarnThread() = default;
    // Asks the current body to stop and closes the handle, without waiting for the thread.
    virtual ~CTarnThread();

    CTarnThread(const CTarnThread&) = delete;
    CTarnThread& operator=(const CTarnThread&) = delete;

    // Runs target->Execute() on a new thread. A handle held from an earlier start is closed first,
    // leaving that thread running. Throws CTarnException("", last error, false) when the thread
    // cannot be created; the object then holds no handle.
    void Start(IExecutable* target);

    // Waits for the thread to end; true when it has ended or none was started.
    bool Wait(DWORD timeoutMs = INFINITE) const;

    // Closes the handle without stopping the body. For owners that have stopped and waited for
    // their body already and are about to destroy it, so the destructor must not call it again.
    void Close();

    HANDLE GetHandle() const { return m_hThread; }
    DWORD GetId() const { return m_nThreadId; }

private:
    static DWORD WINAPI ThreadProc(void* target);

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadId = 0;
    IExecutable* m_pTarget = nullptr;
};
