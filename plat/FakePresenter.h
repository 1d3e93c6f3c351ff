// A presenter without a display: it keeps the frames it is given and is lost, restored or refused on a
// test's word, as the real one is by the renderer.
#pragma once

#include "plat/MouseMapping.h"
#include "plat/Presenter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class FakeWindow;

class FakePresenter final : public Presenter {
public:
    FakePresenter(int width, int height);
    ~FakePresenter() override;
    FakePresenter(const FakePresenter&) = delete;
    FakePresenter& operator=(const FakePresenter&) = delete;

    bool present(const std::uint32_t* pixels, int width, int height) override;
    // Copies the rows alone while it holds a frame, as a window that still shows its last one.
    bool presentRows(const std::uint32_t* pixels, int width, int height, int firstRow, int rowCount) override;
    bool isLost() const override { return m_lost; }
    bool restore() override;
    bool setFullScreen(bool on) override;
    bool isFullScreen() const override { return m_fullScreen; }
    int refreshRate() const override { return m_refreshRate; }
    bool desktopMode(int& width, int& height, int& bitsPerPixel) const override;
    bool workArea(int& width, int& height) const override;
    bool setBorderless(bool on) override;
    bool usesWindowSurface() const override { return m_usesWindowSurface; }
    const std::string& rendererFailure() const override { return m_rendererFailure; }
    const std::string& lastError() const override { return m_error; }

    // What a test sets.
    void setLost(bool lost) { m_lost = lost; }
    void setRestoreFails(bool fails) { m_restoreFails = fails; }
    void setFullScreenRefused(bool refused) { m_fullScreenRefused = refused; }
    void setRefreshRate(int hertz) { m_refreshRate = hertz; }
    // A width of 0 makes the desktop mode unknown.
    void setDesktopMode(int width, int height, int bitsPerPixel) {
        m_desktopWidth = width;
        m_desktopHeight = height;
        m_desktopBits = bitsPerPixel;
    }
    // A width of 0 makes the work area unknown.
    void setWorkArea(int width, int height) {
        m_workWidth = width;
        m_workHeight = height;
    }
    // A failure given makes the window surface the renderer's stand-in; none makes it the surface chosen.
    void setUsesWindowSurface(bool on, const std::string& rendererFailure = std::string()) {
        m_usesWindowSurface = on;
        m_rendererFailure = on ? rendererFailure : std::string();
    }

    // What a test reads.
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Frames shown, and the pixels of the last one.
    int frameCount() const { return m_frames; }
    const std::vector<std::uint32_t>& lastFrame() const { return m_lastFrame; }
    // The rows the last frame put out: the whole frame, or the changed rows given to presentRows.
    int lastFirstRow() const { return m_lastFirstRow; }
    int lastRowCount() const { return m_lastRowCount; }
    // Where the last frame was put: letterboxed into the area the window showed then.
    const MouseMapping& lastFit() const { return m_lastFit; }
    int restoreCount() const { return m_restores; }
    int fullScreenChanges() const { return m_fullScreenChanges; }
    bool isBorderless() const { return m_borderless; }

private:
    friend class FakeWindow;

    int m_width;
    int m_height;
    bool m_lost = false;
    bool m_restoreFails = false;
    bool m_fullScreen = false;
    bool m_fullScreenRefused = false;
    bool m_usesWindowSurface = false;
    std::string m_rendererFailure;
    int m_refreshRate = 60;
    int m_desktopWidth = 1920;
    int m_desktopHeight = 1080;
    int m_desktopBits = 32;
    int m_workWidth = 1920;
    int m_workHeight = 1010;
    bool m_borderless = false;
    int m_frames = 0;
    int m_restores = 0;
    int m_fullScreenChanges = 0;
    std::vector<std::uint32_t> m_lastFrame;
    int m_lastFirstRow = 0;
    int m_lastRowCount = 0;
    MouseMapping m_lastFit;
    std::string m_error;
    FakeWindow* m_owner = nullptr;
};

} // namespace plat
