// The saver thread's body, and starting and stopping it.
#include "DatabaseSaver.h"

#include "DatabaseManager.h"
#include "FilterFactory.h"
#include "TarnException.h"

CDatabaseSaver::CDatabaseSaver()
    : CDatabaseSaver([] { CDatabaseManager::Instance().SaveAll(CFilterFactory::Instance()); })
{
}

CDatabaseSaver::CDatabaseSaver(std::function<void()> save)
    : m_save(std::move(save)), m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!m_wake)
        throw CTarnException("", static_cast<int>(GetLastError()), false);
}

CDatabaseSaver::~CDatabaseSaver()
{
    Stop();
}

void CDatabaseSaver::Start()
{
    CTarnLocker::Guard hold(m_control);
    if (m_thread.IsRunning())
        return;
    // Stop has waited already; a body that ended on its own is waited for here.
    m_thread.Wait();
    // A request left over from before the last stop does not start a save. The thread's running
    // flag is set before the thread exists, so a Stop right after this Start is not lost.
    ResetEvent(m_wake.get());
    m_thread.Start(this);
}

void CDatabaseSaver::RequestSave()
{
    SetEvent(m_wake.get());
}

void CDatabaseSaver::Execute()
{
    m_bodyThreadId = GetCurrentThreadId();
    // Stop wakes the body through the same event as a request: a wake-up after the stop saves
    // nothing.
    while (WaitForSingleObject(m_wake.get(), INFINITE) == WAIT_OBJECT_0 && m_thread.IsRunning())
    {
        // Saves report their own database failures; anything else (memory) ends this save only,
        // and the next request tries again.
        try
        {
            m_save();
        }
        catch (...)
        {
        }
    }
    // A body that ended without a stop (its wait failed) can be started again.
    m_thread.MarkStopped();
    m_bodyThreadId = 0;
}

void CDatabaseSaver::Stop()
{
    if (GetCurrentThreadId() == m_bodyThreadId)
    {
        // From inside a save: the body returns once that save is over; it cannot wait for itself.
        m_thread.MarkStopped();
        SetEvent(m_wake.get());
        return;
    }
    CTarnLocker::Guard hold(m_control);
    m_thread.MarkStopped();
    SetEvent(m_wake.get());
    m_thread.Wait();
    m_thread.Close();
}
