// bench/run --quick sets STACKRISE_BENCH_QUICK: the whole-game benchmarks then run shorter.
#pragma once
#include <cstdlib>

namespace bench {

inline bool Quick() { return std::getenv("STACKRISE_BENCH_QUICK") != nullptr; }

}  // namespace bench
