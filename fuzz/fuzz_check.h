#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise aborts, so libFuzzer keeps the input that showed it.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__);      \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
