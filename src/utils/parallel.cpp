/*
 * Spreads an index range over threads that draw runs from one shared atomic counter, the calling
 * thread being worker 0.
 */
#include "utils/parallel.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace quillora {

namespace {

// Short enough to share the work out evenly, long enough that threads rarely meet on the counter.
constexpr std::size_t run_length = 8;

}

std::size_t usable_cores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

void for_each_index_in_parallel(std::size_t count, std::size_t workers, std::stop_token const& stop,
    std::function<void(std::size_t worker, std::size_t index)> const& work)
{
    std::atomic<std::size_t> next { 0 };
    auto const take_runs = [&](std::size_t worker) {
        for (;;) {
            if (stop.stop_requested())
                return;
            // Relaxed order is enough: the counter only hands out distinct ranges and publishes no
            // other data.
            std::size_t const start = next.fetch_add(run_length, std::memory_order_relaxed);
            if (start >= count)
                return;
            for (std::size_t index = start; index < std::min(start + run_length, count); ++index)
                work(worker, index);
        }
    };
    // No more threads than runs plus one: a count of 20 allows 4. Zero workers becomes 1.
    workers = std::clamp<std::size_t>(workers, 1, (count + run_length - 1) / run_length + 1);
    // The destructors join at return, so the locals captured by reference outlive the helpers.
    std::vector<std::jthread> helpers;
    for (std::size_t worker = 1; worker < workers; ++worker)
        helpers.emplace_back(take_runs, worker);
    take_runs(0);
}

}
