// Regular files over POSIX descriptors.
#include "plat/File.h"

#include "plat/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plat {

// Any error that close() reports here is lost, because a destructor cannot return it; call close()
// first to see it.
File::~File() {
    close();
}

// The source is left holding -1, so its destructor closes nothing and only one object owns the
// descriptor.
File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(std::move(other.m_error)), m_errorCode(other.m_errorCode) {}

File& File::operator=(File&& other) noexcept {
    // Without this check, a self-move would close the descriptor and then take back the -1 that
    // close() left.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = std::move(other.m_error);
        m_errorCode = other.m_errorCode;
    }
    return *this;
}

bool File::openRead(const std::string& path, Links links) {
    return open(path, O_RDONLY, links);
}

bool File::create(const std::string& path, Links links) {
    // O_TRUNC empties an existing file; the 0600 mode passed to ::open only applies when the file
    // is new.
    return open(path, O_RDWR | O_CREAT | O_TRUNC, links);
}

bool File::createNew(const std::string& path) {
    // O_EXCL also refuses a link at the path, even one that points nowhere.
    return open(path, O_RDWR | O_CREAT | O_EXCL, Links::Refuse);
}

bool File::open(const std::string& path, int flags, Links links) {
    // Any file already held is closed first, so a failed open leaves the object closed and holding
    // the new reason. The kind is checked through the descriptor, so it is the very file opened
    // that is judged, not whatever the path names later.
    close();
    m_error.clear();
    m_errorCode = 0;
    // Close-on-exec keeps the files out of programs we start. Non-blocking so that a pipe found at the path
    // cannot hang the open; the mode check below refuses it.
    flags |= O_CLOEXEC | O_NONBLOCK;
    if (links == Links::Refuse) {
        flags |= O_NOFOLLOW;
    }
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        return fail(errno);
    }
    // Stored before the checks so that fail() closes it when the file turns out to be unsuitable.
    m_fd = fd;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return fail(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        // A folder reports EISDIR; pipes, devices and sockets report EINVAL.
        return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        return fail(errno);
    }
    return true;
}

// Closes directly rather than through close(), so an error from closing cannot replace the code
// being reported.
bool File::fail(int code) {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    setError(code);
    return false;
}

void File::setError(int code) {
    m_errorCode = code;
    m_error = fs::errorText(code);
}

std::int64_t File::read(void* buffer, std::size_t count) {
    if (m_fd < 0) {
        setError(EBADF);
        return -1;
    }
    std::size_t done = 0;
    // Loops because one ::read may return fewer bytes than asked; it stops early only at end of
    // file. Example: count 100 with 30 bytes left returns 30, and the next call returns 0. An
    // error after some bytes arrived returns -1 without counting them.
    while (done < count) {
        const ssize_t got = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            setError(errno);
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool File::write(const void* data, std::size_t count) {
    if (m_fd < 0) {
        setError(EBADF);
        return false;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(m_fd, static_cast<const char*>(data) + done, count - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            setError(errno);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool File::seek(std::int64_t offset, Whence whence) {
    const int origin = whence == Whence::Start ? SEEK_SET : whence == Whence::Current ? SEEK_CUR : SEEK_END;
    if (m_fd < 0 || lseek(m_fd, offset, origin) < 0) {
        // With no file open the reason is EBADF, since errno holds nothing from this call.
        setError(m_fd < 0 ? EBADF : errno);
        return false;
    }
    return true;
}

std::int64_t File::tell() {
    const off_t position = m_fd < 0 ? -1 : lseek(m_fd, 0, SEEK_CUR);
    if (position < 0) {
        setError(m_fd < 0 ? EBADF : errno);
    }
    return position;
}

std::int64_t File::size() {
    struct stat info {};
    if (m_fd < 0 || fstat(m_fd, &info) != 0) {
        setError(m_fd < 0 ? EBADF : errno);
        return -1;
    }
    return info.st_size;
}

bool File::sync() {
    if (m_fd < 0) {
        return false;
    }
    if (::fsync(m_fd) != 0) {
        setError(errno);
        return false;
    }
    return true;
}

bool File::close() {
    if (m_fd < 0) {
        return false;
    }
    // Linux frees the descriptor even when close reports an error, so it is never retried.
    const int result = ::close(std::exchange(m_fd, -1));
    // EINTR counts as success because the descriptor is already released.
    if (result != 0 && errno != EINTR) {
        setError(errno);
        return false;
    }
    return true;
}

} // namespace plat
