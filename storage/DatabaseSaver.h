// The body of the background thread that writes every filter to the database whenever the
// autosave timer asks, so counts reach the file during a long run and not only at shutdown. The
// main view owns one: it starts it while autosave is on, wakes it on each autosave tick and stops
// it before its own final save.
#pragma once

#include "Executable.h"
#include "TarnLocker.h"
#include "TarnThread.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

class CDatabaseSaver : public IExecutable
{
public:
    // Each wake-up runs CDatabaseManager::SaveAll over the filter registry, creating either
    // process-wide object if it does not exist yet.
    CDatabaseSaver();
    // Each wake-up runs save instead: for tests.
    explicit CDatabaseSaver(std::function<void()> save);
    // Stops the thread and waits for it.
    ~CDatabaseSaver();

    CDatabaseSaver(const CDatabaseSaver&) = delete;
    CDatabaseSaver& operator=(const CDatabaseSaver&) = delete;

    // Starts the saver thread unless one is running. A body that was asked to stop is waited for
    // first, so there is never more than one. Throws CTarnException when the thread cannot be
    // created, and is then stopped.
    void Start();
    bool IsRunning() const { return m_thread.IsRunning(); }

    // Asks for one save. The request is an auto-reset event: requests that arrive before the
    // body takes the first one give a single save, and the save reads the filters as they are
    // when it runs.
    void RequestSave();

    // The thread body: waits for requests and saves until stopped.
    void Execute() override;
    // Wakes the body and waits for its thread to end: a save in progress is finished, a request
    // that has not begun is dropped (the caller saves itself at shutdown). Any thread but the
    // saver's own may call it.
    void Stop() override;

private:
    struct CloseEvent
    {
        void operator()(void* event) const { CloseHandle(event); }
    };

    std::function<void()> m_save;
    std::unique_ptr<void, CloseEvent> m_wake; // auto-reset; a request, or the stop
    std::atomic<DWORD> m_bodyThreadId{0};
    CTarnLocker m_control; // Start and Stop one at a time
    CTarnThread m_thread;
};
