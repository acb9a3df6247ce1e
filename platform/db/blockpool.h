#pragma once

#include <cstddef>

namespace kovar::db {

// Fixed-size memory blocks for the stored rows of datasets, kept for reuse when a dataset lets
// them go. A block fresh from the system costs a page fault per page on first touch (on a
// virtual machine, several times the cost of filling it); a dataset that is opened again, or a
// screen that re-queries, takes back the blocks of the previous opening instead. At most
// MaxKeptBytes of free blocks are kept; the rest go back to the system at once.
class BlockPool
{
public:
    static constexpr size_t BlockSize = 256 * 1024;
    static constexpr size_t MaxKeptBytes = size_t(64) * 1024 * 1024;

    // A block of BlockSize bytes, uninitialised; throws std::bad_alloc.
    static char *take();
    // Gives a block obtained from take() back.
    static void give(char *block);
    // Free blocks currently kept, for diagnostics and tests.
    static size_t keptBlocks();
};

} // namespace kovar::db
