#include "platform/data/sqlitememory.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace platform::data {
namespace sqlitememory {
namespace {

// Every block carries its size and whether a chunk holds it in front of what SQLite gets,
// so that freeing, sizing and growing find their way (SQLite's own allocator keeps the
// size so too); 16 bytes keep the C library's alignment.
struct BlockHead {
    std::size_t size;  // as SQLite asked for it
    std::size_t chunked;
};
constexpr std::size_t kHead = 16;
static_assert(sizeof(BlockHead) <= kHead);

// Chunks of 64 KiB, aligned to their size: a block's chunk is its address rounded down.
// They keep the blocks up to a page and 1 KiB with their heads (a page cache's block is a
// page and its headers, a pager's buffer a page; schemas and statements are many small
// blocks), each chunk blocks of one class: 16 bytes apart up to 256, 64 up to 1 KiB, 128
// above. A chunk holds the blocks of few connections, so that it empties when they close.
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
constexpr std::size_t kLargest = 4096 + 1024;
constexpr std::size_t kClasses = 256 / 16 + (1024 - 256) / 64 + (kLargest - 1024) / 128;

// The class of a block of `total` bytes with its head; kClasses: not kept in chunks.
std::size_t classOf(std::size_t total)
{
    if (total <= 256)
        return (total - 1) / 16;
    if (total <= 1024)
        return 256 / 16 + (total - 256 - 1) / 64;
    if (total <= kLargest)
        return 256 / 16 + (1024 - 256) / 64 + (total - 1024 - 1) / 128;
    return kClasses;
}

// The bytes of a block of a class.
std::size_t slotOf(std::size_t sizeClass)
{
    if (sizeClass < 256 / 16)
        return (sizeClass + 1) * 16;
    sizeClass -= 256 / 16;
    if (sizeClass < (1024 - 256) / 64)
        return 256 + (sizeClass + 1) * 64;
    sizeClass -= (1024 - 256) / 64;
    return 1024 + (sizeClass + 1) * 128;
}

struct Chunk {
    Chunk* prev = nullptr;  // in its class's list of chunks with room
    Chunk* next = nullptr;
    void* freed = nullptr;   // blocks given back, linked through their first bytes
    std::size_t slot = 0;    // bytes per block
    std::size_t carved = 0;  // blocks ever taken from the untouched end
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::size_t sizeClass = 0;
};
constexpr std::size_t kChunkHead = 128;
static_assert(sizeof(Chunk) <= kChunkHead);

struct Chunks {
    std::mutex mutex;
    Chunk* withRoom[kClasses] = {};
    Chunk* spare[kClasses] = {};  // an empty chunk kept per class, its memory given back
    std::size_t held = 0;
    std::size_t blocks = 0;
};

// Never destroyed: SQLite may free blocks while the program's statics are destroyed.
Chunks& chunks()
{
    static Chunks* all = new Chunks;
    return *all;
}

bool inUse = false;

void unlink(Chunk*& list, Chunk* c)
{
    if (c->prev)
        c->prev->next = c->next;
    else
        list = c->next;
    if (c->next)
        c->next->prev = c->prev;
    c->prev = c->next = nullptr;
}

void push(Chunk*& list, Chunk* c)
{
    c->prev = nullptr;
    c->next = list;
    if (list)
        list->prev = c;
    list = c;
}

Chunk* mapChunk(std::size_t sizeClass)
{
    void* raw = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (at + kChunkBytes - 1) & ~(kChunkBytes - 1);
    if (start > at)
        ::munmap(raw, start - at);
    if (const std::uintptr_t end = at + 2 * kChunkBytes; end > start + kChunkBytes)
        ::munmap(reinterpret_cast<void*>(start + kChunkBytes), end - start - kChunkBytes);
    auto* c = new (reinterpret_cast<void*>(start)) Chunk;
    c->slot = slotOf(sizeClass);
    c->capacity = (kChunkBytes - kChunkHead) / c->slot;
    c->sizeClass = sizeClass;
    return c;
}

void* chunkBlock(std::size_t sizeClass)
{
    Chunks& all = chunks();
    std::lock_guard lock(all.mutex);
    Chunk* c = all.withRoom[sizeClass];
    if (!c) {
        c = std::exchange(all.spare[sizeClass], nullptr);
        if (!c)
            c = mapChunk(sizeClass);
        if (!c)
            return nullptr;
        push(all.withRoom[sizeClass], c);
        all.held += kChunkBytes;
    }
    void* block = c->freed;
    if (block) {
        std::memcpy(&c->freed, block, sizeof(void*));
    } else {
        block = reinterpret_cast<char*>(c) + kChunkHead + c->carved * c->slot;
        ++c->carved;
    }
    ++c->used;
    ++all.blocks;
    if (!c->freed && c->carved == c->capacity)
        unlink(all.withRoom[sizeClass], c);  // full
    return block;
}

void freeChunkBlock(void* block)
{
    Chunks& all = chunks();
    auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
    std::lock_guard lock(all.mutex);
    const bool wasFull = !c->freed && c->carved == c->capacity;
    std::memcpy(block, &c->freed, sizeof(void*));
    c->freed = block;
    --c->used;
    --all.blocks;
    if (wasFull)
        push(all.withRoom[c->sizeClass], c);
    if (c->used > 0)
        return;
    // Empty: its memory goes back to the system. One per class stays mapped for the next
    // blocks of its size, so that a cache that takes and frees one page does not map and
    // unmap a chunk each time.
    unlink(all.withRoom[c->sizeClass], c);
    all.held -= kChunkBytes;
    if (all.spare[c->sizeClass]) {
        ::munmap(c, kChunkBytes);
        return;
    }
    ::madvise(reinterpret_cast<char*>(c) + kChunkHead, kChunkBytes - kChunkHead, MADV_DONTNEED);
    c->freed = nullptr;
    c->carved = 0;
    all.spare[c->sizeClass] = c;
}

BlockHead* headOf(void* p)
{
    return reinterpret_cast<BlockHead*>(static_cast<char*>(p) - kHead);
}

void* allocate(int n)
{
    if (n <= 0)
        return nullptr;
    const std::size_t size = std::size_t(n);
    const std::size_t sizeClass = classOf(size + kHead);
    void* block = sizeClass < kClasses ? chunkBlock(sizeClass) : std::malloc(size + kHead);
    if (!block)
        return nullptr;
    auto* head = static_cast<BlockHead*>(block);
    head->size = size;
    head->chunked = sizeClass < kClasses;
    return static_cast<char*>(block) + kHead;
}

void release(void* p)
{
    if (!p)
        return;
    BlockHead* head = headOf(p);
    if (head->chunked)
        freeChunkBlock(head);
    else
        std::free(head);
}

int sizeOf(void* p)
{
    return p ? int(headOf(p)->size) : 0;
}

void* reallocate(void* p, int n)
{
    if (!p)
        return allocate(n);
    BlockHead* head = headOf(p);
    const std::size_t size = std::size_t(n);
    if (!head->chunked && classOf(size + kHead) == kClasses) {
        auto* grown = static_cast<BlockHead*>(std::realloc(head, size + kHead));
        if (!grown)
            return nullptr;
        grown->size = size;
        return reinterpret_cast<char*>(grown) + kHead;
    }
    void* moved = allocate(n);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, std::min(head->size, size));
    release(p);
    return moved;
}

int roundUp(int n)
{
    return (n + 7) & ~7;
}
int start(void*)
{
    return SQLITE_OK;
}
void stop(void*) {}

}  // namespace
}  // namespace sqlitememory

bool useSqlitePageChunks()
{
    using namespace sqlitememory;
    static std::once_flag once;
    std::call_once(once, [] {
        static const sqlite3_mem_methods methods{&allocate, &release, &reallocate, &sizeOf,
                                                 &roundUp,  &start,   &stop,       nullptr};
        inUse = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
        if (!inUse)
            return;
        // A page cache takes its pages one by one, into the chunks, not a first batch
        // in one large block of the C library's heap.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    });
    return inUse;
}

SqlitePageChunks sqlitePageChunks()
{
    sqlitememory::Chunks& all = sqlitememory::chunks();
    std::lock_guard lock(all.mutex);
    return {all.held, all.blocks};
}

}  // namespace platform::data
