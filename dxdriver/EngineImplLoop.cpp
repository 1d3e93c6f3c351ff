// The main loop: window events, frames paced on the engine clock, and the frame tick with its timing rings.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineImpl.h"
#include "engine/UpdateContext.h"
#include "simplesound/SimpleSound.h"

#include <climits>
#include <mutex>

namespace dxdriver {

namespace {

// The full scale of the rings once pacing is set up: one sixtieth of a second (1092 ticks).
constexpr int64_t kRingFullScale = Timer::kTicksPerSecond / 60;
// While minimised the sound is still fed at this period, so a streamed sound never repeats its last buffer.
constexpr int kMinimizedWaitMs = 100;

} // namespace

std::array<engine::TimingRing, EngineImpl::kTimingRingCount> EngineImpl::makeTimingRings() {
    std::array<engine::TimingRing, kTimingRingCount> rings;
    for (engine::TimingRing& ring : rings) {
        ring.reset(kTimingRingSamples);
    }
    return rings;
}

EngineImpl::PaceStep EngineImpl::paceStep(int64_t now, int64_t next) {
    if (now >= next) {
        return PaceStep::Tick;
    }
    return next - now > 2 * Timer::kTicksPerMillisecond ? PaceStep::Wait : PaceStep::Finish;
}

int EngineImpl::waitMs(int64_t now, int64_t next) {
    // A millisecond is left over: a wait for events may end that much late on a busy machine, where the
    // sleep to the frame's tick ends within a fraction of one.
    const int64_t ms = (next - now) / Timer::kTicksPerMillisecond - 1;
    if (ms <= 0) {
        return 0;
    }
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void EngineImpl::prepareMainLoop() {
    // Floating-point exceptions are masked on this platform from the start, as the frame code expects.
    setupPacing();
    m_lastFrameStart = m_pacingStart;
    m_mouse = nullptr;
    if (m_window) {
        m_mouse = new MessageMouse(*m_window,
                                   engine::Vector2<int>(m_descriptor.screenWidth / 2, m_descriptor.screenHeight / 2),
                                   m_mousePosition);
    }
    const int rate = m_descriptor.targetFrameRate;
    m_frameInterval = rate != 0 ? Timer::kTicksPerSecond / rate : 0;
}

void EngineImpl::setupPacing() {
    m_pacingStart = 0;
    const int refresh = m_display ? m_display->getMonitorFrequency() : 0;
    if (refresh == 0) {
        return;
    }
    for (engine::TimingRing& ring : m_timingRings) {
        ring.setFullScale(kRingFullScale);
    }
    m_timingRings[9].setFullScale(1);
    m_timingRings[10].setFullScale(1);
    // No window system here tells where the beam is (the scan line is -1), so there is no refresh to wait for.
    m_pacingStart = getTicks();
}

bool EngineImpl::nextEvent(plat::WindowEvent& event) {
    if (!m_putAside.empty()) {
        event = m_putAside.front();
        m_putAside.pop_front();
        return true;
    }
    return m_window && m_window->pollEvent(event);
}

bool EngineImpl::waitNextEvent(plat::WindowEvent& event, int timeoutMs) {
    if (!m_putAside.empty()) {
        return nextEvent(event);
    }
    return m_window && m_window->waitEvent(event, timeoutMs);
}

int64_t EngineImpl::keepPace(int64_t next, int64_t due, bool asked) const {
    // The frame started this late after its time: a sleep ends a little after the time asked for, more so on
    // a busy machine. The next frame keeps to the rate by being due that much earlier; a frame late by a
    // whole interval or more (a stall) is not made up for, so no burst of frames follows it, and neither is
    // a frame asked for out of turn.
    const int64_t late = m_lastFrameStart - due;
    if (asked || late <= 0 || late >= m_frameInterval) {
        return next;
    }
    return next - late;
}

void EngineImpl::handleLoopEvent(const plat::WindowEvent& event, bool& running, int& exitCode) {
    if (event.type == plat::WindowEventType::Quit) {
        running = false;
        exitCode = event.exitCode;
    } else {
        windowProc(event);
    }
}

int EngineImpl::runMainLoop() {
    int64_t next = getTicks();
    bool running = true;
    int exitCode = 0;
    plat::WindowEvent event;
    for (;;) {
        while (!m_minimized) {
            endOnFatalReport();
            while (running && nextEvent(event)) {
                handleLoopEvent(event, running, exitCode);
            }
            const int64_t now = getTicks();
            // A frame asked for from elsewhere is due now; the one after it keeps the usual distance.
            const bool wanted = m_frameWanted.exchange(false);
            const PaceStep step = wanted ? PaceStep::Tick : paceStep(now, next);
            switch (step) {
            case PaceStep::Tick:
                next = keepPace(frameTick(), next, wanted);
                break;
            case PaceStep::Wait:
                // Asleep in the window system until an event comes or the time is up, rather than awake
                // every millisecond to look.
                if (!running) {
                    break;
                }
                if (const int ms = waitMs(now, next); waitNextEvent(event, ms)) {
                    handleLoopEvent(event, running, exitCode);
                } else if (Timer* timer = getTimer()) {
                    // The wait's end on the engine clock: passed already on the real one (or a fraction of
                    // a millisecond off), reached here on a test's clock.
                    timer->sleepUntil(now + ms * Timer::kTicksPerMillisecond);
                }
                break;
            case PaceStep::Finish:
                if (Timer* timer = getTimer()) {
                    timer->sleepUntil(next);
                }
                break;
            }
            if (!running && !m_minimized) {
                return exitCode;
            }
        }
        // No frames while minimised: wait for the window, feeding the sound meanwhile.
        while (m_minimized) {
            endOnFatalReport();
            if (!running) {
                return exitCode;
            }
            if (waitNextEvent(event, kMinimizedWaitMs)) {
                if (event.type == plat::WindowEventType::Quit) {
                    return event.exitCode;
                }
                windowProc(event);
            } else if (simplesound::SimpleSound* sound = getSound()) {
                sound->update(kMinimizedWaitMs);
            }
        }
    }
}

int64_t EngineImpl::frameTick() {
    const int64_t start = getTicks();
    engine::UpdateContext context;
    context.dt = Timer::frameSeconds(start, m_lastFrameStart);
    context.frameNumber = m_frameNumber++;
    context.detailLevel = m_detailLevel;
    if (m_mouse && m_mouse->isRelative()) {
        m_mouse->reportMotion();
    }
    updateSignal.emit(&context);
    // The frame's saves are done: a failed one is told while the game plays on, which tries again at its next.
    tellSaveFailure();
    const int64_t t1 = getTicks();

    // A display that lost its picture gets no frames. The loss is looked after here as well as on a repaint,
    // since the window system here does not follow every loss with one.
    if (m_display && m_display->isUp() && !m_display->isUsable()) {
        m_display->checkPrimary();
    }
    if (m_display && m_display->isUsable()) {
        engine::Ref<DXDrawContext> draw(new DXDrawContext(m_display->getBackSurface()));
        draw->setDetailLevel(m_detailLevel);
        drawSignal.emit(draw.get());
    }
    const int64_t t2 = getTicks();
    if (m_display && m_display->isUsable()) {
        m_display->presentChanged();
    }
    const int64_t t3 = getTicks();
    // There is no flip chain: a full-screen frame is shown by the present above.
    const int64_t flipTime = m_display && m_display->isFullScreen() ? getTicks() - t3 : 0;
    pushFrameTimes(start, t1, t2, t3, flipTime);
    m_lastFrameStart = start;
    return start + m_frameInterval;
}

void EngineImpl::pushFrameTimes(int64_t start, int64_t t1, int64_t t2, int64_t t3, int64_t flipTime) {
    m_timingRings[0].push(0);
    m_timingRings[1].push(0);
    m_timingRings[3].push(flipTime);
    m_timingRings[4].push(t2 - start);
    m_timingRings[5].push(start - m_lastFrameStart);
    m_timingRings[6].push(t1 - start);
    m_timingRings[7].push(t2 - t1);
    m_timingRings[8].push(t3 - t2);
}

void EngineImpl::setTargetFps(int fps) {
    m_descriptor.targetFrameRate = fps;
    debugPrintf("targetFPS: %d\n", fps);
    m_frameInterval = fps != 0 ? Timer::kTicksPerSecond / fps : 0;
}

float EngineImpl::getAverageFps() {
    const int64_t mean = m_timingRings[5].getMean();
    if (mean <= 0) {
        return 0.0f;
    }
    return static_cast<float>(Timer::kTicksPerSecond) / static_cast<float>(mean);
}

engine::TimingRing* EngineImpl::getTimingRing(int index) {
    if (index < 0 || index >= kTimingRingCount) {
        return nullptr;
    }
    return &m_timingRings[static_cast<std::size_t>(index)];
}

void EngineImpl::wakeForFrame() {
    m_frameWanted = true;
    const std::lock_guard lock(m_wakeMutex);
    if (m_wakeTarget != nullptr) {
        m_wakeTarget->wake();
    }
}

void EngineImpl::setWakeTarget(plat::Window* window) {
    const std::lock_guard lock(m_wakeMutex);
    m_wakeTarget = window;
}

void EngineImpl::quit(int exitCode) {
    if (m_notStarted) {
        return;
    }
    if (m_window) {
        m_window->postQuit(exitCode);
    } else {
        m_quitPending = true;
        m_pendingExitCode = exitCode;
    }
}

} // namespace dxdriver
