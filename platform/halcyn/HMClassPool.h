#pragma once
// The objects of one class, from the memory pool in slabs of many blocks: no heap header and no
// heap call per object, and a class's objects lie together. A freed block waits in the class's own
// list for the next object. A class takes its pool through its own operators, which
// HM_POOLED_CLASS(PDSchedule) declares in the class's public part.
//
// A request of another size (a subclass) goes to the memory pool as any other allocation. Like the
// language's own new, New calls the new-handler until it gives up, then throws std::bad_alloc.
#include <cstddef>
#include <mutex>
#include <new>

class HMClassPool
{
public:
    // Blocks of the size, each aligned as the alignment asks (at least as a pointer).
    HMClassPool(std::size_t prmBlockSize, std::size_t prmAlignment);
    HMClassPool(const HMClassPool&) = delete;
    HMClassPool& operator=(const HMClassPool&) = delete;

    // The pool of the class, made on first use; it lives as long as the process.
    template <class T> static HMClassPool& Of()
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned classes keep the heap");
        static HMClassPool* const poolP = new HMClassPool(sizeof(T), alignof(T));
        return *poolP;
    }

    void* New(std::size_t prmSize);
    void Delete(void* prmMemory, std::size_t prmSize);

private:
    struct FreeBlock
    {
        FreeBlock* nextP;
    };
    void* Take();
    std::size_t Rounded(std::size_t prmSize) const;

    const std::size_t alignment_;
    const std::size_t blockSize_;
    std::mutex mutex_;
    FreeBlock* freeP_ = nullptr;
    char* next_ = nullptr; // the rest of the newest slab
    char* end_ = nullptr;
};

#define HM_POOLED_CLASS(T)                                                                                   \
    static void* operator new(std::size_t prmSize)                                                           \
    {                                                                                                        \
        return HMClassPool::Of<T>().New(prmSize);                                                            \
    }                                                                                                        \
    static void operator delete(void* prmMemory, std::size_t prmSize)                                        \
    {                                                                                                        \
        HMClassPool::Of<T>().Delete(prmMemory, prmSize);                                                     \
    }
