// A kernel object handle (mutex, event, file) closed by its owner's destructor; the
// single-instance mutex and other process-wide handles are held in one.
#pragma once

#include <windows.h>

namespace fw
{
class Handle
{
public:
    Handle() = default;
    // Takes ownership; null and INVALID_HANDLE_VALUE both mean "none".
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle();

    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Closes the handle held, then takes the new one.
    void Reset(HANDLE handle = nullptr);
    void Close() { Reset(); }

    HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle = nullptr;
};
} // namespace fw
