#include "blockpool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace kovar::db {

namespace {

struct Kept
{
    std::mutex mutex;
    std::vector<char *> blocks;
};

// Never destroyed: a dataset that outlives the other statics (a global, a late destructor) can
// still give its blocks back; the system takes the memory at exit.
Kept &kept()
{
    static Kept *pool = new Kept;
    return *pool;
}

constexpr size_t MaxKeptBlocks = BlockPool::MaxKeptBytes / BlockPool::BlockSize;

} // namespace

char *BlockPool::take()
{
    Kept &pool = kept();
    {
        const std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.blocks.empty()) {
            char *block = pool.blocks.back();
            pool.blocks.pop_back();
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
    Kept &pool = kept();
    {
        const std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.blocks.size() < MaxKeptBlocks) {
            pool.blocks.push_back(block);
            return;
        }
    }
    std::free(block);
}

size_t BlockPool::keptBlocks()
{
    Kept &pool = kept();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.blocks.size();
}

} // namespace kovar::db
