// The thread object: start, wait and release.
#include "TarnThread.h"

#include "TarnException.h"

CTarnThread::~CTarnThread()
{
    if (m_hThread)
    {
        m_pTarget->Stop();
        Close();
    }
}

void CTarnThread::Start(IExecutable* target)
{
    Close();
    // Before the thread exists: a body that read the flag first and set it itself would undo a
    // stop that came in between, and would look stopped to whoever asks right after this call.
    m_bRunning = true;
    // The new thread receives its target as an argument and never reads m_pTarget, so recording
    // the target after the thread exists is safe.
    m_hThread = CreateThread(nullptr, 0, &CTarnThread::ThreadProc, target, 0, &m_nThreadId);
    if (!m_hThread)
    {
        const DWORD error = GetLastError();
        m_bRunning = false;
        m_nThreadId = 0;
        throw CTarnException("", static_cast<int>(error), false);
    }
    m_pTarget = target;
}

bool CTarnThread::Wait(DWORD timeoutMs) const
{
    return !m_hThread || WaitForSingleObject(m_hThread, timeoutMs) == WAIT_OBJECT_0;
}

void CTarnThread::Close()
{
    if (m_hThread)
        CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_nThreadId = 0;
    m_pTarget = nullptr;
}

DWORD WINAPI CTarnThread::ThreadProc(void* target)
{
    // Bodies report their own failures; nothing may unwind out of the thread.
    try
    {
        static_cast<IExecutable*>(target)->Execute();
    }
    catch (...)
    {
    }
    return 0;
}
