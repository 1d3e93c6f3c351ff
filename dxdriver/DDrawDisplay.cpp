// The display's set-up, recovery and presentation on the window's presenter.
#include "dxdriver/DDrawDisplay.h"

#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "plat/Presenter.h"
#include "plat/Window.h"

#include <algorithm>
#include <cstddef>

namespace dxdriver {

// The four connections tie the display to the window's life: minimise takes it down, maximise asks
// for full screen, restore sets up the recorded mode again, and activation is only recorded for
// checkPrimary to read.
DDrawDisplay::DDrawDisplay(plat::Window& window, engine::Engine& engine) : m_window(window), m_engine(engine) {
    engine.maximizeSignal.connect(this, &DDrawDisplay::onMaximize);
    engine.minimizeSignal.connect(this, &DDrawDisplay::onMinimize);
    engine.restoreSignal.connect(this, &DDrawDisplay::onRestore);
    engine.activateSignal.connect(this, &DDrawDisplay::setActive);
}

DDrawDisplay::~DDrawDisplay() {
    takeDown();
}

void DDrawDisplay::setScreenSize(int width, int height) {
    m_width = width;
    m_height = height;
}

// The order matters. The display is taken down only when the mode changes, the window is shown
// before any set-up, and full screen is tried before the window. The refresh rate is forgotten and
// asked again from whichever presenter ends up in use.
void DDrawDisplay::setMode(bool fullScreen) {
    // Restored, maximised or switched: the window's picture is sent again whatever it was.
    m_shown.clear();
    // Already up in the mode asked for: nothing is set up again, and only the picture cache is
    // cleared.
    if (isUp() && fullScreen != m_fullScreen) {
        takeDown();
    }
    m_window.show();
    if (!isUp()) {
        // When full screen fails, the window is tried. The error thrown is then the window's,
        // because setupWindow clears m_lastError first.
        bool ok = fullScreen && setupFullScreen();
        if (!ok) {
            ok = setupWindow();
        }
        if (!ok) {
            throw engine::Exception(m_lastError);
        }
    }
    m_monitorFrequency = -1;
    getMonitorFrequency();
}

// The presenter and m_fullScreen are kept, so isUp turns false while the next set-up reuses both.
void DDrawDisplay::takeDown() {
    m_backSurface = nullptr;
    m_shown.clear();
}

bool DDrawDisplay::isUsable() const {
    return isUp() && m_presenter && !m_presenter->isLost();
}

// The presenter is made once, with the screen size of that moment. Later calls only restore it
// when it has lost its display.
bool DDrawDisplay::connectPresenter() {
    if (!m_presenter) {
        std::string error;
        m_presenter = m_window.createPresenter(m_width, m_height, error);
        if (!m_presenter) {
            m_lastError = "cannot present frames: " + error;
            return false;
        }
    } else if (m_presenter->isLost() && !m_presenter->restore()) {
        m_lastError = "cannot restore the display: " + m_presenter->lastError();
        return false;
    }
    return true;
}

bool DDrawDisplay::setupWindow() {
    m_lastError.clear();
    if (!connectPresenter()) {
        m_lastError = "setupWindow : " + m_lastError;
        return false;
    }
    // When full screen succeeds here, setupFullScreen has already set m_fullScreen to true, so a
    // window request ends in full screen.
    if (isDesktopTooSmall()) {
        if (setupFullScreen()) {
            return true;
        }
        // A window that does not fit is still better than no game at all.
        m_engine.logPrintf("The desktop cannot hold the window, and full screen failed: %s.\n", m_lastError.c_str());
        m_lastError.clear();
    }
    // The presenter may still be in full screen from an earlier set-up.
    if (m_presenter->isFullScreen() && !m_presenter->setFullScreen(false)) {
        m_lastError = "setupWindow : " + m_presenter->lastError();
        return false;
    }
    if (!createSurfaces()) {
        m_lastError = "setupWindow : " + m_lastError;
        return false;
    }
    // Where the desktop's panels leave less room than the window needs, the window drops its frame and covers
    // the desktop's top left corner above everything else, so that the whole screen can be seen.
    int workWidth = 0;
    int workHeight = 0;
    // Cramped only when the work area is known and falls short either way. For example, a work
    // area of 1024 x 568 for a screen of 800 x 600 is short in height, so the window goes
    // borderless.
    const bool cramped = m_presenter->workArea(workWidth, workHeight) && (workWidth < m_width || workHeight < m_height);
    m_presenter->setBorderless(cramped);
    m_fullScreen = false;
    return true;
}

bool DDrawDisplay::setupFullScreen() {
    m_lastError.clear();
    if (!connectPresenter()) {
        m_lastError = "setupFullScreen : " + m_lastError;
        return false;
    }
    if (!m_presenter->setFullScreen(true)) {
        m_lastError = "setupFullScreen : " + m_presenter->lastError();
        return false;
    }
    if (!createSurfaces()) {
        // Full screen is undone on failure, so the window set-up that setMode tries next starts
        // from a windowed presenter.
        m_presenter->setFullScreen(false);
        m_lastError = "setupFullScreen : " + m_lastError;
        return false;
    }
    m_fullScreen = true;
    return true;
}

bool DDrawDisplay::createSurfaces() {
    // The old surface and the cache are dropped before anything can fail, so a failure leaves the
    // display down.
    m_backSurface = nullptr;
    m_shown.clear();
    engine::Ref<EngineSurface> back(new EngineSurface());
    try {
        back->resize(m_width, m_height);
    } catch (const engine::Exception& e) {
        m_lastError = std::string("(back surface) ") + e.what();
        return false;
    }
    // Fresh pixel memory holds anything; what an exposed window shows before the first frame is black.
    back->fill(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    m_backSurface = back;
    if (!usesWindowSurface()) {
        m_engine.logPrintf("Presenting through the renderer.\n");
    } else if (m_presenter->rendererFailure().empty()) {
        m_engine.logPrintf("Presenting on the window surface: no graphics device here for a renderer to draw with.\n");
    } else {
        m_engine.logPrintf("No renderer (%s): presenting on the window surface.\n",
                           m_presenter->rendererFailure().c_str());
    }
    return true;
}

bool DDrawDisplay::usesWindowSurface() const {
    return m_presenter && m_presenter->usesWindowSurface();
}

void DDrawDisplay::checkPrimary() {
    // A lost display is taken down when the game is active or windowed. Lost in full screen while
    // inactive, it stays up and waits for activation.
    if (isUp() && m_presenter && m_presenter->isLost() && (m_active || !m_fullScreen)) {
        m_engine.logPrintf("Primary surface lost; must take down display.\n");
        takeDown();
    }
    if (isUp()) {
        // Up and well, or lost in full screen while another program has the desktop: that waits for activation.
        return;
    }
    m_engine.logPrintf("No primary surface; must setup display.\n");
    setMode(m_fullScreen);
}

void DDrawDisplay::present() {
    if (!isUsable()) {
        return;
    }
    // Emptying the cache makes presentChanged send the whole picture through present() instead of
    // sending rows.
    m_shown.clear();
    presentChanged();
}

void DDrawDisplay::presentChanged() {
    if (!isUsable()) {
        return;
    }
    const LockedArea* area = m_backSurface->lockAll();
    if (area == nullptr) {
        m_shown.clear();
        m_engine.logPrintf("Present failed: the back surface cannot be locked.\n");
        return;
    }
    const std::uint32_t* const pixels = area->bits;
    const std::size_t width = static_cast<std::size_t>(m_width);
    const std::size_t count = width * static_cast<std::size_t>(m_height);
    // Only the band of rows that differs from the frame shown goes out; an unchanged frame not at all.
    int first = 0;
    int end = m_height;
    // Rows are compared only when the cache holds exactly one frame of this size. For example,
    // with a height of 480 where rows 0-99 and 200-479 match, first becomes 100 and end becomes
    // 200, so presentRows sends 100 rows starting at row 100.
    if (m_shown.size() == count) {
        auto rowSame = [&](int row) {
            const std::size_t at = static_cast<std::size_t>(row) * width;
            return std::equal(pixels + at, pixels + at + width, m_shown.begin() + static_cast<std::ptrdiff_t>(at));
        };
        while (first < end && rowSame(first)) {
            ++first;
        }
        while (end > first && rowSame(end - 1)) {
            --end;
        }
        // Every row matches: the surface is unlocked and nothing is sent.
        if (first == end) {
            m_backSurface->unlock();
            return;
        }
    }
    const bool shown = m_shown.size() == count ? m_presenter->presentRows(pixels, m_width, m_height, first, end - first)
                                               : m_presenter->present(pixels, m_width, m_height);
    if (shown) {
        const std::size_t from = static_cast<std::size_t>(first) * width;
        const std::size_t to = static_cast<std::size_t>(end) * width;
        // After a full present the whole frame is cached. After a band present, only the band's
        // rows are copied into the cache.
        if (m_shown.size() != count) {
            m_shown.assign(pixels, pixels + count);
        } else {
            std::copy(pixels + from, pixels + to, m_shown.begin() + static_cast<std::ptrdiff_t>(from));
        }
    } else {
        // After a failure, what the window shows is not known, so the next frame is sent whole.
        m_shown.clear();
    }
    m_backSurface->unlock();
    if (!shown) {
        m_engine.logPrintf("Present failed: %s.\n", m_presenter->lastError().c_str());
    }
}

bool DDrawDisplay::isDesktopTooSmall() const {
    int width = 0;
    int height = 0;
    int bits = 0;
    if (!m_presenter || !m_presenter->desktopMode(width, height, bits)) {
        return false;
    }
    // The comparison uses <=, so a desktop exactly the screen's size counts as too small. For
    // example, an 800 x 600 desktop with an 800 x 600 screen gives true.
    return width <= m_width || height <= m_height || bits < 16;
}

bool DDrawDisplay::isWindowedModeUnavailable() const {
    return m_fullScreen && isDesktopTooSmall();
}

int DDrawDisplay::getMonitorFrequency() {
    // The value is cached until setMode resets it to -1. Without a presenter it is 0, and that 0
    // stays cached.
    if (m_monitorFrequency == -1) {
        m_monitorFrequency = m_presenter ? m_presenter->refreshRate() : 0;
    }
    return m_monitorFrequency;
}

void DDrawDisplay::onMinimize() {
    takeDown();
    m_window.minimize();
}

void DDrawDisplay::onMaximize() {
    if (m_window.isMinimized()) {
        m_window.restore();
    }
    // Maximise always asks for full screen, whatever the recorded mode is.
    setMode(true);
}

void DDrawDisplay::onRestore() {
    if (m_window.isMinimized()) {
        m_window.restore();
    }
    setMode(m_fullScreen);
}

void DDrawDisplay::setActive(bool active) {
    // Only recorded here; checkPrimary decides with it whether a lost full-screen display is taken
    // down.
    m_active = active;
}

} // namespace dxdriver
