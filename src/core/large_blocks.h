#pragma once

// How the C library's allocator serves large blocks (the transaction list of
// a big account is one block of many megabytes, and every reload builds a
// new one). glibc gives such a block a mapping of its own, returned to the
// system when it is freed, but each such free raises the size from which it
// does so (up to 32 MB); from then on the list's next copies come from the
// heap arenas, whose freed space stays with the process. Pinning the size
// keeps every large block in a mapping of its own.
namespace LargeBlocks {

/// Call once, first thing in the process. Does nothing off glibc.
void mapSeparately();

} // namespace LargeBlocks
