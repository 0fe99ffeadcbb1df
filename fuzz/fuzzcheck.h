#pragma once

// What a fuzz target checks besides the sanitizers: a broken promise ends the
// run like a crash, so libFuzzer keeps the input that broke it. The check
// that failed is named on stderr.

#include <cstdio>
#include <cstdlib>

inline void requireAt(bool condition, const char *text, const char *file, int line)
{
    if (!condition) {
        std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, text);
        std::abort();
    }
}

#define require(condition) requireAt(bool(condition), #condition, __FILE__, __LINE__)
