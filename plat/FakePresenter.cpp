// The recording presenter, with the real one's rules on frame sizes and lost displays.
#include "plat/FakePresenter.h"

#include "plat/FakeWindow.h"

namespace plat {

FakePresenter::FakePresenter(int width, int height) : m_width(width), m_height(height) {}

FakePresenter::~FakePresenter() {
    if (m_owner != nullptr) {
        m_owner->presenterGone(this);
    }
}

bool FakePresenter::present(const std::uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || width != m_width || height != m_height) {
        m_error = "a frame of " + std::to_string(width) + " x " + std::to_string(height) + " given to a presenter of " +
                  std::to_string(m_width) + " x " + std::to_string(m_height);
        return false;
    }
    if (m_lost) {
        return false;
    }
    m_lastFrame.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    m_lastFit = m_owner != nullptr ? m_owner->pictureFit() : MouseMapping::logical(m_width, m_height);
    ++m_frames;
    return true;
}

bool FakePresenter::desktopMode(int& width, int& height, int& bitsPerPixel) const {
    if (m_desktopWidth == 0) {
        return false;
    }
    width = m_desktopWidth;
    height = m_desktopHeight;
    bitsPerPixel = m_desktopBits;
    return true;
}

bool FakePresenter::workArea(int& width, int& height) const {
    if (m_workWidth == 0) {
        return false;
    }
    width = m_workWidth;
    height = m_workHeight;
    return true;
}

bool FakePresenter::setBorderless(bool on) {
    m_borderless = on;
    return true;
}

bool FakePresenter::restore() {
    ++m_restores;
    if (m_restoreFails) {
        m_error = "the display cannot be restored";
        return false;
    }
    m_lost = false;
    return true;
}

bool FakePresenter::setFullScreen(bool on) {
    if (m_fullScreenRefused) {
        m_error = "the full-screen mode was refused";
        return false;
    }
    if (m_fullScreen != on) {
        m_fullScreen = on;
        ++m_fullScreenChanges;
        if (m_owner != nullptr) {
            m_owner->fullScreenChanged(on);
        }
    }
    return true;
}

} // namespace plat
