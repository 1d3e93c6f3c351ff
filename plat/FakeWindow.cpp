// The queue-fed window and its records.
#include "plat/FakeWindow.h"

#include <algorithm>

namespace plat {

// Sizes below 1 become 1, so warpMouse's clamp range of 0 to size minus 1 is never empty.
FakeWindow::FakeWindow(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_drawableWidth(m_width), m_drawableHeight(m_height) {
}

FakeWindow::~FakeWindow() {
    // Cuts the presenter's link back, so a presenter that outlives the window does not call into
    // it.
    if (m_presenter != nullptr) {
        m_presenter->m_owner = nullptr;
    }
}

WindowEvent FakeWindow::eventOf(WindowEventType type) const {
    WindowEvent event;
    event.type = type;
    return event;
}

bool FakeWindow::pollEvent(WindowEvent& event) {
    // Queued events come first; a wake is handed out only when the queue is empty.
    if (m_events.empty()) {
        for (int wakes = m_wakes.load(); wakes > 0;) {
            // m_wakes may be raised from other threads. The exchange takes one wake at a time; on
            // failure it reloads the count and tries again until the count reaches 0.
            if (m_wakes.compare_exchange_weak(wakes, wakes - 1)) {
                event = eventOf(WindowEventType::Wake);
                return true;
            }
        }
        return false;
    }
    event = m_events.front();
    m_events.pop_front();
    return true;
}

bool FakeWindow::waitEvent(WindowEvent& event, int timeoutMs) {
    ++m_waits;
    m_lastWaitTimeout = timeoutMs;
    // Never blocks: the timeout is only recorded for the test, and an empty queue returns false at
    // once.
    return pollEvent(event);
}

void FakeWindow::postQuit(int exitCode) {
    WindowEvent quit = eventOf(WindowEventType::Quit);
    quit.exitCode = exitCode;
    // The quit waits behind the events already queued.
    m_events.push_back(quit);
}

bool FakeWindow::setIcon(const std::uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    m_icon.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return true;
}

void FakeWindow::minimize() {
    // Queues an event only on a change, so a second minimize queues nothing; restore works the
    // same way.
    if (!m_minimized) {
        m_minimized = true;
        m_events.push_back(eventOf(WindowEventType::Minimized));
    }
}

void FakeWindow::restore() {
    if (m_minimized) {
        m_minimized = false;
        m_events.push_back(eventOf(WindowEventType::Restored));
    }
}

void FakeWindow::drawableSize(int& width, int& height) const {
    width = m_drawableWidth;
    height = m_drawableHeight;
}

MouseMapping FakeWindow::pictureFit() const {
    return MouseMapping::letterboxed(m_width, m_height, m_drawableWidth, m_drawableHeight);
}

void FakeWindow::queuePointer(WindowEventType type, int windowX, int windowY) {
    // Window coordinates become logical ones through the current fit, as the translator's mapping
    // does for SDL events.
    const MousePoint point = pictureFit().toLogical(windowX, windowY);
    WindowEvent event = eventOf(type);
    event.x = point.x;
    event.y = point.y;
    m_events.push_back(event);
}

void FakeWindow::fullScreenChanged(bool on) {
    int width = m_width;
    int height = m_height;
    // Full screen takes the desktop size unless growth is refused, there is no presenter, or its
    // desktop mode is unknown; leaving full screen goes back to the window size. With a 640 x 480
    // window and the default 1920 x 1080 desktop, entering full screen queues Resized with 1920 x
    // 1080.
    if (on && !m_refusesToGrow && m_presenter != nullptr) {
        int bits = 0;
        if (!m_presenter->desktopMode(width, height, bits)) {
            width = m_width;
            height = m_height;
        }
    }
    // No Resized is queued when the drawable size stays the same.
    if (width == m_drawableWidth && height == m_drawableHeight) {
        return;
    }
    m_drawableWidth = width;
    m_drawableHeight = height;
    WindowEvent resized = eventOf(WindowEventType::Resized);
    resized.width = width;
    resized.height = height;
    m_events.push_back(resized);
}

void FakeWindow::warpMouse(int x, int y) {
    // With a width of 640, x = 700 lands at 639, and the MouseMove carries the clamped point.
    m_warpedTo = {std::clamp(x, 0, m_width - 1), std::clamp(y, 0, m_height - 1)};
    WindowEvent move = eventOf(WindowEventType::MouseMove);
    move.x = m_warpedTo.x;
    move.y = m_warpedTo.y;
    m_events.push_back(move);
}

bool FakeWindow::systemCursorSize(int& width, int& height) const {
    // A size of 0 or below means unknown.
    if (m_systemCursorWidth <= 0 || m_systemCursorHeight <= 0) {
        return false;
    }
    width = m_systemCursorWidth;
    height = m_systemCursorHeight;
    return true;
}

std::unique_ptr<Cursor> FakeWindow::createCursor(const std::uint32_t* pixels, int hotX, int hotY) {
    if (pixels == nullptr || m_cursorsFail) {
        return nullptr;
    }
    // Copies kCursorSize squared pixels, so pixels must hold that many. The hot spot is clamped
    // into the cursor.
    return std::make_unique<FakeCursor>(
        std::vector<std::uint32_t>(pixels, pixels + std::size_t{kCursorSize} * kCursorSize),
        std::clamp(hotX, 0, kCursorSize - 1), std::clamp(hotY, 0, kCursorSize - 1));
}

void FakeWindow::messageBox(std::string_view caption, std::string_view text) {
    m_messages.push_back({std::string(caption), std::string(text)});
}

std::unique_ptr<Presenter> FakeWindow::createPresenter(int width, int height, std::string& error) {
    // One presenter at a time: a second one is refused until the first is destroyed and
    // presenterGone clears the pointer.
    if (m_presenter != nullptr) {
        error = "the window already has a presenter";
        return nullptr;
    }
    if (m_presentersFail || width <= 0 || height <= 0) {
        error = "no presenter can be made";
        return nullptr;
    }
    auto presenter = std::make_unique<FakePresenter>(width, height);
    presenter->m_owner = this;
    // Desktop values given to setDesktop replace the presenter's defaults; a desktop width of 0
    // keeps those defaults.
    if (m_desktop.width != 0) {
        presenter->setDesktopMode(m_desktop.width, m_desktop.height, m_desktop.bitsPerPixel);
        presenter->setWorkArea(m_desktop.workWidth, m_desktop.workHeight);
    }
    m_presenter = presenter.get();
    // The window and drawable sizes both take the presenter's size, which replaces any full-screen
    // drawable size.
    m_width = width;
    m_height = height;
    m_drawableWidth = width;
    m_drawableHeight = height;
    return presenter;
}

void FakeWindow::setDesktop(int width, int height, int bitsPerPixel, int workWidth, int workHeight) {
    m_desktop = Desktop{width, height, bitsPerPixel, workWidth, workHeight};
}

void FakeWindow::loseDisplay() {
    if (m_presenter != nullptr) {
        m_presenter->setLost(true);
    }
    // Queued even when there is no presenter to mark lost.
    m_events.push_back(eventOf(WindowEventType::DisplayLost));
}

void FakeWindow::presenterGone(FakePresenter* presenter) {
    // Checked so that a presenter this window does not hold leaves the held one in place.
    if (m_presenter == presenter) {
        m_presenter = nullptr;
    }
}

} // namespace plat
