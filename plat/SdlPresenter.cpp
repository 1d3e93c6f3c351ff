// Presenting through SDL's 2D renderer, with the window surface as the fallback and SDL's reset events as
// the signs of a lost display.
#include "plat/SdlPresenter.h"

#include "plat/MouseMapping.h"
#include "plat/SdlWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace plat {

SdlPresenter::Backend SdlPresenter::suitedBackend() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked != nullptr && *asked != '\0') {
        return Backend::Renderer;
    }
    if (access("/dev/nvidiactl", F_OK) == 0) {
        return Backend::Renderer;
    }
    // A render node is what a GPU's driver offers programs that draw through it.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) {
            return Backend::Renderer;
        }
    }
    return Backend::WindowSurface;
}

std::unique_ptr<SdlPresenter> SdlPresenter::create(SdlWindow& window, int width, int height, Backend backend,
                                                   std::string& error) {
    if (width <= 0 || height <= 0 || width > kLargestScreenSide || height > kLargestScreenSide) {
        error = "frames of " + std::to_string(width) + " x " + std::to_string(height) + " cannot be presented";
        return nullptr;
    }
    auto presenter = std::make_unique<SdlPresenter>(window, width, height, backend, Private{});
    if (!window.attachPresenter(presenter.get(), error)) {
        presenter->m_window = nullptr;
        return nullptr;
    }
    SDL_AddEventWatch(&SdlPresenter::watchResets, presenter.get());
    presenter->m_watching = true;
    if (!presenter->setUp()) {
        error = presenter->m_error;
        return nullptr;
    }
    return presenter;
}

SdlPresenter::SdlPresenter(SdlWindow& window, int width, int height, Backend backend, Private)
    : m_window(&window), m_width(width), m_height(height), m_backend(backend) {}

SdlPresenter::~SdlPresenter() {
    tearDown();
    if (m_watching) {
        SDL_DelEventWatch(&SdlPresenter::watchResets, this);
    }
    if (m_window != nullptr) {
        m_window->detachPresenter(this);
    }
}

int SdlPresenter::watchResets(void* self, SDL_Event* event) {
    auto* const presenter = static_cast<SdlPresenter*>(self);
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        presenter->m_lost = true;
        presenter->m_wholeFrameDue = true;
    } else if (event->type == SDL_WINDOWEVENT) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            presenter->m_wholeFrameDue = true;
            break;
        default:
            break;
        }
    }
    return 0;
}

bool SdlPresenter::setUp() {
    SDL_Window* window = m_window->sdlWindow();
    m_wholeFrameDue = true;
    m_rendererFailure.clear();
    std::string rendererError;
    if (m_backend == Backend::Renderer) {
        // No vertical sync: the engine paces its frames itself.
        m_renderer = SDL_CreateRenderer(window, -1, 0);
        SDL_RendererInfo info{};
        if (m_renderer == nullptr) {
            rendererError = std::string("no renderer: ") + SDL_GetError();
        } else if ((m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                  m_width, m_height)) == nullptr ||
                   // The back surface's fourth byte is not an alpha the frame should be blended with.
                   SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE) != 0 ||
                   SDL_GetRendererInfo(m_renderer, &info) != 0) {
            rendererError = std::string("renderer unusable: ") + SDL_GetError();
            tearDown();
        } else {
            // No logical size is given to SDL: it would letterbox into the size it believes the window has,
            // and turn pointer positions by it. The picture's place is worked out here from the real size.
            m_bottomUp = info.name != nullptr && SDL_strncmp(info.name, "opengl", 6) == 0;
            m_onSurface = false;
            return true;
        }
    }
    // The window system's own image of the window (shared memory on X), not a texture of a renderer behind
    // SDL's back: the surface is there for where a renderer costs more than it gives or does not work.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window) == nullptr) {
        std::string text = std::string("no window surface: ") + SDL_GetError();
        if (!rendererError.empty()) {
            text = rendererError + "; " + text;
        }
        return fail(std::move(text));
    }
    m_onSurface = true;
    m_rendererFailure = rendererError;
    return true;
}

void SdlPresenter::tearDown() {
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
    }
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
    m_onSurface = false;
}

