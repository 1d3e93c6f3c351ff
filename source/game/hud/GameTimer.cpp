// The game timer. Everything runs in steps of 1/90 s; a stalled frame runs a bounded number of them. The bonus
// count ticks in the call whose elapsed time first reaches its mark, so a count landing exactly on a mark keeps that
// tick and every later one, and a level time or step of 0 or less has no marks at all.
#include "game/hud/GameTimer.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/MessageMap.h"
#include "engine/ClipPane.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Image.h"
#include "engine/Surface.h"
#include "game/IGameAppServices.h"
#include "game/hud/CoinArt.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace {

constexpr float kPi = 3.14159265358979f;
// The dial's curve starts this far before the present, so the present lies inside it.
constexpr float kCurveLead = 0.0001f;
// A stalled frame runs at most this many steps (10 s) and drops the rest.
constexpr int kMaxTicksPerUpdate = 900;
// The resetting dial shows its segments again and starts over once its progress passes this.
constexpr float kResetMark = 0.8f;
// Ice debris flies from this far above the timer.
constexpr float kIceDebrisLift = 30.0f;
// A bonus mark this close to the level time, as a share of it, is the mark at the level time: the summed steps
// land on either side of it in floating point.
constexpr float kLevelTimeMarkShare = 1e-4f;

// The wheel's flip in half turns: time, value, incoming ease length and speed, outgoing ease length and speed.
struct FlipKey {
    float time;
    float value;
    float inLength;
    float inSpeed;
    float outLength;
    float outSpeed;
};
// buildLayout feeds these keys into m_flipCurve. flipStep multiplies the curve's value by kPi, so
// a value of 1.0 turns the wheel half a turn. The first key is at time 0 with value 0, so an idle
// driver leaves the wheel unrotated.
constexpr FlipKey kFlipKeys[] = {
    {0.0f, 0.0f, 0.04f, 0.0f, 0.04f, 0.0f},    {0.08f, -0.016f, 0.04f, 0.0f, 0.04f, 0.0f},
    {0.16f, 0.016f, 0.04f, 0.0f, 0.04f, 0.0f}, {0.24f, -0.016f, 0.04f, 0.0f, 0.04f, 0.0f},
    {0.32f, 0.016f, 0.04f, 0.0f, 0.04f, 0.0f}, {0.445f, -0.2f, 0.1f, 0.0f, 0.1f, 0.5f},
    {0.82f, 1.06f, 0.04f, 0.0f, 0.04f, 0.0f},  {0.945f, 0.91f, 0.04f, 0.0f, 0.04f, 0.0f},
    {1.153f, 1.02f, 0.04f, 0.0f, 0.04f, 0.0f}, {1.278f, 0.972f, 0.04f, 0.0f, 0.04f, 0.0f},
    {1.4f, 1.0f, 0.04f, 0.0f, 0.04f, 0.0f},
};

// A whole number of seconds for a text; values past the ints are held at their ends.
int wholeSeconds(float seconds) {
    // Only NaN compares unequal to itself.
    if (!(seconds == seconds)) {
        return 0;
    }
    // Rounding up makes 4.2 seconds read 5, and -0.5 read 0. Infinities are held at the int ends.
    return static_cast<int>(std::clamp(std::ceil(static_cast<double>(seconds)), double{INT_MIN}, double{INT_MAX}));
}

void fireScoringEvent(const std::string& names, const engine::Vector2<float>& position, const std::string& text) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // Nothing fires when there is no manager or the event names are empty.
    if (manager && !names.empty()) {
        manager->fireScoringEvent(names, position, 0, text);
    }
}

} // namespace

