// A thread that runs one IExecutable, with the running flag of the body's start/stop protocol;
// owned by the object that owns the body.
#pragma once

#include "Executable.h"

#include <windows.h>

#include <atomic>

class CTarnThread
{
public:
    CTarnThread() = default;
    // Asks the current body to stop and closes the handle, without waiting for the thread.
    virtual ~CTarnThread();

    CTarnThread(const CTarnThread&) = delete;
    CTarnThread& operator=(const CTarnThread&) = delete;

    // Sets the running flag, then runs target->Execute() on a new thread. A handle held from an
    // earlier start is closed first, leaving that thread running. Throws CTarnException("", last
    // error, false) when the thread cannot be created; the object then holds no handle and the
    // flag is clear.
    void Start(IExecutable* target);

    // The one start/stop protocol of the bodies and their owners (the capture loops, the address
    // watcher, the name resolver, the database saver, the update check): no owner keeps a flag
    // of its own. Start sets the flag before the thread exists, so it holds as soon as Start
    // returns, and a stop asked for before the body's first step is never undone by the body. A
    // body loops while IsRunning(); its owner's Stop calls MarkStopped, wakes the body and waits
    // for the thread; a body that ends on its own calls MarkStopped as it leaves.
    bool IsRunning() const { return m_bRunning.load(); }
    void MarkStopped() { m_bRunning = false; }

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
    std::atomic<bool> m_bRunning{false}; // read by the body once per turn, on its own thread
};
