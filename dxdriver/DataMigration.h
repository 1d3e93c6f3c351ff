// dxdriver::DataMigration: moves a file or folder that an older version kept beside the program into the
// data folder, copying it when it cannot be moved. Nothing is overwritten and no link is followed.
#pragma once

#include <functional>
#include <string>

namespace dxdriver {

class DataMigration {
public:
    // Receives one line for each item that could not be moved or copied.
    using Log = std::function<void(const std::string& line)>;

    explicit DataMigration(Log log);

    // Moves source to target; when the move fails, copies it and leaves the source. A source that is a
    // link or no plain file or folder is left alone.
    void migrate(const std::string& source, const std::string& target);
    // Copies a file, or a folder's whole tree breadth first, to target: folders made with mode 0700, files
    // 0600. Existing files are kept, links and special files skipped, each with a log line; a file whose
    // copy fails part way is removed again so that no cut-off copy takes the original's place.
    void copy(const std::string& source, const std::string& target);

    // Items that failed so far.
    int failures() const { return m_failures; }

private:
    void copyTree(const std::string& source, const std::string& target);
    bool copyFile(const std::string& source, const std::string& target);
    void fail(const std::string& line);

    Log m_log;
    int m_failures = 0;
};

} // namespace dxdriver
