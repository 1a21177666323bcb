#pragma once
// How the process's heap hands memory back. A window over a large project lives with a few big
// short-lived blocks (the file's text while it loads, canvas images) beside many small long-lived
// records; the C library's defaults let the big ones grow its heap and keep the freed space resident.

namespace kolvera {

// Called first thing in the process, before the heap is much used.
void configure_allocator();
// Gives freed heap pages back to the system, after a load has dropped its buffers.
void return_free_memory();

}  // namespace kolvera
