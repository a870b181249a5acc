#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

namespace quillora {

// The processors this process may run on (its affinity, so `taskset` counts), at least 1.
std::size_t usable_cores();

// Calls work(worker, index) for every index below `count`, on `workers` threads, this one
// among them; `worker` (below `workers`) names the thread, for state of its own. Indices are
// handed out in short runs, in order; once `stop` is requested no more are handed out.
void for_each_index_in_parallel(std::size_t count, std::size_t workers, std::stop_token const& stop,
    std::function<void(std::size_t worker, std::size_t index)> const& work);

}
