// The display on the game window, the window's handles, the message box and the screen capture.
#include "dxdriver/EngineImpl.h"
#include "dxdriver/PngEncoder.h"
#include "engine/Exception.h"
#include "engine/ScratchBuffer.h"
#include "engine/Writer.h"
#include "plat/Desktop.h"
#include "plat/FileSystem.h"

#include <cstdio>

namespace dxdriver {

bool EngineImpl::createDisplay(bool fullScreen) {
    if (!m_window) {
        logPrintf("No display without the game window.\n");
        return false;
    }
    // The window was made at the screen size, and the presenter letterboxes whatever it becomes.
    m_display = new DDrawDisplay(*m_window, *this);
    m_display->recordFullScreen(fullScreen && !m_notStarted);
    m_display->setScreenSize(m_descriptor.screenWidth, m_descriptor.screenHeight);
    m_display->setMode(m_display->isFullScreen());
    m_descriptor.fullScreen = isFullScreen();
    return m_descriptor.fullScreen;
}

void EngineImpl::destroyDisplay() {
    if (!m_display) {
        return;
    }
    m_display->takeDown();
    if (m_window) {
        m_window->hide();
    }
    m_display = nullptr;
}

void EngineImpl::setFullScreen(bool fullScreen) {
    if (!m_display) {
        return;
    }
    const bool wanted = fullScreen && !m_notStarted;
    if (m_display->isUp()) {
        m_display->setMode(wanted);
    } else {
        m_display->recordFullScreen(wanted);
    }
    if (isFullScreen() != m_descriptor.fullScreen) {
        m_descriptor.fullScreen = isFullScreen();
        flushInput();
    }
}

bool EngineImpl::isFullScreen() {
    return m_display && m_display->isFullScreen();
}

bool EngineImpl::isWindowedModeUnavailable() {
    return m_display && m_display->isWindowedModeUnavailable();
}

engine::WindowHandle EngineImpl::getWindowHandle() {
    return m_window.get();
}

// The process has no instance handle of its own on this platform.
engine::InstanceHandle EngineImpl::getInstanceHandle() {
    return nullptr;
}

void EngineImpl::messageBox(const char* caption, const char* format, ...) {
    engine::ScratchBuffer text;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.get(), text.size(), format, args);
    va_end(args);
    const char* title = caption != nullptr ? caption : "";
    // The window system is the main thread's: a box asked for elsewhere is shown by the main loop.
    if (!isMainThread()) {
        const std::lock_guard lock(m_reportMutex);
        m_pendingBoxes.emplace_back(title, text.get());
        m_reportsWaiting = true;
        return;
    }
    if (m_window) {
        m_window->messageBox(title, text.get());
    } else {
        plat::messageBox(title, text.get());
    }
}

void EngineImpl::saveScreenshot(const std::string& prefix) {
    const std::string folder = getDataFolder();
    std::string name;
    char number[16];
    for (int n = 0;; ++n) {
        std::snprintf(number, sizeof number, "%03d.png", n);
        name = folder + prefix + number;
        if (!nativeFileExists(name)) {
            break;
        }
    }
    debugPrintf("writing frame buffer to %s\n", name.c_str());
    EngineSurface* frame = m_display ? m_display->getBackSurface() : nullptr;
    if (frame == nullptr) {
        debugPrintf("No frame to capture: the display is down.\n");
        return;
    }
    // A capture is a convenience: failing one must not end the game, nor leave half a picture behind.
    bool opened = false;
    try {
        engine::Ref<engine::FileWriter> writer(new engine::FileWriter(name));
        opened = true;
        PngEncoder::save(*frame, writer.get(), PngEncoder::Alpha::Opaque);
        writer->close();
    } catch (const engine::Exception& e) {
        logPrintf("The screen capture %s cannot be written: %s\n", name.c_str(), e.what());
        if (opened) {
            plat::fs::removeFile(name);
        }
    }
}

} // namespace dxdriver
