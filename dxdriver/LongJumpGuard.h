// The frame in which the image libraries' calls run: libpng and libjpeg report errors by longjmp
// back to a setjmp, and the jump must never cross a C++ frame that owns anything with a destructor.
#pragma once

#include <csetjmp>

namespace dxdriver {

// Runs step and returns true, or returns false when the library jumps back to jump. The step is a
// lambda whose own locals are plain values; the caller turns false into an engine::Exception
// outside this frame. (A function that calls setjmp is never inlined, so this frame stays apart
// from the caller's objects.)
template <typename Step>
bool runGuarded(std::jmp_buf& jump, const Step& step) {
    if (setjmp(jump) != 0) {
        return false;
    }
    step();
    return true;
}

} // namespace dxdriver
