// A window that hands everything to a real one and counts what a test wants to know of it: how often it was
// raised and the sizes of the presenters made for it. It may also keep the main loop from waiting in real time,
// for a run on a test's clock.
#pragma once

#include "plat/Window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dxdrivertest {

class RecordingWindow final : public plat::Window {
public:
    explicit RecordingWindow(std::unique_ptr<plat::Window> window) : m_window(std::move(window)) {}

    bool pollEvent(plat::WindowEvent& event) override { return m_window->pollEvent(event); }
    // Without real waits it only looks for an event: the loop then lets the wait's time pass on its clock.
    bool waitEvent(plat::WindowEvent& event, int timeoutMs) override {
        return m_realWaits ? m_window->waitEvent(event, timeoutMs) : m_window->pollEvent(event);
    }
    void postQuit(int exitCode) override { m_window->postQuit(exitCode); }
    void wake() override { m_window->wake(); }
    void watchNotify(plat::InstanceLock* lock) override { m_window->watchNotify(lock); }
    void setTitle(std::string_view title) override { m_window->setTitle(title); }
    bool setIcon(const std::uint32_t* pixels, int width, int height) override {
        return m_window->setIcon(pixels, width, height);
    }
    void show() override { m_window->show(); }
    void hide() override { m_window->hide(); }
    void minimize() override { m_window->minimize(); }
    void restore() override { m_window->restore(); }
    void raise() override;
    bool isMinimized() const override { return m_window->isMinimized(); }
    void drawableSize(int& width, int& height) const override { m_window->drawableSize(width, height); }
    void captureMouse(bool on) override { m_window->captureMouse(on); }
    void confineMouse(bool on) override { m_window->confineMouse(on); }
    void warpMouse(int x, int y) override { m_window->warpMouse(x, y); }
    plat::Cursor& arrowCursor() override { return m_window->arrowCursor(); }
    bool systemCursorSize(int& width, int& height) const override { return m_window->systemCursorSize(width, height); }
    std::unique_ptr<plat::Cursor> createCursor(const std::uint32_t* pixels, int hotX, int hotY) override {
        return m_window->createCursor(pixels, hotX, hotY);
    }
    void setCursor(const plat::Cursor& cursor) override { m_window->setCursor(cursor); }
    void showCursor(bool visible) override { m_window->showCursor(visible); }
    void messageBox(std::string_view caption, std::string_view text) override { m_window->messageBox(caption, text); }
    std::unique_ptr<plat::Presenter> createPresenter(int width, int height, std::string& error) override;

    void setRealWaits(bool on) { m_realWaits = on; }
    int raises() const { return m_raises; }
    const std::vector<std::pair<int, int>>& presenterSizes() const { return m_presenterSizes; }

private:
    std::unique_ptr<plat::Window> m_window;
    bool m_realWaits = true;
    int m_raises = 0;
    std::vector<std::pair<int, int>> m_presenterSizes;
};

} // namespace dxdrivertest