GameTimer::GameTimer(GameTimerClass* dataClass)
    : VelmarisClassInstance(dataClass), m_angleCurve(new engine::KeyInterpolator<float>()),
      m_flipCurve(new engine::KeyInterpolator<float>()), m_flipDriver(new engine::TimeDriver()) {
    if (dataClass->segments.size() < 2) {
        raiseDataError("GAME TIMER CLASS %s HAS %d SEGMENTS; A TIMER NEEDS AT LEAST TWO", dataClass->name.c_str(),
                       static_cast<int>(dataClass->segments.size()));
    }
    // The segment iterator starts at the first segment. reset rewinds it there and then moves it
    // on by one.
    m_currentSegment = dataClass->segments.begin();
    // Layer 0 will hold the clip pane around the "layer0" item, and layer 1 will hold "layer1".
    setLayerCount(2);
    setCurrentLayer(0);
}

GameTimer::~GameTimer() = default;

AbstractClassInstance* GameTimer::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    // A data class of any other type gets no instance.
    auto* const timerClass = dynamic_cast<GameTimerClass*>(&dataClass);
    return timerClass ? new GameTimer(timerClass) : nullptr;
}

void GameTimer::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameTimerClass>(), &GameTimer::create);
}

engine::Component* GameTimer::requireItem(const std::string& name) {
    engine::Component* const item = m_screen->getComponent(name, true);
    if (!item) {
        raiseDataError("THE GAME TIMER LAYOUT \"%s\" (TIMER CLASS %s) HAS NO ITEM \"%s\"",
                       getDataClass()->layout.c_str(), getDataClass()->name.c_str(), name.c_str());
    }
    return item;
}

void GameTimer::buildLayout() {
    const GameTimerClass& timerClass = *getDataClass();
    Theme* const theme = currentTheme();
    m_screen = new GenericScreen(timerClass.layout, theme);
    checkLayout(*m_screen, layouts::kGameTimer.source(timerClass.name), timerClass.layout);
    m_screen->show();
    m_clipPane = new engine::ClipPane();
    getLayerContainer(0)->addChild(m_clipPane.get());
    m_clipPane->addChild(requireItem("layer0"));
    getLayerContainer(1)->addChild(requireItem("layer1"));

    m_timeText = m_screen->getTextItem("timetext", true);
    if (!m_timeText) {
        // The item is required first, so a missing item is reported as missing before it is
        // reported as not a text.
        requireItem("timetext");
        raiseDataError("THE GAME TIMER LAYOUT \"%s\" (TIMER CLASS %s): \"timetext\" IS NOT A TEXT",
                       timerClass.layout.c_str(), timerClass.name.c_str());
    }
    m_freezeImage = requireItem("freezeimg");

    engine::Surface* const face = theme ? theme->getSurface(timerClass.segments.begin()->timerFace, true) : nullptr;
    const int width = face ? face->getWidth() : 0;
    const int height = face ? face->getHeight() : 0;
    // The wheel surface is two faces tall. drawFace draws the incoming, turned face in the lower
    // half and the settled face in the upper half. With no face surface in the theme it is 0×0 and
    // gets no draw context, so drawFace draws nothing.
    m_wheelSurface = engine::gEngine->createSurface(width, 2 * height);
    if (width > 0 && height > 0) {
        m_wheelContext = engine::gEngine->createDrawContext(m_wheelSurface.get());
    }
    m_wheelSurface->setPixelKind(engine::kPixelAlphaBlend, 0);
    // The origin sits on the midline, so a half-turn about it swaps the two halves. For example, a
    // 64×32 face gives a 64×64 surface with its origin at (32, 32).
    m_wheelSurface->setOrigin(static_cast<float>(width) / 2.0f, static_cast<float>(height));
    m_wheelSurface->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    engine::Component* const sunwheel = requireItem("sunwheel");
    // The sunwheel item can be an Image, which gets the wheel surface, or a group, which gets a
    // new image of it. Either way the item itself is what flipStep rotates.
    if (auto* const image = dynamic_cast<engine::Image*>(sunwheel)) {
        image->setSurface(m_wheelSurface.get());
    } else if (auto* const group = dynamic_cast<engine::Container*>(sunwheel)) {
        const engine::Ref<engine::Image> image(new engine::Image(m_wheelSurface.get()));
        group->addChild(image.get());
    }
    m_sunwheel = sunwheel;
    m_sunwheel->setFlags(engine::kFlagRotated);
    for (const GameTimerSegmentDef& segment : timerClass.segments) {
        for (const std::string& name : segment.rotatingComponents) {
            if (engine::Component* const turning = layoutItem(name)) {
                turning->setFlags(engine::kFlagRotated);
            }
        }
    }

    for (const FlipKey& key : kFlipKeys) {
        m_flipCurve->addKey(key.time, {key.value, key.inLength, key.inSpeed, key.outLength, key.outSpeed});
    }
    // A driver direction of 0 means no flip is running.
    m_flipDriver->duration = kFlipTime;
    m_flipDriver->inverseDuration = 1.0f / kFlipTime;
    m_flipDriver->time = 0.0f;
    m_flipDriver->direction = 0;
    // update does nothing until this point.
    m_built = true;

    setState(&timeElapsingState);
    // start runs reset, whose applyFace can begin a flip. The 10-second flipStep after it advances
    // that flip in a single step, and if this ends the driver's run, the face is redrawn upright.
    start(10.0f);
    flipStep(10.0f);

    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        MessageMap& map = services->getMessageMap();
        // Both messages are connected only when the app services exist.
        messageSignal(messages::kLevelCoolingDown, map).connect(this, &GameTimer::onLevelCoolingDown);
        messageSignal(messages::kThawTimer, map).connect(this, &GameTimer::onThawTimer);
    }
}

