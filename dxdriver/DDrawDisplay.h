// dxdriver::DDrawDisplay: the one picture that reaches the screen. The engine draws each frame into the back
// surface, a memory surface of the logical screen size, and the display hands its pixels to the window's
// presenter: in a window or letterboxed over the whole desktop. It follows the window's minimise, maximise,
// restore and activation, and sets itself up again when the presenter loses its display.
#pragma once

#include "dxdriver/EngineSurface.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace plat {
class Presenter;
class Window;
} // namespace plat

namespace dxdriver {

class DDrawDisplay : public engine::Object, public sigslot::HasSlots {
public:
    // Connects to the engine's minimise, maximise, restore and activation signals. The window must outlive the
    // display.
    DDrawDisplay(plat::Window& window, engine::Engine& engine);
    ~DDrawDisplay() override;
    DDrawDisplay(const DDrawDisplay&) = delete;
    DDrawDisplay& operator=(const DDrawDisplay&) = delete;

    // The logical screen size, given before the first setMode.
    void setScreenSize(int width, int height);

    // Sets the display up in the mode asked for, in a window when full screen cannot be had. A window is set up
    // in full screen where the desktop is too small for it (see isWindowedModeUnavailable), and without frame
    // where the desktop's work area is. Throws engine::Exception saying why when neither mode can be set up.
    void setMode(bool fullScreen);
    // Releases the back surface; the mode is kept for the next set-up.
    void takeDown();
    // The back surface exists: the last set-up succeeded and nothing took it down since.
    bool isUp() const { return static_cast<bool>(m_backSurface); }
    // The current mode, or while down the mode the next set-up is for.
    bool isFullScreen() const { return m_fullScreen; }
    void recordFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    // Up, and the presenter has not lost its display: frames may be drawn and presented.
    bool isUsable() const;
    // In full screen: the desktop is not larger than the screen both ways, or has fewer than 16 bits per
    // pixel, so the game's window would not fit on it. False in a window, or while the desktop mode is
    // not known.
    bool isWindowedModeUnavailable() const;

    // After the window was exposed or the presenter lost its display: takes the display down when it was lost
    // (unless it waits in full screen for the game to become active again) and sets it up when it is down.
    void checkPrimary();
    // Puts the back surface on the screen; the display must be usable.
    void present();
    // The frame's present: a picture the same as the one the window shows already is not sent again. Most
    // frames of a quiet screen are (the idle title's change about one in two at ten a second), and sending one
    // costs the renderer far more than comparing it. Whatever may have spoiled what the window shows (an
    // exposure, a new size, a lost display) presents with present(), or sets the display up anew.
    void presentChanged();
    // In hertz, 0 when not known; asked again at every setMode.
    int getMonitorFrequency();

    // Null while down.
    EngineSurface* getBackSurface() const { return m_backSurface.get(); }
    // Frames go to the window surface because no renderer could be made.
    bool usesWindowSurface() const;

    // The engine's window signals.
    void onMinimize();
    void onMaximize();
    void onRestore();
    void setActive(bool active);

private:
    // Makes the presenter on the first set-up, and restores it when it lost its display.
    bool connectPresenter();
    // The desktop is not larger than the screen both ways, or has fewer than 16 bits per pixel; false while
    // its mode is not known.
    bool isDesktopTooSmall() const;
    bool setupWindow();
    bool setupFullScreen();
    bool createSurfaces();

    plat::Window& m_window;
    engine::Engine& m_engine;
    std::unique_ptr<plat::Presenter> m_presenter;
    engine::Ref<EngineSurface> m_backSurface;
    bool m_fullScreen = false;
    int m_width = 0;
    int m_height = 0;
    bool m_active = false;
    // -1: not asked yet.
    int m_monitorFrequency = -1;
    std::string m_lastError;
    // The picture last put on the screen; empty while what the window shows is not known.
    std::vector<std::uint32_t> m_shown;
};

} // namespace dxdriver
