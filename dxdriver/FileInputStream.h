// dxdriver::FileInputStream: a random-access stream over a file of the file system, opened for reading.
#pragma once

#include "engine/InputStream.h"
#include "plat/File.h"

#include <string>

namespace dxdriver {

class FileInputStream : public engine::RandomAccessInputStream {
public:
    // Takes an open file (plat::File::openRead) and its path, which read errors name.
    FileInputStream(plat::File file, std::string path);

    // Throws engine::IOException when the system reports a read error, so that a damaged file never
    // passes for a short one.
    int read(void* buffer, unsigned count) override;
    void close() override;
    // False when no file was open or the system reported an error on closing.
    bool closeFile();
    bool seek(int offset, int whence) override;
    // The position, or -1 when it is unknown or beyond what an int holds.
    int tell() override;

private:
    plat::File m_file;
    std::string m_path;
    // Where the file stands after this stream's own reads and seeks, or -1 when not known. Archive
    // entries seek before every read, mostly to where the last read ended: that seek needs no call.
    std::int64_t m_position = -1;
};

} // namespace dxdriver
