// Frames on an SDL2 window: one streaming ARGB8888 texture letterboxed into the area the window really shows
// or, where no renderer can be made, a scaled copy onto the window surface.
#pragma once

#include "plat/MouseMapping.h"
#include "plat/Presenter.h"

#include <atomic>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace plat {

class SdlWindow;

class SdlPresenter final : public Presenter {
public:
    enum class Backend {
        Renderer,      // a renderer where one can be made, else the window surface
        WindowSurface, // the window surface only, for systems whose renderers misbehave
    };

    // The backend that costs least here: the window surface where no graphics device can run a renderer, so
    // that any renderer would be drawn by the processor (its threads rasterising every frame anew, its start
    // taking a good part of the program's), the renderer elsewhere or when SDL_RENDER_DRIVER names one.
    static Backend suitedBackend();

    // A presenter for frames of width x height in window, which has no other one. Null, with the reason in
    // error, when neither backend can be set up.
    static std::unique_ptr<SdlPresenter> create(SdlWindow& window, int width, int height, Backend backend,
                                                std::string& error);

private:
    struct Private {};

public:
    // Only create() can name Private, so presenters come from it alone.
    SdlPresenter(SdlWindow& window, int width, int height, Backend backend, Private);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool present(const std::uint32_t* pixels, int width, int height) override;
    bool presentRows(const std::uint32_t* pixels, int width, int height, int firstRow, int rowCount) override;
    bool isLost() const override;
    bool restore() override;
    bool setFullScreen(bool on) override;
    bool isFullScreen() const override;
    int refreshRate() const override;
    bool desktopMode(int& width, int& height, int& bitsPerPixel) const override;
    bool workArea(int& width, int& height) const override;
    bool setBorderless(bool on) override;
    bool usesWindowSurface() const override;
    const std::string& rendererFailure() const override { return m_rendererFailure; }
    const std::string& lastError() const override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The renderer in use, null on the window surface.
    SDL_Renderer* renderer() const { return m_renderer; }
    // Where the picture goes: letterboxed into the area the window really shows, which the window's pointer
    // positions are turned back through.
    MouseMapping pictureFit() const;

private:
    friend class SdlWindow;

    bool setUp();
    void tearDown();
    bool checkFrame(const std::uint32_t* pixels, int width, int height);
    // Puts out rows firstRow to firstRow + rowCount - 1 of the frame; the rest shows the last frame.
    bool presentBand(const std::uint32_t* pixels, int firstRow, int rowCount);
    bool presentOnRenderer(const std::uint32_t* pixels, int firstRow, int rowCount);
    bool presentOnSurface(const std::uint32_t* pixels, int firstRow, int rowCount);
    bool fail(std::string text);
    // Remembers the window's frame while it has one.
    void noteFrame() const;
    // The window is going away: every SDL object goes with it, and the presenter stays lost.
    void releaseDisplay();
    static int watchResets(void* self, SDL_Event* event);

    SdlWindow* m_window;
    int m_width;
    int m_height;
    Backend m_backend;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    bool m_onSurface = false;
    std::string m_rendererFailure;
    // The renderer counts its rows from the bottom of what it believes the window to be (OpenGL's).
    bool m_bottomUp = false;
    bool m_watching = false;
    // Set by SDL's event watch, which runs wherever an event is pushed.
    std::atomic<bool> m_lost{false};
    // What the window shows is not the last frame put out (a new texture or surface, a resized or exposed
    // window): the next frame goes out whole. Also set by the event watch.
    std::atomic<bool> m_wholeFrameDue{true};
    // The frame around the client area, both sides together, as last seen on the framed window: a window
    // without frame still needs the room of one to be given it back.
    mutable int m_frameWidth = 0;
    mutable int m_frameHeight = 0;
    std::string m_error;
};

} // namespace plat
