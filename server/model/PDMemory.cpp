// Every allocation of the server goes through the memory pool. The forms follow the language's
// rules: the throwing forms call the new-handler until it gives up, then throw; the nothrow forms
// answer null; a request of 0 bytes gets a unique block of its own.
#include "halcyn/HMMemoryPool.h"

#include <cstddef>
#include <new>

namespace
{
// Retries until the pool gives memory, or until no new-handler is left and bad_alloc is thrown.
void* Allocate(std::size_t prmSize, std::size_t prmAlignment)
{
    for (;;)
    {
        // Only an alignment above the default goes to NewAligned. The plain forms pass 0, and an
        // alignment of 64 from align_val_t takes the aligned path.
        void* memory = prmAlignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                           ? HMMemoryPool::NewAligned(prmSize, prmAlignment)
                           : HMMemoryPool::New(prmSize);
        if (memory)
            return memory;
        // Read again on each pass, because a handler may install another handler or remove itself.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateNoThrow(std::size_t prmSize, std::size_t prmAlignment) noexcept
{
    try
    {
        // Turns bad_alloc, and anything a new-handler throws, into null, since the nothrow forms
        // must not throw.
        return Allocate(prmSize, prmAlignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

// Alignment 0 never exceeds the default, so the plain forms always use HMMemoryPool::New.
void* operator new(std::size_t prmSize)
{
    return Allocate(prmSize, 0);
}
void* operator new[](std::size_t prmSize)
{
    return Allocate(prmSize, 0);
}
void* operator new(std::size_t prmSize, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(prmSize, 0);
}
void* operator new[](std::size_t prmSize, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(prmSize, 0);
}
void* operator new(std::size_t prmSize, std::align_val_t prmAlignment)
{
    return Allocate(prmSize, static_cast<std::size_t>(prmAlignment));
}
void* operator new[](std::size_t prmSize, std::align_val_t prmAlignment)
{
    return Allocate(prmSize, static_cast<std::size_t>(prmAlignment));
}
void* operator new(std::size_t prmSize, std::align_val_t prmAlignment, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(prmSize, static_cast<std::size_t>(prmAlignment));
}
void* operator new[](std::size_t prmSize, std::align_val_t prmAlignment, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(prmSize, static_cast<std::size_t>(prmAlignment));
}

// Every delete form hands only the pointer to HMMemoryPool::Delete; the size and alignment
// arguments are dropped.
void operator delete(void* prmMemory) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete[](void* prmMemory) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete(void* prmMemory, std::size_t) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete[](void* prmMemory, std::size_t) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
// The language calls this form when a constructor throws after a nothrow new.
void operator delete(void* prmMemory, const std::nothrow_t&) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete[](void* prmMemory, const std::nothrow_t&) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
// Blocks from NewAligned are released through the same Delete as plain ones.
void operator delete(void* prmMemory, std::align_val_t) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete[](void* prmMemory, std::align_val_t) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete(void* prmMemory, std::size_t, std::align_val_t) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete[](void* prmMemory, std::size_t, std::align_val_t) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete(void* prmMemory, std::align_val_t, const std::nothrow_t&) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
void operator delete[](void* prmMemory, std::align_val_t, const std::nothrow_t&) noexcept
{
    HMMemoryPool::Delete(prmMemory);
}
