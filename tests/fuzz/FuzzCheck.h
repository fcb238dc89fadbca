#pragma once
// A check that holds in a fuzz target whatever the input: when it fails, the
// target stops with the line, so the fuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

} // namespace fuzz

#define Check(ok) ((ok) ? void() : fuzz::fail(__LINE__))
