// read_file_preview over every note of a corpus folder, against the bare cost of opening each
// file and reading the same 4096 bytes. Usage: preview_bench CORPUS_FOLDER [benchmark flags]
#include "commands/previews.h"
#include "utils/file_io.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t front_end_max_bytes = 4096;
constexpr std::uint64_t front_end_max_lines = 2;

// Filled and sorted by `main` before the benchmarks run, then read by both, so they visit the same
// files in the same order.
std::vector<std::string>& corpus_files()
{
    static std::vector<std::string> files;
    return files;
}

void read_file_preview_of_every_note(benchmark::State& state)
{
    for (auto _ : state) {
        for (auto const& path : corpus_files()) {
            auto preview = quillora::read_file_preview(path, front_end_max_bytes, front_end_max_lines);
            // Makes the result count as used; otherwise the optimizer could drop work whose
            // outcome nobody reads.
            benchmark::DoNotOptimize(preview);
        }
    }
    // One iteration covers the whole corpus, so items are notes: 10 iterations over 500 files
    // report 5000.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus_files().size()));
}

void open_and_read_head_of_every_note(benchmark::State& state)
{
    std::string buffer;
    for (auto _ : state) {
        for (auto const& path : corpus_files()) {
            auto file = quillora::open_regular_file(path, {});
            if (file)
                benchmark::DoNotOptimize(quillora::read_regular_file(*file, front_end_max_bytes, buffer));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus_files().size()));
}

}

// Wall-clock time also counts time spent waiting on the disk, which CPU time would miss.
BENCHMARK(read_file_preview_of_every_note)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(open_and_read_head_of_every_note)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: preview_bench CORPUS_FOLDER [benchmark flags]\n", stderr);
        return 2;
    }
    for (auto const& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (entry.is_regular_file())
            corpus_files().push_back(entry.path().string());
    }
    std::sort(corpus_files().begin(), corpus_files().end());
    // Drops the folder argument by moving the program name over it: {bench, notes, --flag} with
    // argc 3 becomes {bench, --flag} with 2. The walk above must come first, because it reads the
    // folder from argv[1].
    argv[1] = argv[0];
    int benchmark_argc = argc - 1;
    benchmark::Initialize(&benchmark_argc, argv + 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
