#pragma once
// SQLite's memory in this program. Every window has a connection of its own, and most of
// a connection's memory is its page cache and its schemas: many blocks of up to a page
// and a little more. Freed into the C library's heap among blocks that live on, they would
// stay with the process after the window closed (a hundred windows opened and closed left
// it at ten times its memory before). Those blocks therefore come from chunks of their
// own, each given back to the system as soon as no block lives in it; larger blocks come
// from the C library as before.

#include <cstddef>

namespace platform::data {

// Sets SQLite's allocator up; runs before SQLite is first used in the process (the
// store's first connection calls it). False, with nothing changed, when SQLite was in use
// already; true when it is set up (now or before).
bool useSqlitePageChunks();

// The page chunks now: the bytes of those that hold blocks (an empty one kept for the
// next blocks of its size holds no memory), and the blocks in use.
struct SqlitePageChunks {
    std::size_t heldBytes = 0;
    std::size_t blocks = 0;
};
SqlitePageChunks sqlitePageChunks();

}  // namespace platform::data
