#include "halcyn/HMClassPool.h"

#include "halcyn/HMMemoryPool.h"

namespace
{
// Blocks a slab holds: large enough that slabs are few, small enough for a class of few objects.
constexpr std::size_t blocksPerSlab = 256;
} // namespace

// A block takes only the alignment of its class: most model classes need that of a pointer, and a
// block rounded to the heap's 16 bytes would waste 8 bytes in every other object.
HMClassPool::HMClassPool(std::size_t prmBlockSize, std::size_t prmAlignment)
    : alignment_(prmAlignment < alignof(void*) ? alignof(void*) : prmAlignment),
      blockSize_(Rounded(prmBlockSize))
{
}

std::size_t HMClassPool::Rounded(std::size_t prmSize) const
{
    const std::size_t size = prmSize < sizeof(void*) ? sizeof(void*) : prmSize;
    return (size + alignment_ - 1) / alignment_ * alignment_;
}

void* HMClassPool::Take()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (freeP_ != nullptr)
    {
        FreeBlock* blockP = freeP_;
        freeP_ = blockP->nextP;
        return blockP;
    }
    if (next_ == end_)
    {
        // Slabs are never handed back: the blocks of a freed object serve the class's next ones.
        auto* slab = static_cast<char*>(HMMemoryPool::New(blockSize_ * blocksPerSlab));
        if (slab == nullptr)
            return nullptr;
        next_ = slab;
        end_ = slab + blockSize_ * blocksPerSlab;
    }
    void* block = next_;
    next_ += blockSize_;
    return block;
}

void* HMClassPool::New(std::size_t prmSize)
{
    if (Rounded(prmSize) != blockSize_)
        return ::operator new(prmSize);
    for (;;)
    {
        if (void* block = Take())
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void HMClassPool::Delete(void* prmMemory, std::size_t prmSize)
{
    if (prmMemory == nullptr)
        return;
    if (Rounded(prmSize) != blockSize_)
    {
        ::operator delete(prmMemory);
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    auto* blockP = static_cast<FreeBlock*>(prmMemory);
    blockP->nextP = freeP_;
    freeP_ = blockP;
}
