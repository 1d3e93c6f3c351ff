// A fresh private folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's absolute path, without a trailing "/".
    const std::string& path() const { return m_path; }
    // path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes text to the file relative, creating its folders.
    void write(const std::string& relative, const std::string& text) const;

private:
    std::string m_path;
};

// Removes the folders this process made and has not removed yet; the folders of the process it was forked from
// stay. Called at exit, and by a forked child before it ends with _exit.
void removeOwnTempFolders();

// A file's whole content, or the empty text.
std::string readFile(const std::string& path);

// The permission bits of path (links not followed), or -1 when it does not exist.
int modeOf(const std::string& path);

} // namespace testsupport