void SdlPresenter::releaseDisplay() {
    tearDown();
    if (m_watching) {
        SDL_DelEventWatch(&SdlPresenter::watchResets, this);
        m_watching = false;
    }
    m_window = nullptr;
    m_lost = true;
    m_error = "the window is gone";
}

bool SdlPresenter::fail(std::string text) {
    m_error = std::move(text);
    m_lost = true;
    return false;
}

bool SdlPresenter::checkFrame(const std::uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || width != m_width || height != m_height) {
        m_error = "a frame of " + std::to_string(width) + " x " + std::to_string(height) + " given to a presenter of " +
                  std::to_string(m_width) + " x " + std::to_string(m_height);
        return false;
    }
    return true;
}

bool SdlPresenter::present(const std::uint32_t* pixels, int width, int height) {
    if (!checkFrame(pixels, width, height) || m_lost) {
        return false;
    }
    m_wholeFrameDue = false;
    return presentBand(pixels, 0, m_height);
}

bool SdlPresenter::presentRows(const std::uint32_t* pixels, int width, int height, int firstRow, int rowCount) {
    if (!checkFrame(pixels, width, height) || m_lost) {
        return false;
    }
    // Cleared before the frame goes out: a window event while it does asks for the next one whole.
    const bool whole = m_wholeFrameDue.exchange(false) || firstRow < 0 || rowCount < 0 || firstRow > m_height ||
                       rowCount > m_height - firstRow;
    return whole ? presentBand(pixels, 0, m_height) : presentBand(pixels, firstRow, rowCount);
}

bool SdlPresenter::presentBand(const std::uint32_t* pixels, int firstRow, int rowCount) {
    const bool shown =
        m_onSurface ? presentOnSurface(pixels, firstRow, rowCount) : presentOnRenderer(pixels, firstRow, rowCount);
    if (!shown) {
        m_wholeFrameDue = true;
    }
    // A reset that came while the frame went out may have cost it.
    return shown && !m_lost;
}

MouseMapping SdlPresenter::pictureFit() const {
    int width = m_width;
    int height = m_height;
    m_window->drawableSize(width, height);
    return MouseMapping::letterboxed(m_width, m_height, width, height);
}

bool SdlPresenter::presentOnRenderer(const std::uint32_t* pixels, int firstRow, int rowCount) {
    const MouseMapping fit = pictureFit();
    SDL_Rect area{fit.viewX(), fit.viewY(), fit.viewWidth(), fit.viewHeight()};
    // Where SDL believes the window larger than it is (a full screen that nothing carried out), the part of
    // its output that shows is the top left on the window surface, and the bottom left under OpenGL, whose
    // rows count up from the bottom.
    int outputWidth = 0;
    int outputHeight = 0;
    if (m_bottomUp && SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) == 0) {
        int drawableWidth = 0;
        int drawableHeight = outputHeight;
        m_window->drawableSize(drawableWidth, drawableHeight);
        area.y += outputHeight - drawableHeight;
    }
    // The texture keeps the rest of the last frame: only the changed rows are uploaded.
    const SDL_Rect rows{0, firstRow, m_width, rowCount};
    if ((rowCount > 0 && SDL_UpdateTexture(m_texture, &rows, pixels + static_cast<std::ptrdiff_t>(firstRow) * m_width,
                                           m_width * 4) != 0) ||
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0 || SDL_RenderClear(m_renderer) != 0 ||
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &area) != 0) {
        return fail(std::string("cannot draw the frame: ") + SDL_GetError());
    }
    SDL_RenderPresent(m_renderer);
    return true;
}

