#include "blockpool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace kovar::db {

namespace {

// Set once the pool below is destroyed (the library unloaded, or the program ending).
constinit bool poolDestroyed = false;

// The free blocks go back to the system with the pool, so that a host that loads and releases the
// library leaves none of them behind. A dataset that outlives the pool (a global, a late
// destructor) gives its blocks straight back to the system instead.
struct Kept
{
    std::mutex mutex;
    std::vector<char *> blocks;

    ~Kept()
    {
        for (char *block : blocks)
            std::free(block);
        poolDestroyed = true;
    }
};

Kept *kept()
{
    static Kept pool;
    return poolDestroyed ? nullptr : &pool;
}

constexpr size_t MaxKeptBlocks = BlockPool::MaxKeptBytes / BlockPool::BlockSize;

} // namespace

char *BlockPool::take()
{
    if (Kept *pool = kept()) {
        const std::lock_guard<std::mutex> lock(pool->mutex);
        if (!pool->blocks.empty()) {
            char *block = pool->blocks.back();
            pool->blocks.pop_back();
            return block;
        }
    }
    auto *block = static_cast<char *>(std::malloc(BlockSize));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void BlockPool::give(char *block)
{
    if (!block)
        return;
    if (Kept *pool = kept()) {
        const std::lock_guard<std::mutex> lock(pool->mutex);
        if (pool->blocks.size() < MaxKeptBlocks) {
            pool->blocks.push_back(block);
            return;
        }
    }
    std::free(block);
}

size_t BlockPool::keptBlocks()
{
    Kept *pool = kept();
    if (!pool)
        return 0;
    const std::lock_guard<std::mutex> lock(pool->mutex);
    return pool->blocks.size();
}

} // namespace kovar::db