engine::Component* GameTimer::layoutItem(const std::string& name) const {
    // This is an optional lookup: an empty name, or no screen yet, gives null instead of an error.
    return m_screen && !name.empty() ? m_screen->getComponent(name, true) : nullptr;
}

const GameTimerSegmentDef* GameTimer::getCurrentSegment() const {
    // Past the last segment there is no current segment.
    return m_currentSegment == getDataClass()->segments.end() ? nullptr : &*m_currentSegment;
}

const GameTimerSegmentDef& GameTimer::dialSegment() const {
    const Segments& segments = getDataClass()->segments;
    // Past the end, the dial keeps using the last segment, so the angle and face code always has a
    // segment to work with.
    return m_currentSegment == segments.end() ? *segments.rbegin() : *m_currentSegment;
}

void GameTimer::update(float dt) {
    if (!m_built) {
        return;
    }
    const GameTimerClass& timerClass = *getDataClass();
    const engine::Rect<int>& bounds = timerClass.clipBounds;
    // The clip pane takes the class's bounds again every frame.
    m_clipPane->setLocalBounds(static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                               static_cast<float>(bounds.right), static_cast<float>(bounds.bottom));
    // A dt of zero, a negative dt or a NaN dt adds nothing.
    if (dt > 0.0f) {
        m_tickAccumulator += dt;
    }
    // A step runs only while more than one tick is stored. At 1/90 s, a dt of 0.05 runs 4 steps
    // and leaves about 0.0056 for later.
    for (int ticks = 0; m_tickAccumulator > kTick; ++ticks) {
        // For example, a 15-second stall runs 900 steps and clears the remaining 5 seconds.
        if (ticks == kMaxTicksPerUpdate) {
            m_tickAccumulator = 0.0f;
            break;
        }
        // Once the timer has finished, the state stops stepping, but the wheel's flip keeps
        // running.
        if (!m_finished && getState()) {
            getState()->tickStep();
        }
        flipStep(kTick);
        m_tickAccumulator -= kTick;
    }
    IGameAppServices* const services = IGameAppServices::getInstance();
    const bool option = services && services->getShowTimerText();
    // The text shows only when the player option is on and the current state asks for it.
    engine::setShown(m_timeText.get(), option && m_showTimeText);
    // Minutes always, so the last minute reads 0:45 as the others read 4:23.
    m_timeText->setTime(std::max(0, wholeSeconds(m_levelTime - elapsed)), true);
    // The glow keeps growing while time is frozen, so it is held to the opacity range here.
    m_freezeImage->setOpacity(std::clamp(m_freezeGlow, 0.0f, 1.0f));
}

