#include "framework/PixelMemory.h"

#include <malloc.h>

namespace PixelMemory {

void KeepFreedMemory()
{
    // No block gets a mapping of its own (the largest threshold glibc takes
    // is 32 MiB, below a photo): all come from the heap, which the threads'
    // arenas hand on to when a block is larger than theirs.
    mallopt(M_MMAP_MAX, 0);
    // The top of the heap is given back only past 1 GiB free; explicit
    // settings also stop glibc from moving the thresholds by itself.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_ARENA_MAX, 1);
}

void ReturnFreedMemory()
{
    malloc_trim(0);
}

} // namespace PixelMemory
