// The thread's message loop: each message first goes through the PreTranslateMessage chain from
// its window up through the window's parents, then is translated and dispatched. The application
// object runs one; modal loops of dialogs and sheets use the same chain.
#pragma once

#include <windows.h>

namespace fw
{
// Offers a message to the objects of its window and of every window above it, in that order, and
// relays mouse messages to the tip of the first of them that shows tool tips. True when one of
// them handled the message, which then must not be dispatched.
bool PreTranslateMessage(MSG& msg);

class MessageLoop
{
public:
    MessageLoop() = default;
    virtual ~MessageLoop() = default;
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Runs until WM_QUIT; returns its exit code.
    int Run();
    // Waits for one message and processes it; false on WM_QUIT (posted again for outer loops).
    bool PumpMessage();
    // Processes the messages waiting, without blocking.
    void PumpWaitingMessages();

protected:
    // The chain above; the application adds its accelerators here.
    virtual bool PreTranslate(MSG& msg);
    // Runs while the queue is empty; true asks for another call before the loop waits.
    virtual bool OnIdle(LONG count);

private:
    void Process(MSG& msg);
};
} // namespace fw