void GameTimer::start(float levelTime) {
    m_levelTime = levelTime;
    reset();
    reset();
    setState(&timeElapsingState);
    // Time stays still until running is set, because tickStep returns early while running is
    // false.
    running = false;
}

void GameTimer::addFreeze(float seconds) {
    if (!std::isfinite(seconds)) {
        return;
    }
    // A freeze that starts after the last one ran out starts its glow from 0 again.
    if (m_freezeLeft <= 0.0f) {
        m_freezeGlow = 0.0f;
    }
    m_freezeBroken = false;
    // New freeze time adds to what is left, but a negative remainder does not shorten it. A
    // remainder of 3 plus 5 gives 8, and a remainder of -0.2 plus 5 gives 5.
    m_freezeLeft = std::max(seconds, m_freezeLeft + seconds);
}

void GameTimer::breakFreeze() {
    // A freeze breaks only once it has run out, and only once per freeze.
    if (m_freezeLeft > 0.0f || m_freezeBroken) {
        return;
    }
    m_freezeGlow = 0.0f;
    m_freezeBroken = true;
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        app->playSound("timerfreezebreak", 1.0f, 1.0f);
    }
    if (IShellApp* const shell = IShellApp::getInstance()) {
        engine::Container* const layer = getLayerContainer(1);
        const engine::Vector2<float> at = layer ? layer->getOffsetTo(nullptr) : engine::Vector2<float>(0.0f, 0.0f);
        // The debris event fires 30 pixels above layer 1's scene position, or above the origin
        // when there is no layer.
        shell->fireEvent("icedebris", engine::Vector2<float>(at.x, at.y - kIceDebrisLift));
    }
}

void GameTimer::reset() {
    const GameTimerClass& timerClass = *getDataClass();
    elapsed = 0.0f;
    m_tickAccumulator = 0.0f;
    m_finished = false;
    m_currentAngle = timerClass.segments.begin()->targetAngle;
    // The mark starts one above the whole warning seconds, so the first countdown number fires. A
    // warningTime of 10 gives 11, and a remaining time of 9.99 then shows 10 and fires. The cap
    // stops the +1 from overflowing.
    m_lastCountdownShown = std::min(wholeSeconds(std::floor(timerClass.warningTime)), INT_MAX - 1) + 1;
    for (const GameTimerSegmentDef& segment : timerClass.segments) {
        setRotating(segment, false);
    }
    m_currentSegment = timerClass.segments.begin();
    // advance(false) ends the first segment, firing its explode event and hiding its attach, and
    // begins the second. It never marks the timer finished.
    advance(false);
    applyAngle();
    applyFace(dialSegment().timerFace);
}

void GameTimer::advance(bool fromTick) {
    const Segments& segments = getDataClass()->segments;
    if (m_currentSegment == segments.end()) {
        return;
    }
    endSegment(m_currentSegment);
    ++m_currentSegment;
    if (m_currentSegment == segments.end()) {
        // Only a step of the running timer ends it. A reset that runs off the end does not.
        if (fromTick) {
            m_finished = true;
        }
        return;
    }
    beginSegment(m_currentSegment);
}

void GameTimer::endSegment(Segments::const_iterator segment) {
    engine::Component* const attach = layoutItem(segment->sunImageAttach);
    const engine::Vector2<float> at = attach ? attach->getOffsetTo(nullptr) : getScenePosition();
    fireScoringEvent(segment->explodeEvent, at, std::string());
    engine::setShown(attach, false);
    // The last segment keeps its rotating items shown.
    if (std::next(segment) != getDataClass()->segments.end()) {
        setRotating(*segment, false);
    }
}

