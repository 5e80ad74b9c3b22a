// The benchmark binary's entry: the rows that come from the games' registries are added once
// main() runs (the games' tables are not ready while static objects are still being made).
#include <benchmark/benchmark.h>

namespace bench {
void RegisterAutoplayBenchmarks();
void RegisterReplayBenchmarks();
void RegisterHeadlessStepBenchmarks();
}

int main(int argc, char** argv) {
    bench::RegisterAutoplayBenchmarks();
    bench::RegisterReplayBenchmarks();
    bench::RegisterHeadlessStepBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
