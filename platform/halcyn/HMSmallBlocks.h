#pragma once
// Blocks of up to 256 bytes for the memory pool, from slabs that each serve one block size: most
// of a model's blocks are that small (texts, short relation lists, nodes), and the heap would give
// every one a header and round it up to 16 bytes, a block of 8 bytes taking 32. Here a block takes
// its size rounded up to 8, and the slab it lies in tells its size.
//
// Each thread takes blocks from a stripe of its own (a lock it seldom shares); a freed block goes
// back to the list of the stripe it came from, whichever thread frees it, and a stripe whose thread
// has ended serves the next thread that starts. The slabs lie in one stretch of address space set
// aside at the first block and made usable a step at a time; slabs are never handed back. Where
// that space cannot be had or is used up, New answers null and the caller takes the heap.
#include <cstddef>

class HMSmallBlocks
{
public:
    static constexpr std::size_t largest = 256;

    // A block of 1 to largest bytes, aligned as any object of its size needs (to 16 where the
    // block's size is a multiple of 16, else to 8); the block's size goes to prmBlockSize. Null
    // where the request is larger or there is no slab to be had.
    static void* New(std::size_t prmSize, std::size_t& prmBlockSize);
    // Whether the memory is one of these blocks.
    static bool Owns(const void* prmMemory);
    // Only for a block this class gave.
    static std::size_t SizeOf(const void* prmMemory);
    static void Delete(void* prmMemory);
};
