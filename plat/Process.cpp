// The executable's path from /proc and the command line rebuilt from the argument vector.
#include "plat/Process.h"

#include <cerrno>
#include <malloc.h>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

bool needsQuotes(std::string_view text) {
    return text.empty() || text.find_first_of(" \t\"") != std::string_view::npos;
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c != '"') {
            out += c;
        }
    }
    out += '"';
}

void appendArgument(std::string& out, std::string_view arg) {
    if (!needsQuotes(arg)) {
        out += arg;
        return;
    }
    // The parser ends an option's name at a blank or a colon; a colon there starts the value.
    if (arg.size() > 1 && (arg.front() == '-' || arg.front() == '/')) {
        const size_t nameEnd = arg.find_first_of(" \t:", 1);
        if (nameEnd != std::string_view::npos && arg[nameEnd] == ':' &&
            arg.substr(0, nameEnd).find('"') == std::string_view::npos) {
            out += arg.substr(0, nameEnd + 1);
            appendQuoted(out, arg.substr(nameEnd + 1));
            return;
        }
    }
    appendQuoted(out, arg);
}

} // namespace

std::string executablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink truncates silently; a full buffer may be a cut path.
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string executableFolder() {
    std::string path = executablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    path.resize(slash + 1);
    return path;
}

std::string joinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            break;
        }
        if (i > 1) {
            line += ' ';
        }
        appendArgument(line, argv[i]);
    }
    return line;
}

void keepFreedMemory() {
    // Fixed thresholds also stop the allocator from moving them as large blocks come and go. Up to 64 MB
    // stay with the process; blocks of 32 MB and more (the largest the allocator allows for this) still
    // get memory of their own.
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

bool lowerCurrentThreadPriority(int niceSteps) {
    // On Linux the nice value belongs to the thread named by its id, not to the whole process.
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) {
        return false;
    }
    return ::setpriority(PRIO_PROCESS, thread, current + niceSteps) == 0;
}

} // namespace plat
