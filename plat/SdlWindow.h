// The game window on SDL2: its events through EventTranslator, a second start's notify from a watcher
// thread, cursors, and the one SdlPresenter that shows frames in it. Main thread only.
#pragma once

#include "plat/Window.h"

#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;

namespace plat {

class SdlPresenter;

class SdlWindow final : public Window {
public:
    // Starts SDL's video for the window's lifetime and makes a hidden window whose client area is width x
    // height (the logical size the pointer is clamped to). Null, with SDL's reason in error, when there is
    // no display to open it on.
    static std::unique_ptr<SdlWindow> create(std::string_view title, int width, int height, std::string& error);

private:
    struct Impl;
    struct Private {};

public:
    // Only create() can name Private, so windows come from it alone.
    SdlWindow(std::unique_ptr<Impl> impl, Private);
    ~SdlWindow() override;

    bool pollEvent(WindowEvent& event) override;
    bool waitEvent(WindowEvent& event, int timeoutMs) override;
    void postQuit(int exitCode) override;
    void wake() override;
    void watchNotify(InstanceLock* lock) override;

    void setTitle(std::string_view title) override;
    bool setIcon(const std::uint32_t* pixels, int width, int height) override;

    void show() override;
    void hide() override;
    void minimize() override;
    void restore() override;
    void raise() override;
    bool isMinimized() const override;
    void drawableSize(int& width, int& height) const override;

    void captureMouse(bool on) override;
    void confineMouse(bool on) override;
    void warpMouse(int x, int y) override;

    Cursor& arrowCursor() override;
    // The cursor theme's size on X (SDL has no such question); nothing elsewhere.
    bool systemCursorSize(int& width, int& height) const override;
    std::unique_ptr<Cursor> createCursor(const std::uint32_t* pixels, int hotX, int hotY) override;
    void setCursor(const Cursor& cursor) override;
    void showCursor(bool visible) override;

    void messageBox(std::string_view caption, std::string_view text) override;

    // An SdlPresenter that uses a renderer where one can be made.
    std::unique_ptr<Presenter> createPresenter(int width, int height, std::string& error) override;

    SDL_Window* sdlWindow() const;

private:
    friend class SdlPresenter;

    // Asks the window system for the size of the area the window shows, queuing Resized when it changed:
    // after the presenter changed the window's mode, which may or may not have changed its size.
    void refreshDrawableSize();

    // The presenter tells the window when it starts and stops showing frames in it.
    bool attachPresenter(SdlPresenter* presenter, std::string& error);
    void detachPresenter(SdlPresenter* presenter);

    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