void GameTimer::beginSegment(Segments::const_iterator segment) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (manager && !segment->tooltip.empty()) {
        manager->triggerTooltipsAt(segment->tooltip, getSceneCenter());
    }
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        for (const std::string& sound : segment->sounds) {
            app->playSound(sound, 1.0f, 1.0f);
        }
    }
    // The dial is aimed to reach the segment's target angle at its share of the level time.
    aimAngle(segment->targetAngle, segment->timeFraction * m_levelTime);
    setRotating(*segment, true);
    applyFace(segment->timerFace);
    // The winding back and the count after a level pass segments too, but the level is over: its character is
    // not told that the sun sets.
    if (manager && !segment->characterState.empty() && getState() == &timeElapsingState) {
        // Only one character condition is on at a time: the previous one is switched off first.
        if (!m_midasState.empty()) {
            manager->setMidasCondition(m_midasState, false);
        }
        m_midasState = segment->characterState;
        manager->setMidasCondition(m_midasState, true);
    }
    if (manager && !segment->characterEvent.empty()) {
        manager->triggerMidasDudeEvent(segment->characterEvent);
    }
}

void GameTimer::setRotating(const GameTimerSegmentDef& segment, bool shown) {
    for (const std::string& name : segment.rotatingComponents) {
        engine::setShown(layoutItem(name), shown);
    }
}

void GameTimer::showSegmentItems() {
    for (const GameTimerSegmentDef& segment : getDataClass()->segments) {
        engine::setShown(layoutItem(segment.sunImageAttach), true);
        setRotating(segment, false);
    }
}

void GameTimer::aimAngle(float angle, float time) {
    m_angleCurve->clearKeys();
    // The curve runs in a straight line from the present angle to the target angle. With a current
    // angle of 0, elapsed at 5 and a target of 1.0 at 15, the angle at 10 is about 0.5.
    m_angleCurve->addKey(elapsed - kCurveLead, engine::InterpolatorKey<float>::linear(m_currentAngle));
    m_angleCurve->addKey(time, engine::InterpolatorKey<float>::linear(angle));
}

void GameTimer::applyAngle() {
    m_currentAngle = m_angleCurve->getValue(elapsed);
    // Only the dial segment's rotating items take the angle.
    for (const std::string& name : dialSegment().rotatingComponents) {
        if (engine::Component* const turning = layoutItem(name)) {
            turning->rotation = m_currentAngle;
        }
    }
}

void GameTimer::applyFace(const std::string& face) {
    // A segment without a face of its own keeps the face the wheel shows.
    if (face.empty() || face == m_faceName) {
        return;
    }
    m_faceName = face;
    const float height = static_cast<float>(m_wheelSurface ? m_wheelSurface->getHeight() : 0) / 2.0f;
    // The new face is drawn turned in the lower half, and the flip restarts from time 0 to bring
    // it round.
    drawFace(1.5f * height, true);
    m_flipDriver->time = 0.0f;
    m_flipDriver->direction = 1;
}

void GameTimer::flipStep(float dt) {
    const bool wasTurning = m_flipDriver->direction != 0;
    m_flipDriver->update(dt);
    // When a running flip stops, the driver goes back to time 0, where the curve gives 0, and the
    // face is redrawn upright in the upper half. This lets the wheel stand unrotated without the
    // picture changing.
    if (wasTurning && m_flipDriver->direction == 0) {
        m_flipDriver->time = 0.0f;
        const float height = static_cast<float>(m_wheelSurface ? m_wheelSurface->getHeight() : 0) / 2.0f;
        drawFace(0.5f * height, false);
    }
    if (m_sunwheel) {
        m_sunwheel->rotation = m_flipCurve->getValue(m_flipDriver->time) * kPi;
    }
}

