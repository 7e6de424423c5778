// The cap on the allocator's arenas and its held thresholds (see
// heap_arenas.h), and the arenas' count, read from the allocator's own report.
#include "core/heap_arenas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace core {

int heapArenaCap() {
    const int cores = int(std::thread::hardware_concurrency());
    return std::max(kHeapArenasAtLeast, kHeapArenasPerCore * std::max(1, cores));
}

bool boundHeapArenas(int arenas) {
#if defined(__GLIBC__)
    if (arenas == 0) arenas = heapArenaCap();
    if (arenas < 0 || mallopt(M_ARENA_MAX, arenas) != 1) return false;
    // Set, they no longer follow the largest block freed.
    return mallopt(M_MMAP_THRESHOLD, kHeapMapBlocksFrom) == 1 && mallopt(M_TRIM_THRESHOLD, kHeapGiveTopFrom) == 1;
#else
    (void)arenas;
    return false;
#endif
}

int heapArenaCount() {
#if defined(__GLIBC__)
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return -1;
    const bool written = malloc_info(0, out) == 0;
    std::fclose(out);
    int heaps = 0;
    if (written && text)
        for (const char* at = std::strstr(text, "<heap nr="); at; at = std::strstr(at + 1, "<heap nr=")) ++heaps;
    std::free(text);
    return written ? heaps : -1;
#else
    return -1;
#endif
}

}  // namespace core
