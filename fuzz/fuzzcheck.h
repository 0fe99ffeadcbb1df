#pragma once

// What a fuzz target checks besides the sanitizers: a broken promise ends the
// run like a crash, so libFuzzer keeps the input that broke it.

#include <cstdlib>

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}
