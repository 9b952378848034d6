#include "core/large_blocks.h"

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace LargeBlocks {

void mapSeparately()
{
#if defined(__GLIBC__)
    // glibc's own starting value: setting it at all is what stops it moving.
    constexpr int threshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
#endif
}

} // namespace LargeBlocks
