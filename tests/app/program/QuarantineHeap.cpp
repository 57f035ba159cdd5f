// The quarantining operator new and delete, replacing the standard library's in this executable.
#include "QuarantineHeap.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr unsigned long long kLive = 0x4C4956454C495645ull;  // "EVILEVIL"
constexpr unsigned long long kFreed = 0x4445455246444545ull; // "EEDFREED"
constexpr unsigned char kPattern = 0xDD;

// Before every block; 32 bytes keep the payload aligned for any fundamental type.
struct alignas(16) Header
{
    Header* nextFreed;
    size_t size;
    unsigned long long mark;
    unsigned long long spare;
};

SRWLOCK g_lock = SRWLOCK_INIT;
Header* g_freed = nullptr; // freed since the last Reset, newest first
quarantine::Findings g_findings;

class Hold
{
public:
    Hold() { AcquireSRWLockExclusive(&g_lock); }
    ~Hold() { ReleaseSRWLockExclusive(&g_lock); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

void* Allocate(size_t size)
{
    // The header sits at the start of the malloc block and the caller gets the byte just past it;
    // Release steps back by one Header to find it again.
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    // A null result passes straight through the nothrow forms of operator new; the other forms
    // turn it into std::bad_alloc.
    if (!header)
        return nullptr;
    // A live block is on no list; only Release links it into g_freed.
    header->nextFreed = nullptr;
    header->size = size;
    header->mark = kLive;
    return header + 1;
}

void Release(void* block)
{
    if (!block)
        return;
    // Nothing about the block is known yet, so its mark is read before anything else is touched.
    Header* header = static_cast<Header*>(block) - 1;
    Hold hold;
    // A second delete changes neither the block nor the list; linking the head block in again
    // would point it at itself and make Check loop.
    if (header->mark == kFreed)
    {
        ++g_findings.doubleDeletes;
        return;
    }
    // A block without either mark is counted and left alone, and it is not handed to free either.
    if (header->mark != kLive)
    {
        ++g_findings.foreignDeletes;
        return;
    }
    // The memory never goes back to malloc, so its address is not handed out again and a later
    // write into it stays visible to Check.
    header->mark = kFreed;
    // With a size of zero nothing is filled, and Check later finds nothing to compare.
    std::memset(block, kPattern, header->size);
    // Pushed at the head, so the list stays newest first.
    header->nextFreed = g_freed;
    g_freed = header;
}

void* AllocateOrThrow(size_t size)
{
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
} // namespace

namespace quarantine
{
Findings Check()
{
    Hold hold;
    // The counters are copied, so calling Check twice does not count the same overwritten block
    // twice.
    Findings found = g_findings;
    for (const Header* header = g_freed; header; header = header->nextFreed)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(header + 1);
        for (size_t i = 0; i < header->size; ++i)
        {
            if (bytes[i] != kPattern)
            {
                ++found.writtenAfterFree;
                // One changed byte is enough; each freed block counts at most once, however many
                // of its bytes differ.
                break;
            }
        }
    }
    return found;
}

void Reset()
{
    Hold hold;
    g_findings = {};
    // Only the list head is dropped; the blocks stay out of malloc's hands and keep their freed
    // mark, so deleting one of them again still counts.
    g_freed = nullptr;
}
} // namespace quarantine

// Every allocating form goes through Allocate, so every block from this executable's operator new
// carries a header that Release can check.
void* operator new(size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* block) noexcept
{
    Release(block);
}

void operator delete[](void* block) noexcept
{
    Release(block);
}

// The size given to a sized delete is ignored; Release takes the size from the header.
void operator delete(void* block, size_t) noexcept
{
    Release(block);
}

void operator delete[](void* block, size_t) noexcept
{
    Release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
