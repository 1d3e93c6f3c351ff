// Temporary folders under the system's temporary directory.
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// Folders not removed yet, with the process that made each. Some owners live until the program ends (engines kept
// for a whole test program are never destroyed); what they leave is removed at exit. Both are never destroyed, so a
// folder destroyed during the program's own exit still finds them.
std::mutex& liveLock() {
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

std::map<std::string, pid_t>& liveFolders() {
    static std::map<std::string, pid_t>* const folders = [] {
        std::atexit(removeOwnTempFolders);
        return new std::map<std::string, pid_t>;
    }();
    return *folders;
}

} // namespace

void removeOwnTempFolders() {
    const std::lock_guard<std::mutex> hold(liveLock());
    std::map<std::string, pid_t>& folders = liveFolders();
    for (auto it = folders.begin(); it != folders.end();) {
        if (it->second != getpid()) {
            ++it;
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove_all(it->first, ignored);
        it = folders.erase(it);
    }
}

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/quillamoor-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = buffer.data();
    const std::lock_guard<std::mutex> hold(liveLock());
    liveFolders()[m_path] = getpid();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    const std::lock_guard<std::mutex> hold(liveLock());
    liveFolders().erase(m_path);
}

void TempFolder::write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

int modeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace testsupport
