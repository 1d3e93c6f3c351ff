// simplesound::ISoundInputStream: the counted byte stream that sounds are decoded from.
#pragma once

namespace simplesound {

class ISoundInputStream {
public:
    // Up to count bytes into buffer; the number delivered, 0 at the end, negative on an error.
    virtual int read(void* buffer, int count) = 0;
    // whence as in fseek (0 set, 1 current, 2 end); 0 on success, -1 when the position cannot be reached.
    virtual int seek(int offset, int whence) = 0;
    // The position, or -1 when the stream has none.
    virtual int tell() = 0;
    // 0 on success, -1 on failure.
    virtual int close() = 0;
    // An interlocked count: release destroys the stream when it reaches 0. Both return the new count.
    virtual int addRef() = 0;
    virtual int release() = 0;

protected:
    // Destroyed only through release.
    virtual ~ISoundInputStream() = default;
};

} // namespace simplesound
