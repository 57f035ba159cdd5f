// The kernel handle scope type.
#include "Handle.h"

#include <utility>

namespace fw
{
// Closing goes through Reset, which skips both null and INVALID_HANDLE_VALUE.
Handle::~Handle()
{
    Reset();
}

Handle::Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr))
{
}

Handle& Handle::operator=(Handle&& other) noexcept
{
    if (this != &other)
        Reset(std::exchange(other.m_handle, nullptr));
    return *this;
}

void Handle::Reset(HANDLE handle)
{
    const HANDLE old = std::exchange(m_handle, handle);
    // Resetting to the handle already held keeps it open instead of closing the handle now owned.
    if (old && old != INVALID_HANDLE_VALUE && old != handle)
        CloseHandle(old);
}
} // namespace fw
