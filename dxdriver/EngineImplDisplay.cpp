// Stand-ins for the display, window, cursors, main loop and screen capture, which the window work replaces
// with the real operations. Each answers as an engine without a window would.
#include "dxdriver/EngineImpl.h"

#include <cstdio>

namespace dxdriver {

// Stand-in: no display until the window work brings one.
bool EngineImpl::createDisplay(bool /*fullScreen*/) {
    return false;
}

// Stand-in: there is no display to destroy.
void EngineImpl::destroyDisplay() {}

// Stand-in: remembers the wish in the descriptor only.
void EngineImpl::setFullScreen(bool fullScreen) {
    m_descriptor.fullScreen = fullScreen;
}

// Stand-in: never full screen without a display.
bool EngineImpl::isFullScreen() {
    return false;
}

// Stand-in: windowed mode is always available.
bool EngineImpl::isWindowedModeUnavailable() {
    return false;
}

// Stand-in: no window yet.
engine::WindowHandle EngineImpl::getWindowHandle() {
    return nullptr;
}

// Stand-in: the process has no instance handle of its own on this platform.
engine::InstanceHandle EngineImpl::getInstanceHandle() {
    return nullptr;
}

// Stand-in until the window's message boxes: the text goes to standard error.
void EngineImpl::messageBox(const char* caption, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fprintf(stderr, "[%s] ", caption);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

// Stand-in: the capture needs the display.
void EngineImpl::saveScreenshot(const std::string& /*prefix*/) {}

// Stand-ins: cursors come with the window.
void EngineImpl::setOwnCursor(bool /*own*/) {}
void EngineImpl::pushCursor(unsigned /*resourceId*/) {}
void EngineImpl::pushImageCursor(engine::Surface* /*image*/, const float* /*colour*/) {}
void EngineImpl::popCursor() {}

// Stand-in until the main loop: stores the rate it will pace to.
void EngineImpl::setTargetFps(int fps) {
    m_descriptor.targetFrameRate = fps;
    debugPrintf("targetFPS: %d\n", fps);
}

// Stand-in: no frames are measured before the main loop.
float EngineImpl::getAverageFps() {
    return 0.0f;
}

// Stand-in: the timing rings come with the main loop.
engine::TimingRing* EngineImpl::getTimingRing(int /*index*/) {
    return nullptr;
}

// Stand-in: there is no main loop to end yet.
void EngineImpl::quit(int /*exitCode*/) {}

// Stand-in: the mouse comes with the window.
engine::Mouse* EngineImpl::getMouse() {
    return nullptr;
}

const engine::Vector2<int>& EngineImpl::getMousePosition() {
    return m_mousePosition;
}

} // namespace dxdriver
