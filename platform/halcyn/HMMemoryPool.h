#pragma once
// The memory pool every server allocation goes through. It never throws: a request it cannot
// serve gives null, and the caller decides. A limit can be set (tests use it to run the pool dry).
#include <cstddef>

class HMMemoryPool
{
public:
    static void* New(std::size_t prmSize);
    static void* NewAligned(std::size_t prmSize, std::size_t prmAlignment);
    static void Delete(void* prmMemory);

    // 0 means no limit beyond the machine's.
    static void SetLimit(std::size_t prmBytes);
    static std::size_t GetBytesInUse();

    // A test's seam for memory that runs out on a worker thread: of the blocks that threads which
    // called CountThisThread ask for from now on, the prmNth (counted from 1) is refused, once; 0
    // refuses none.
    static void FailCountedBlock(std::size_t prmNth);
    // How many counted blocks are still to come before the one refused; 0 once it was refused.
    static std::size_t GetCountedBlocksLeft();
    static void CountThisThread();
};
