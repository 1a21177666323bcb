/*
 * Has glibc trim its heap; with other C libraries nothing happens.
 */
#include "common/heap.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace kolvera {

void return_free_heap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kolvera
