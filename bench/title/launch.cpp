// Starts a measured program with the clock reading of the moment before its exec, so that it can tell its
// time from exec to its first frame. With --evict LIST first, the page cache is dropped for every file named
// in LIST (one a line) and for every file under each folder named there, for a cold start.
//   bench_title_launch [--evict LIST] -- PROGRAM [ARGS...]
#include "ProcessProbe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the bytes whose pages were asked to leave the cache.
long long evictFile(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    long long size = 0;
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        size = info.st_size;
    }
    const int error = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    if (error != 0) {
        std::fprintf(stderr, "bench_title_launch: %s: %s\n", path.c_str(), std::strerror(error));
        return 0;
    }
    return size;
}

bool evictList(const char* listName) {
    std::ifstream list(listName);
    if (!list) {
        std::fprintf(stderr, "bench_title_launch: cannot read %s\n", listName);
        return false;
    }
    long long bytes = 0;
    int files = 0;
    std::string line;
    std::error_code error;
    while (std::getline(list, line)) {
        if (line.empty()) {
            continue;
        }
        if (std::filesystem::is_directory(line, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(line, error)) {
                if (entry.is_regular_file(error)) {
                    bytes += evictFile(entry.path());
                    ++files;
                }
            }
        } else if (std::filesystem::is_regular_file(line, error)) {
            bytes += evictFile(line);
            ++files;
        }
    }
    std::fprintf(stderr, "bench_title_launch: evicted %d files, %.1f MB\n", files,
                 static_cast<double>(bytes) / (1024.0 * 1024.0));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int at = 1;
    if (at + 1 < argc && std::strcmp(argv[at], "--evict") == 0) {
        if (!evictList(argv[at + 1])) {
            return 2;
        }
        at += 2;
    }
    if (at < argc && std::strcmp(argv[at], "--") == 0) {
        ++at;
    }
    if (at >= argc) {
        std::fprintf(stderr, "usage: bench_title_launch [--evict LIST] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string stamp = std::to_string(titlebench::monotonicNs());
    setenv(titlebench::kExecClockVariable, stamp.c_str(), 1);
    execvp(argv[at], argv + at);
    std::fprintf(stderr, "bench_title_launch: cannot start %s: %s\n", argv[at], std::strerror(errno));
    return 127;
}
