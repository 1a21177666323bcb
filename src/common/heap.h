#pragma once

namespace kolvera {

// Gives the free memory of the heap back to the system, that of every thread's arena.
void return_free_heap();

}  // namespace kolvera