void GameTimer::drawFace(float centreY, bool turned) {
    Theme* const theme = currentTheme();
    engine::Surface* const face = theme ? theme->getSurface(m_faceName, true) : nullptr;
    if (!m_wheelContext || !m_wheelSurface) {
        return;
    }
    const int width = m_wheelSurface->getWidth();
    const int half = m_wheelSurface->getHeight() / 2;
    // The half drawn on is cleared first, so a face with see-through parts does not show the one before.
    const int top = centreY < static_cast<float>(half) ? 0 : half;
    m_wheelSurface->fillRect(engine::Color(0.0f, 0.0f, 0.0f, 0.0f), engine::Rect<int>(0, top, width, top + half));
    if (!face) {
        return;
    }
    // A turned face is drawn scaled by -1 on both axes. After the wheel's half turn it appears
    // upright.
    const float scale = turned ? -1.0f : 1.0f;
    const float* const origin = face->getOrigin();
    const float x =
        static_cast<float>(width) / 2.0f - scale * (static_cast<float>(face->getWidth()) / 2.0f - origin[0]);
    const float y = centreY - scale * (static_cast<float>(face->getHeight()) / 2.0f - origin[1]);
    m_wheelContext->pushState();
    m_wheelContext->getState().scale = engine::Vector2<float>(scale, scale);
    m_wheelContext->drawImage(face, x, y);
    m_wheelContext->popState();
}

engine::Vector2<float> GameTimer::countdownPosition() {
    engine::Component* const attach = layoutItem("splatattach");
    // The countdown falls back to the screen's position, and then to (0, 0).
    engine::Component* const at = attach ? attach : m_screen.get();
    return at ? at->getOffsetTo(nullptr) : engine::Vector2<float>(0.0f, 0.0f);
}

void GameTimer::TimeElapsingState::enter() {
    GameTimer& timer = *owner;
    timer.m_showTimeText = false;
    timer.showSegmentItems();
    timer.reset();
    timer.m_freezeGlow = 0.0f;
    timer.elapsed = 0.0f;
}

void GameTimer::TimeElapsingState::exit() {
    GameTimer& timer = *owner;
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (manager && !timer.m_midasState.empty()) {
        manager->setMidasCondition(timer.m_midasState, false);
    }
    timer.m_midasState.clear();
}

void GameTimer::TimeElapsingState::tickStep() {
    GameTimer& timer = *owner;
    // Time stands still while freeze time remains, and until breakFreeze has marked the freeze
    // broken. Each held step adds to the glow and takes one tick off the freeze time.
    if (timer.m_freezeLeft > 0.0f || !timer.m_freezeBroken) {
        timer.m_freezeGlow += kFreezeGlowStep;
        timer.m_freezeLeft -= kTick;
        return;
    }
    if (!timer.running) {
        return;
    }
    timer.m_freezeGlow = 0.0f;
    const Segments& segments = timer.getDataClass()->segments;
    // A single step can pass several segment ends. With a level time of 60 and fractions 0.25 and
    // 0.5, an elapsed time of 31 passes both 15 and 30.
    while (!timer.m_finished && timer.m_currentSegment != segments.end() &&
           timer.m_currentSegment->timeFraction * timer.m_levelTime < timer.elapsed) {
        timer.advance(true);
    }
    if (timer.m_finished) {
        // update stops stepping the state once m_finished is set, so timeUp is emitted once.
        timer.timeUp.emit();
        return;
    }
    timer.applyAngle();
    const GameTimerClass& timerClass = *timer.getDataClass();
    const float remaining = timer.m_levelTime - timer.elapsed;
    if (remaining < timerClass.warningTime) {
        timer.m_showTimeText = false;
        const int shown = wholeSeconds(remaining);
        // The event fires once per whole second. With a warning time of 10, remaining 9.3 shows
        // 10, which is below 11, so it fires; remaining 8.99 then fires 9. The super event takes
        // over once the remaining time is at or below superWarningTime.
        if (shown < timer.m_lastCountdownShown) {
            const std::string& event =
                remaining <= timerClass.superWarningTime ? timerClass.superCountdownEvent : timerClass.countdownEvent;
            fireScoringEvent(event, timer.countdownPosition(), std::to_string(shown));
            timer.m_lastCountdownShown = shown;
        }
    } else {
        timer.m_showTimeText = true;
    }
}

