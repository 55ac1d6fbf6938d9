#pragma once
// Search thread A's entry point.

namespace search_a {

// Runs thread A on the prepared level and stores its final status in status_a.
void run_thread_a();

}  // namespace search_a
