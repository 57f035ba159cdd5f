// The body of a thread run by CTarnThread: capture loops, the address watcher, the resolver, the
// saver and the update check implement it.
#pragma once

class IExecutable
{
public:
    // Runs on the new thread and returns when the body is done.
    virtual void Execute() = 0;
    // Asks the body to end; always called from another thread. Whether it waits is up to the body.
    virtual void Stop() = 0;

protected:
    ~IExecutable() = default;
};
