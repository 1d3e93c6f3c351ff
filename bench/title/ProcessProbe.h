// What the start-up and idle measurements read from the process: clocks, CPU time, resident memory and the
// files it has mapped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace titlebench {

// The launcher writes CLOCK_MONOTONIC in nanoseconds here just before it execs the measured program.
inline constexpr const char* kExecClockVariable = "QUILLAMOOR_EXEC_NS";

std::int64_t monotonicNs();
std::int64_t processCpuNs();
std::int64_t threadCpuNs();

// The launcher's timestamp, or -1 when the program was not started through it.
std::int64_t execStartNs();

struct Memory {
    long rssKb = -1;
    long hwmKb = -1;
};
Memory readMemory();

// Every regular file this process has mapped: the program, its libraries and those loaded since.
std::vector<std::string> mappedFiles();

// When $QUILLAMOOR_MAPPED_LIST names a file, writes mappedFiles() into it, one a line, for a later cold start
// to drop from the page cache.
void writeMappedList();

// One thread of this process: its id, its name and the CPU it has taken so far.
struct ThreadCpu {
    long id = 0;
    std::string name;
    std::int64_t cpuNs = 0;
};
// Every thread of this process now, in the order /proc lists them.
std::vector<ThreadCpu> threadCpu();

// Per cent of one core that cpuNs is of wallNs.
double percentOfCore(std::int64_t cpuNs, std::int64_t wallNs);

} // namespace titlebench
