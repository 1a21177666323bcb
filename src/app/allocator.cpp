#include "app/allocator.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kolvera {

namespace {

#if defined(__GLIBC__)
// Blocks from this size on get pages of their own, which go back to the system when freed. Set
// explicitly, the threshold stays put: left alone, glibc raises it to the size of each big block freed
// (a frame, a load buffer), and the heap then keeps up to twice that of free space resident.
constexpr int MMAP_THRESHOLD = 1 << 20;
// The threads that draw bands of a frame share one heap besides the user-interface thread's: each
// thread's own heap would keep its freed space resident beside the others'.
constexpr int ARENAS = 2;
#endif

}  // namespace

void configure_allocator() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
  mallopt(M_ARENA_MAX, ARENAS);
#endif
}

void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kolvera