bool SdlPresenter::presentOnSurface(const std::uint32_t* pixels, int firstRow, int rowCount) {
    SDL_Window* window = m_window->sdlWindow();
    // Fetched every frame: a resized window (full screen and back) gets a new surface.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) {
        return fail(std::string("no window surface: ") + SDL_GetError());
    }
    // SDL only reads the pixels; its surface type has no const form.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), m_width, m_height, 32,
                                                            m_width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (frame == nullptr) {
        return fail(std::string("cannot wrap the frame: ") + SDL_GetError());
    }
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    // The surface has the size SDL believes the window has; its top left part is what shows.
    const MouseMapping box = pictureFit();
    int copied;
    if (target->w == m_width && target->h == m_height && box.viewWidth() == m_width && box.viewHeight() == m_height) {
        // Shown as it is: the changed rows alone are copied and sent to the window system.
        SDL_Rect rows{0, firstRow, m_width, rowCount};
        copied = rowCount > 0 ? SDL_BlitSurface(frame, &rows, target, &rows) : 0;
        rows = SDL_Rect{0, firstRow, m_width, rowCount};
        if (copied == 0 && rowCount > 0 && SDL_UpdateWindowSurfaceRects(window, &rows, 1) != 0) {
            copied = -1;
        }
    } else {
        SDL_Rect area{box.viewX(), box.viewY(), box.viewWidth(), box.viewHeight()};
        copied = SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        if (copied == 0) {
            copied = SDL_BlitScaled(frame, nullptr, target, &area);
        }
        if (copied == 0 && SDL_UpdateWindowSurface(window) != 0) {
            copied = -1;
        }
    }
    SDL_FreeSurface(frame);
    if (copied != 0) {
        return fail(std::string("cannot copy the frame to the window: ") + SDL_GetError());
    }
    return true;
}

bool SdlPresenter::isLost() const {
    return m_lost;
}

bool SdlPresenter::restore() {
    if (m_window == nullptr) {
        return false;
    }
    tearDown();
    // Cleared first: a reset during the set-up belongs to the new objects and must stay seen.
    m_lost = false;
    return setUp();
}

bool SdlPresenter::setFullScreen(bool on) {
    if (m_window == nullptr) {
        return false;
    }
    SDL_Window* window = m_window->sdlWindow();
    m_wholeFrameDue = true;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        m_error = std::string("cannot change the full-screen mode: ") + SDL_GetError();
        return false;
    }
    // Back in a window the client area is the logical size again, as the window was made; not every video
    // driver puts the old size back by itself.
    if (!on) {
        SDL_SetWindowSize(window, m_width, m_height);
    }
    // SDL reports the size it asked for; what the window became is asked of the window system.
    m_window->refreshDrawableSize();
    return true;
}

bool SdlPresenter::isFullScreen() const {
    return m_window != nullptr && (SDL_GetWindowFlags(m_window->sdlWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
}

int SdlPresenter::refreshRate() const {
    if (m_window == nullptr) {
        return 0;
    }
    const int display = SDL_GetWindowDisplayIndex(m_window->sdlWindow());
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        return 0;
    }
    return std::max(mode.refresh_rate, 0);
}

bool SdlPresenter::desktopMode(int& width, int& height, int& bitsPerPixel) const {
    if (m_window == nullptr) {
        return false;
    }
    const int display = SDL_GetWindowDisplayIndex(m_window->sdlWindow());
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        return false;
    }
    width = mode.w;
    height = mode.h;
    bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return true;
}

void SdlPresenter::noteFrame() const {
    SDL_Window* window = m_window->sdlWindow();
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // Full screen and frameless windows report no frame; some window systems never report one.
    if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN)) == 0 &&
        SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        m_frameWidth = left + right;
        m_frameHeight = top + bottom;
    }
}

bool SdlPresenter::workArea(int& width, int& height) const {
    if (m_window == nullptr) {
        return false;
    }
    const int display = SDL_GetWindowDisplayIndex(m_window->sdlWindow());
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        return false;
    }
    noteFrame();
    width = usable.w - m_frameWidth;
    height = usable.h - m_frameHeight;
    return true;
}

bool SdlPresenter::setBorderless(bool on) {
    if (m_window == nullptr) {
        return false;
    }
    SDL_Window* window = m_window->sdlWindow();
    if (((SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) != 0) == on) {
        return true;
    }
    m_wholeFrameDue = true;
    if (on) {
        noteFrame();
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
        const int display = SDL_GetWindowDisplayIndex(window);
        SDL_Rect bounds{};
        if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
        }
    } else {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
    }
    m_window->refreshDrawableSize();
    return true;
}

bool SdlPresenter::usesWindowSurface() const {
    return m_onSurface;
}

const std::string& SdlPresenter::lastError() const {
    return m_error;
}

} // namespace plat
