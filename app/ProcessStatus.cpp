/*
 * Reads the kernel's status text line by line and keeps three of its figures, in kB.
 */
#include "app/ProcessStatus.h"

#include <cstdio>
#include <cstring>

namespace app {

MemoryStatus ReadMemoryStatus() {
    MemoryStatus m;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    // Without /proc the zero defaults come back, so callers need no error path.
    if (!f) return m;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        long kb = 0;
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) m.peakResidentKb = kb;
        else if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) m.residentKb = kb;
        else if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) m.privateKb = kb;
    }
    std::fclose(f);
    return m;
}

}  // namespace app
