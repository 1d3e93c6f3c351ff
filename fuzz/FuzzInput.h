// FuzzInput: the fuzz input taken apart into the few small values a target needs (bytes, numbers, texts ended
// by a zero byte), and fuzzCheck, which ends the run loudly when a promise of the code under test is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}

    bool empty() const { return m_rest.empty(); }
    // The next byte, 0 once the input is used up.
    uint8_t takeByte() {
        if (m_rest.empty()) {
            return 0;
        }
        const auto byte = static_cast<uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }
    // The text up to the next zero byte (which is dropped), or the rest.
    std::string takeText() {
        const size_t end = m_rest.find('\0');
        const std::string text(m_rest.substr(0, end));
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        return text;
    }
    // count bytes, or what is left.
    std::string takeBytes(size_t count) {
        const std::string bytes(m_rest.substr(0, count));
        m_rest.remove_prefix(bytes.size());
        return bytes;
    }
    // A length of two bytes, little-endian, and that many bytes: room for binary contents.
    std::string takeBlock() {
        const size_t low = takeByte();
        return takeBytes(low | static_cast<size_t>(takeByte()) << 8);
    }
    // Four bytes as they lie, so every float (NaN and the infinities among them) can come.
    float takeFloat() {
        const std::string bytes = takeBytes(sizeof(float));
        float value = 0.0f;
        std::memcpy(&value, bytes.data(), bytes.size());
        return value;
    }
    std::string takeRest() {
        const std::string text(m_rest);
        m_rest = {};
        return text;
    }

private:
    std::string_view m_rest;
};

// Run by fuzzCheck before it aborts, which skips the handlers of atexit: removes the run's scratch folder, if any.
inline void (*gFuzzBeforeAbort)() = nullptr;

inline void fuzzCheck(bool condition, const char* target, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        if (gFuzzBeforeAbort) {
            gFuzzBeforeAbort();
        }
        std::abort();
    }
}
