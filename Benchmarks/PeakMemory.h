#pragma once
// The process's resident memory as the kernel counts it, for benchmarks that
// report the peak a step added (Linux 4.0 and later).

#include <malloc.h>

#include <cstring>
#include <fstream>
#include <string>

namespace tv::bench {

// A field of /proc/self/status in kB; -1 when it cannot be read.
inline long StatusKilobytes(const char* pszField)
{
    std::ifstream status("/proc/self/status");
    const size_t nLength = std::strlen(pszField);
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, nLength, pszField) == 0 && line.size() > nLength && line[nLength] == ':')
            return std::stol(line.substr(nLength + 1));
    }
    return -1;
}

// Resets the resident high-water mark; gives freed heap back first, so that
// the mark starts from what is in use.
inline bool ResetPeakResidentSize()
{
    malloc_trim(0);
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

} // namespace tv::bench