void GameTimer::BonusCountingState::enter() {
    GameTimer& timer = *owner;
    timer.m_showTimeText = false;
    const float levelTime = timer.m_levelTime;
    const float step = timer.bonusStep;
    // Marks tick only for a level time and step that are positive and finite, with a finite
    // elapsed time.
    ticks = levelTime > 0.0f && step > 0.0f && std::isfinite(levelTime) && std::isfinite(step) &&
            std::isfinite(timer.elapsed);
    if (ticks) {
        // The first mark is the first multiple of step times level time above the elapsed time.
        // With a level time of 60, a step of 0.1 and 25 seconds elapsed, floor(4.17) + 1 = 5 gives
        // a mark at 30.
        const float marks = std::floor(timer.elapsed / levelTime / step) + 1.0f;
        timer.nextBonusAt = step * marks * levelTime;
    }
    lastElapsed = 0.0f;
    timer.m_freezeLeft = 0.0f;
    // The count ends any freeze, and breakFreeze plays the break.
    timer.breakFreeze();
    startElapsed = timer.elapsed;
    // The dial winds to the last segment's angle as the count reaches the level time.
    timer.aimAngle(timer.getDataClass()->segments.rbegin()->targetAngle, levelTime);
}

void GameTimer::BonusCountingState::setProgress(float progress) {
    GameTimer& timer = *owner;
    // Progress 0 to 1 maps the elapsed time from where the count began to the level time. Starting
    // at 25 with a level time of 60, progress 0.5 gives 42.5.
    const float next = startElapsed + (timer.m_levelTime - startElapsed) * progress;
    // A mark ticks when the count reaches or passes it, except the mark at the level time itself, where every
    // count ends: it would grow one star more than the time left was worth.
    const float mark = timer.nextBonusAt;
    // With a level time of 60, any mark at or above 59.994 counts as the level-time mark.
    const bool atLevelTime = mark >= timer.m_levelTime * (1.0f - kLevelTimeMarkShare);
    // Going from 25 to 42.5 passes the mark at 30, so one tick is emitted and the next mark moves
    // to 36.
    if (ticks && !atLevelTime && lastElapsed < mark && mark <= next) {
        timer.nextBonusAt += timer.m_levelTime * timer.bonusStep;
        timer.bonusTick.emit();
    }
    timer.elapsed = next;
    timer.applyAngle();
    lastElapsed = next;
}

void GameTimer::ResettingState::enter() {
    GameTimer& timer = *owner;
    timer.m_showTimeText = false;
    timer.m_freezeLeft = 0.0f;
    timer.breakFreeze();
    const float remembered = timer.m_currentAngle;
    timer.reset();
    // The angle saved before reset is put back, so the dial winds from where it stood.
    timer.m_currentAngle = remembered;
    // The aim is the first segment's angle plus a full turn, keyed at elapsed 1.0.
    timer.aimAngle(timer.getDataClass()->segments.begin()->targetAngle + 2.0f * kPi, 1.0f);
    timer.applyAngle();
    // reset has left the elapsed time at 0.
    lastProgressElapsed = timer.elapsed;
}

void GameTimer::ResettingState::setProgress(float progress) {
    GameTimer& timer = *owner;
    // Here the elapsed time stands for 1 - progress, so the angle curve is read from its 1.0 key
    // back toward its start.
    const float next = 1.0f - progress;
    timer.elapsed = next;
    timer.applyAngle();
    // This fires when the reversed time rises past 0.8. After enter, which leaves 0,
    // setProgress(0.1) gives 0.9, so the segment items show and reset runs.
    if (lastProgressElapsed <= kResetMark && next > kResetMark) {
        timer.showSegmentItems();
        timer.reset();
    }
    lastProgressElapsed = next;
}
