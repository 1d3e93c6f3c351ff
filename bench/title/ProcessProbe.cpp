// Reads the clocks and /proc/self for the title measurements.
#include "ProcessProbe.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace titlebench {

namespace {

std::int64_t readClock(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds times 10^9 plus nanoseconds, in 64 bits so the sum does not overflow.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Parses the number after key. For "VmRSS:    10240 kB", strtol skips the blanks and stops at "
// kB", giving 10240. Returns -1 when the key is absent.
long statusKb(const std::string& text, const char* key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    return std::strtol(text.c_str() + at + std::char_traits<char>::length(key), nullptr, 10);
}

} // namespace

std::int64_t monotonicNs() {
    return readClock(CLOCK_MONOTONIC);
}

std::int64_t processCpuNs() {
    return readClock(CLOCK_PROCESS_CPUTIME_ID);
}

std::int64_t threadCpuNs() {
    return readClock(CLOCK_THREAD_CPUTIME_ID);
}

std::int64_t execStartNs() {
    const char* text = std::getenv(kExecClockVariable);
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // Accepts only a whole positive decimal: "123abc", "0" or "-5" give -1, as does an unset or
    // empty variable.
    return *end == '\0' && value > 0 ? value : -1;
}

Memory readMemory() {
    std::ifstream file("/proc/self/status");
    std::stringstream text;
    text << file.rdbuf();
    Memory memory;
    memory.rssKb = statusKb(text.str(), "VmRSS:");
    memory.hwmKb = statusKb(text.str(), "VmHWM:");
    return memory;
}

std::vector<std::string> mappedFiles() {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        // A path starts at the first " /". Anonymous mappings and names such as [heap] have none
        // and are skipped.
        const std::size_t slash = line.find(" /");
        if (slash != std::string::npos) {
            files.push_back(line.substr(slash + 1));
        }
    }
    // A file mapped in several segments appears once per segment; sorting and then unique keeps
    // one entry for each.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    // Shared memory and the like are no files on the disk.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& name) {
                                   return name.rfind("/dev/", 0) == 0 || name.rfind("/memfd:", 0) == 0 ||
                                          name.find(" (deleted)") != std::string::npos;
                               }),
                files.end());
    return files;
}

void writeMappedList() {
    const char* name = std::getenv("QUILLAMOOR_MAPPED_LIST");
    if (name == nullptr || *name == '\0') {
        return;
    }
    // Truncates any earlier list in that file.
    std::ofstream list(name);
    for (const std::string& file : mappedFiles()) {
        list << file << '\n';
    }
}

std::vector<ThreadCpu> threadCpu() {
    std::vector<ThreadCpu> threads;
    std::error_code error;
    // With the error_code overload, a folder that cannot be opened yields no iterations instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        ThreadCpu thread;
        thread.id = std::strtol(entry.path().filename().c_str(), nullptr, 10);
        std::ifstream comm(entry.path() / "comm");
        std::getline(comm, thread.name);
        // The kernel's clock of another thread of this process, by its id (its CPU time in nanoseconds).
        const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(thread.id) << 3) | 6);
        timespec used{};
        // A thread whose clock cannot be read, such as one that has exited since the listing, is
        // left out of the result.
        if (clock_gettime(clock, &used) == 0) {
            thread.cpuNs = static_cast<std::int64_t>(used.tv_sec) * 1000000000 + used.tv_nsec;
            threads.push_back(std::move(thread));
        }
    }
    return threads;
}

double percentOfCore(std::int64_t cpuNs, std::int64_t wallNs) {
    // Returns 0 when no wall time has passed. The result can exceed 100 when several threads run:
    // 1.5 s of CPU over 1 s of wall time gives 150.
    return wallNs > 0 ? 100.0 * static_cast<double>(cpuNs) / static_cast<double>(wallNs) : 0.0;
}

} // namespace titlebench
