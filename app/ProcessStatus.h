// What this process holds in memory, from /proc/self/status (Linux): the resident set now and
// at its peak, and its private (anonymous) part. The start-up report of the host and the
// benchmarks read it; elsewhere every figure reads 0.
#pragma once

namespace app {

struct MemoryStatus {
    long peakResidentKb = 0;  // VmHWM
    long residentKb = 0;      // VmRSS
    long privateKb = 0;       // RssAnon
};

MemoryStatus ReadMemoryStatus();

}  // namespace app
