// The settings of the program's allocator (jemalloc), which reads them from this symbol
// at its start.
//
// Windows come and go by the hundred in a working day, each with its own database
// connection, page caches and statements. glibc's allocator cannot give the memory of
// closed windows back: SQLite keeps a small record for every closed connection's file
// (its file system layer may not close a file while another connection of the process
// holds locks on it) and those records stand among the freed memory, so the heap never
// shrinks below its highest one. jemalloc keeps small records of one size together and
// returns every page that empties; a background thread gives back what stayed unused
// for a second, so memory falls back soon after windows close without slowing the work
// that frees and allocates again at once.

extern "C" {
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): read by the allocator
const char* malloc_conf = "background_thread:true,dirty_decay_ms:1000,muzzy_decay_ms:0";
}
