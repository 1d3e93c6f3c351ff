// GameTimer: the HUD's level clock, drawn as a sun wheel. The level advances its elapsed time and tells it whether
// it runs; the timer turns that into the dial's angle, the segments passing with their faces, sounds and explosions,
// the countdown splats near the end, the freeze power-up, the count of the remaining time into a bonus and the
// dial winding back for the next level.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/KeyInterpolator.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/TimeDriver.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/LayeredSceneObjectMixin.h"
#include "tools/StaticState.h"

#include <set>
#include <string>

class GenericScreen;
class IBaseDataClass;
class TextItem;

namespace engine {
class ClipPane;
class Component;
class DrawContext;
class Image;
class PersistKey;
class Surface;
} // namespace engine

class GameTimer : public engine::Object,
                  public VelmarisClassInstance<GameTimerClass>,
                  public LayeredSceneObjectMixin,
                  public sigslot::HasSlots {
public:
    using Segments = std::set<GameTimerSegmentDef, GameTimerSegmentOrder>;

    // The timer's logic runs in fixed steps of 1/90 s from the frame time.
    static constexpr float kTick = 0.011111111f;
    // The freeze image fades in by this much a step.
    static constexpr float kFreezeGlowStep = 0.016666668f;
    // One flip of the wheel: it shakes, winds back, overshoots and settles half a turn further.
    static constexpr float kFlipTime = 1.4f;

    class GameTimerState : public StaticState<GameTimer> {
    public:
        // One step of 1/90 s, unless the last segment has passed.
        virtual void tickStep() {}
        // The level's count or fade, 0 to 1.
        virtual void setProgress(float) {}
    };
    // Play: the level's elapsed time moves the dial, passes segments and counts down.
    // The commenting character's condition of the current segment holds only here: it is dropped when play is over.
    class TimeElapsingState : public GameTimerState {
    public:
        void enter() override;
        void exit() override;
        void tickStep() override;
    };
    // The remaining time counted out into a bonus, one tick each "bonustimebonusstarpct" of the level time.
    class BonusCountingState : public GameTimerState {
    public:
        void enter() override;
        void setProgress(float progress) override;
        float lastElapsed = 0.0f;
        float startElapsed = 0.0f;
        // A level time or step of 0 or less has no marks to reach.
        bool ticks = false;
    };
    // The dial winds back a turn to its first segment for the next level.
    class ResettingState : public GameTimerState {
    public:
        void enter() override;
        void setProgress(float progress) override;
        // The elapsed value the last progress gave, which the reset at 0.8 does not touch.
        float lastProgressElapsed = 0.0f;
    };

    // A class with fewer than two segments is a data error: the reset passes the first segment at once.
    explicit GameTimer(GameTimerClass* dataClass);
    ~GameTimer() override;

    // The instance factory of GameTimerClass: a new timer (count 0), or null.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Once, after the HUD has given the timer its two layers. The layout must hold "layer0", "layer1", "timetext",
    // "freezeimg" and "sunwheel" (a data error naming the item and the file otherwise).
    void buildLayout();
    // Every frame, from the HUD.
    void update(float dt);
    // A level of that many seconds begins: the dial starts over, stopped until the level runs it.
    void start(float levelTime);
    // A freeze added while one runs extends it; after it has run out it starts afresh.
    void addFreeze(float seconds);
    // Ends a freeze whose time has run out, with its sound and ice debris.
    void breakFreeze();
    void setState(GameTimerState* state) { m_machine.setState(state); }
    GameTimerState* getState() const { return m_machine.getState(); }

    float getLevelTime() const { return m_levelTime; }
    bool isFinished() const { return m_finished; }
    bool isTimeTextShown() const { return m_showTimeText; }
    float getCurrentAngle() const { return m_currentAngle; }
    float getFreezeLeft() const { return m_freezeLeft; }
    bool isFreezeBroken() const { return m_freezeBroken; }
    float getFreezeGlow() const { return m_freezeGlow; }
    const std::string& getFaceName() const { return m_faceName; }
    const std::string& getMidasState() const { return m_midasState; }
    // The segment now running; null once the last has passed.
    const GameTimerSegmentDef* getCurrentSegment() const;
    float getFlipTime() const { return m_flipDriver->time; }
    bool isFlipping() const { return m_flipDriver->direction != 0; }
    int getLastCountdownShown() const { return m_lastCountdownShown; }
    GenericScreen* getScreen() const { return m_screen.get(); }
    engine::Surface* getWheelSurface() const { return m_wheelSurface.get(); }

    // Written by the level's play state and the counting states.
    float elapsed = 0.0f;
    bool running = false;
    // The elapsed time of the next bonus tick, and the tick step as a fraction of the level time; the level sets
    // both when it binds the HUD.
    float nextBonusAt = 100000.0f;
    float bonusStep = 1.1f;

    // Once, in the step in which the last segment passes.
    sigslot::signal0 timeUp;
    sigslot::signal0 bonusTick;

    TimeElapsingState timeElapsingState;
    BonusCountingState bonusCountingState;
    ResettingState resettingState;

private:
    engine::Component* requireItem(const std::string& name);
    // The layout's item of that name; null before the layout is built, for an empty name and for a missing item.
    engine::Component* layoutItem(const std::string& name) const;
    void reset();
    // fromTick: a step past the last segment finishes the timer.
    void advance(bool fromTick);
    void endSegment(Segments::const_iterator segment);
    void beginSegment(Segments::const_iterator segment);
    // The segment whose components turn with the dial: the current one, or the last once all have passed.
    const GameTimerSegmentDef& dialSegment() const;
    void applyAngle();
    // The dial's curve from the angle now to angle at time.
    void aimAngle(float angle, float time);
    void applyFace(const std::string& face);
    void flipStep(float dt);
    // The face drawn centred at (W/2, y), upright or turned half a turn.
    void drawFace(float centreY, bool turned);
    void showSegmentItems();
    void setRotating(const GameTimerSegmentDef& segment, bool shown);
    engine::Vector2<float> countdownPosition();
    void onLevelCoolingDown() { running = false; }
    void onThawTimer() { breakFreeze(); }

    engine::Ref<GenericScreen> m_screen;
    engine::Ref<engine::ClipPane> m_clipPane;
    float m_tickAccumulator = 0.0f;
    bool m_finished = false;
    bool m_showTimeText = true;
    float m_levelTime = 0.0f;
    float m_currentAngle = 0.0f;
    Segments::const_iterator m_currentSegment;
    engine::Ref<engine::KeyInterpolator<float>> m_angleCurve;
    int m_lastCountdownShown = 0;
    engine::Ref<engine::Surface> m_wheelSurface;
    engine::Ref<engine::DrawContext> m_wheelContext;
    engine::Ref<engine::KeyInterpolator<float>> m_flipCurve;
    engine::Ref<engine::TimeDriver> m_flipDriver;
    engine::Ref<engine::Component> m_sunwheel;
    std::string m_faceName;
    float m_freezeLeft = 0.0f;
    bool m_freezeBroken = true;
    float m_freezeGlow = 0.0f;
    engine::Ref<engine::Component> m_freezeImage;
    engine::Ref<TextItem> m_timeText;
    std::string m_midasState;
    bool m_built = false;
    StaticStateMachine<GameTimerState> m_machine{this};
};
