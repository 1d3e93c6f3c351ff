// The recording presenter, with the real one's rules on frame sizes and lost displays.
#include "plat/FakePresenter.h"

#include "plat/FakeWindow.h"

#include <algorithm>
#include <cstddef>

namespace plat {

FakePresenter::FakePresenter(int width, int height) : m_width(width), m_height(height) {}

FakePresenter::~FakePresenter() {
    // Tells the window to forget this presenter so the window never reaches it again; m_owner is
    // null when the window was destroyed first.
    if (m_owner != nullptr) {
        m_owner->presenterGone(this);
    }
}

bool FakePresenter::present(const std::uint32_t* pixels, int width, int height) {
    // The size check comes before the lost check, so only a wrong frame sets lastError; a lost
    // display fails and leaves the earlier message in place.
    if (pixels == nullptr || width != m_width || height != m_height) {
        m_error = "a frame of " + std::to_string(width) + " x " + std::to_string(height) + " given to a presenter of " +
                  std::to_string(m_width) + " x " + std::to_string(m_height);
        return false;
    }
    if (m_lost) {
        return false;
    }
    // The cast to size_t keeps the product of width and height from overflowing int.
    m_lastFrame.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    m_lastFirstRow = 0;
    m_lastRowCount = height;
    // Without a window, the fit is the logical mapping of the presenter's own size.
    m_lastFit = m_owner != nullptr ? m_owner->pictureFit() : MouseMapping::logical(m_width, m_height);
    ++m_frames;
    return true;
}

bool FakePresenter::presentRows(const std::uint32_t* pixels, int width, int height, int firstRow, int rowCount) {
    const std::size_t whole = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    // Any case the row copy cannot serve goes to present, which fails on bad input or shows the
    // whole frame. That includes holding no frame yet and holding none since restore.
    if (m_lastFrame.size() != whole || m_lost || pixels == nullptr || width != m_width || height != m_height ||
        firstRow < 0 || rowCount < 0 || firstRow + rowCount > height) {
        return present(pixels, width, height);
    }
    // With width 640, firstRow 10 and rowCount 2, pixels 6400 to 7679 are copied into the held
    // frame at the same place.
    const std::size_t begin = static_cast<std::size_t>(firstRow) * static_cast<std::size_t>(width);
    const std::size_t end = begin + static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(width);
    std::copy(pixels + begin, pixels + end, m_lastFrame.begin() + static_cast<std::ptrdiff_t>(begin));
    m_lastFirstRow = firstRow;
    m_lastRowCount = rowCount;
    m_lastFit = m_owner != nullptr ? m_owner->pictureFit() : MouseMapping::logical(m_width, m_height);
    // Partial frames count as frames too.
    ++m_frames;
    return true;
}

bool FakePresenter::desktopMode(int& width, int& height, int& bitsPerPixel) const {
    // A width of 0 means unknown, and the outputs are left untouched.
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
    // Counted even when it fails. A failed restore leaves the display lost.
    ++m_restores;
    if (m_restoreFails) {
        m_error = "the display cannot be restored";
        return false;
    }
    m_lost = false;
    // A restored display shows nothing of what it showed before.
    m_lastFrame.clear();
    return true;
}

bool FakePresenter::setFullScreen(bool on) {
    if (m_fullScreenRefused) {
        m_error = "the full-screen mode was refused";
        return false;
    }
    // Only a real change is counted and passed to the window, which may then queue a Resized
    // event.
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
