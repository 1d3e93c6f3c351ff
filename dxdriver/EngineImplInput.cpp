// The window's events as the engine's signals, the clamped mouse position, the mouse capture while buttons
// are held, and the cursor stack.
#include "dxdriver/CursorImage.h"
#include "dxdriver/EngineImpl.h"

namespace dxdriver {

namespace {

bool isInput(plat::WindowEventType type) {
    using Type = plat::WindowEventType;
    return type == Type::KeyDown || type == Type::KeyUp || type == Type::Char || type == Type::MouseDown ||
           type == Type::MouseUp || type == Type::MouseMove || type == Type::MouseWheel;
}

} // namespace

void EngineImpl::windowProc(const plat::WindowEvent& event) {
    using Type = plat::WindowEventType;
    switch (event.type) {
    case Type::Quit:
    case Type::Wake:
        break;
    case Type::Resized:
        // The presenter fits the picture into the new size by itself; Windows repaints a resized window.
        repaint();
        break;
    case Type::Close:
        quit(0);
        break;
    case Type::FocusGained:
        activateSignal.emit(true);
        // Windows repaints a window it activates; a full-screen display that waits after a loss needs that.
        repaint();
        break;
    case Type::FocusLost:
        activateSignal.emit(false);
        break;
    case Type::Minimized:
    case Type::Maximized:
    case Type::Restored:
        onWindowState(event);
        break;
    case Type::FullScreenEntered:
    case Type::FullScreenLeft:
        // The window manager changed the mode at the player's word: the display takes the mode up as its own, so
        // the picture fills what the window shows and the game's option follows the mode.
        setFullScreen(event.type == Type::FullScreenEntered);
        displayChangedSignal.emit();
        break;
    case Type::Exposed:
    case Type::DisplayLost:
        repaint();
        break;
    case Type::DisplayChanged:
        if (m_mouse) {
            reloadCursors();
            displayChangedSignal.emit();
            applyCursor();
        }
        break;
    case Type::MouseEntered:
        if (m_mouse) {
            m_pointerInside = true;
            applyCursor();
        }
        break;
    case Type::MouseLeft:
        if (m_mouse) {
            m_pointerInside = false;
        }
        break;
    case Type::KeyDown:
    case Type::KeyUp:
    case Type::Char:
        onKey(event);
        break;
    case Type::MouseDown:
    case Type::MouseUp:
        onButton(event);
        break;
    case Type::MouseMove:
    case Type::MouseWheel:
        onPointer(event);
        break;
    case Type::Notify:
        if (m_window) {
            if (m_minimized) {
                restoreSignal.emit();
            }
            m_window->raise();
        }
        break;
    }
}

void EngineImpl::onWindowState(const plat::WindowEvent& event) {
    // These events tell what the window system did a moment ago. One that the window's state has overtaken
    // is passed over: acting on it (the display minimises a minimised window again) would undo what came
    // after it, and the event that tells of that follows anyway.
    const bool minimizing = event.type == plat::WindowEventType::Minimized;
    if (m_window && m_window->isMinimized() != minimizing) {
        return;
    }
    switch (event.type) {
    case plat::WindowEventType::Minimized:
        m_minimized = true;
        minimizeSignal.emit();
        activateSignal.emit(false);
        break;
    case plat::WindowEventType::Maximized:
        m_minimized = false;
        maximizeSignal.emit();
        break;
    default:
        m_minimized = false;
        restoreSignal.emit();
        break;
    }
}

void EngineImpl::onKey(const plat::WindowEvent& event) {
    if (event.type == plat::WindowEventType::Char) {
        charSignal.emit(event.character);
        return;
    }
    // System keys (with Alt, Alt itself, F10) belong to the window system; the only one it acts on is Alt+F4.
    if (event.system) {
        if (event.type == plat::WindowEventType::KeyDown && event.virtualKey == plat::vk::F4) {
            quit(0);
        }
        return;
    }
    if (event.type == plat::WindowEventType::KeyUp) {
        keyUpSignal.emit(event.virtualKey);
    } else if (event.repeat) {
        // Each auto-repeat arrives as an event of its own.
        keyRepeatSignal.emit(event.virtualKey, 1);
    } else {
        // Listeners that connect or disconnect while a key goes down change nothing for this key.
        sigslot::signal1<int> listeners(keyDownSignal);
        listeners.emit(event.virtualKey);
    }
}

void EngineImpl::onButton(const plat::WindowEvent& event) {
    if (event.button == plat::MouseButton::Middle) {
        return;
    }
    engine::Vector2<int> point(event.x, event.y);
    setMousePosition(point);
    const bool left = event.button == plat::MouseButton::Left;
    const int index = left ? 0 : 1;
    const unsigned bit = left ? 1u : 2u;
    const bool down = event.type == plat::WindowEventType::MouseDown;
    if (m_mouse && m_mouse->isRelative()) {
        if (down) {
            m_mouse->onButtonDown(point, index);
        } else {
            m_mouse->onButtonUp(point, index);
        }
    } else {
        if (down) {
            if (m_heldButtons == 0 && m_window) {
                m_window->captureMouse(true);
            }
            m_heldButtons |= bit;
        } else {
            m_heldButtons &= ~bit;
            if (m_heldButtons == 0 && m_window) {
                m_window->captureMouse(false);
            }
        }
        if (m_mouse) {
            m_mouse->setButtonState(index, down);
        }
        if (left) {
            (down ? leftDownSignal : leftUpSignal).emit(point);
        } else {
            (down ? rightDownSignal : rightUpSignal).emit(point);
        }
    }
    applyCursor();
}

void EngineImpl::onPointer(const plat::WindowEvent& event) {
    engine::Vector2<int> point(event.x, event.y);
    setMousePosition(point);
    if (event.type == plat::WindowEventType::MouseWheel) {
        wheelSignal.emit(point, event.wheelDelta);
    } else if (m_mouse && m_mouse->isRelative()) {
        m_mouse->setPosition(point);
    } else {
        mouseMoveSignal.emit(point);
    }
    applyCursor();
}

void EngineImpl::repaint() {
    if (!m_display || m_minimized) {
        return;
    }
    m_display->checkPrimary();
    if (m_display->isUsable()) {
        m_display->present();
    }
}

void EngineImpl::setMousePosition(engine::Vector2<int>& point) {
    // The game's screen size, not the window's: points beyond it are the screen's edge.
    const int right = m_descriptor.screenWidth - 1;
    const int bottom = m_descriptor.screenHeight - 1;
    if (point.x < 0) {
        point.x = 0;
    } else if (point.x > right) {
        point.x = right;
    }
    if (point.y < 0) {
        point.y = 0;
    } else if (point.y > bottom) {
        point.y = bottom;
    }
    m_mousePosition = point;
}

engine::Mouse* EngineImpl::getMouse() {
    return m_mouse.get();
}

const engine::Vector2<int>& EngineImpl::getMousePosition() {
    return m_mousePosition;
}

void EngineImpl::flushInput() {
    std::deque<plat::WindowEvent> kept;
    plat::WindowEvent event;
    while (nextEvent(event)) {
        if (!isInput(event.type)) {
            kept.push_back(event);
        }
    }
    m_putAside = std::move(kept);
}

void EngineImpl::onQuitRequested() {
    quit(0);
}

bool EngineImpl::applyCursor() {
    if (!m_pointerInside || !m_ownCursor || !m_window) {
        return false;
    }
    const plat::Cursor* cursor = m_cursorStack.empty() ? &m_window->arrowCursor() : m_cursorStack.back().cursor;
    if (cursor != nullptr) {
        m_window->setCursor(*cursor);
    }
    return true;
}

void EngineImpl::setOwnCursor(bool own) {
    m_ownCursor = own;
}

const plat::Cursor* EngineImpl::resourceCursor(unsigned resourceId) {
    const auto found = m_resourceCursors.find(resourceId);
    if (found != m_resourceCursors.end()) {
        return found->second;
    }
    if (!m_window) {
        return nullptr;
    }
    // The program carries no cursor resources on this platform.
    logPrintf("No cursor resource %u: the arrow stands in.\n", resourceId);
    const plat::Cursor* cursor = &m_window->arrowCursor();
    m_resourceCursors.emplace(resourceId, cursor);
    return cursor;
}

void EngineImpl::pushCursor(unsigned resourceId) {
    m_cursorStack.push_back(CursorEntry{resourceCursor(resourceId), true, resourceId});
}

void EngineImpl::pushImageCursor(engine::Surface* image, const float* colour) {
    if (image == nullptr) {
        return;
    }
    auto found = m_imageCursors.find(image);
    if (found == m_imageCursors.end()) {
        ImageCursor entry;
        entry.image = image;
        if (m_window && colour != nullptr) {
            // The desktop's own cursor size, beside which the image's fixed size can be judged.
            int width = 0;
            int height = 0;
            if (m_window->systemCursorSize(width, height)) {
                logPrintf("CURSOR METRICS: (%d,%d)\n", width, height);
            }
            if (const std::optional<CursorImage> picture = CursorImage::fromSurface(image, colour)) {
                entry.cursor = m_window->createCursor(picture->pixels.data(), picture->hotSpotX, picture->hotSpotY);
            }
        }
        found = m_imageCursors.emplace(image, std::move(entry)).first;
    }
    m_cursorStack.push_back(CursorEntry{found->second.cursor.get(), false, 0});
}

void EngineImpl::popCursor() {
    if (!m_cursorStack.empty()) {
        m_cursorStack.pop_back();
    }
}

void EngineImpl::reloadCursors() {
    m_resourceCursors.clear();
    for (CursorEntry& entry : m_cursorStack) {
        if (entry.fromResource) {
            entry.cursor = resourceCursor(entry.resourceId);
        }
    }
}

} // namespace dxdriver
