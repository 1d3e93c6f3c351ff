// Character readers: what the XML parser consumes, one character or one block at a time.
#pragma once

#include "engine/InputStream.h"
#include "engine/Object.h"
#include "engine/Ref.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {

class Reader : public Object {
public:
    virtual void close() = 0;
    // Block read, as the stream's: how many characters were copied, 0 at the end.
    virtual int read(char* buffer, unsigned count) = 0;
    // The next character as a byte value 0 to 255, or -1 at the end.
    virtual int read() = 0;
};

// Reads characters from a stream it holds a reference to. Bytes are buffered underneath, so a
// parser reading one character per call does not cost one stream read per character.
//
// Every byte comes out as 0 to 255: a byte 0xFF (the letter y with diaeresis in the program's
// code page) is a character, not the end of the input.
class InputStreamReader : public Reader {
public:
    explicit InputStreamReader(InputStream* stream) : m_stream(stream) {}

    // Closes the stream; destroying the reader only releases it.
    void close() override;
    int read(char* buffer, unsigned count) override;
    int read() override;

    // The characters buffered and not yet read, refilled from the stream when none are left
    // (empty only at the end), and skipBuffered (count) to read count of them. Lets a parser scan
    // in place and still read exactly the characters it handles.
    std::string_view peekBuffered();
    void skipBuffered(size_t count);

private:
    bool refill();

    Ref<InputStream> m_stream;
    std::array<char, 4096> m_buffer{};
    unsigned m_pos = 0;
    unsigned m_end = 0;
};

} // namespace engine
