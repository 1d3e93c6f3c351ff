// A coin-scale stack: its pile, the flights to it and its acid. The acid bites at most once a frame, so a glob
// eats a stack over its bites' time whatever the frame rate, and the bite count cannot run past an int.
#include "game/hud/CoinScaleStack.h"

#include "data/PrintLog.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/hud/CoinArt.h"
#include "game/hud/CoinFlip.h"
#include "game/hud/CoinScale.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/IVelmarisApp.h"
#include "tools/ThemedImage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Flights to the scale leave at 400 pixels a second less up to 125.
constexpr float kFastestThrow = 400.0f;
constexpr float kThrowSpread = 125.0f;

// Half the width of a coin container; coins lie anywhere across it.
constexpr float kCoinContainerHalfWidth = 50.0f;

// The frame's picture of the theme's animation; an empty image when the theme lacks it.
engine::Ref<engine::Component> coinPicture(const std::string& animation, int frame) {
    CoinAnimation art;
    if (findCoinAnimation(currentTheme(), animation, art)) {
        const int length = art.animation->endFrame - art.animation->startFrame;
        // The requested frame is held inside the animation's own frames. With startFrame 10 and
        // endFrame 20 the length is 10, so frame 12 is held at 9 and reads frame 19, and a
        // negative frame reads frame 10.
        const int index = art.animation->startFrame + std::clamp(frame, 0, length - 1);
        // A theme animation that lacks the frame's surface also ends in the log line and the empty
        // image.
        if (engine::Surface* const surface = art.data->getFrame(index)) {
            return engine::Ref<engine::Component>(new engine::Image(surface));
        }
    }
    printLog("COIN SCALE: NO ANIMATION \"%s\" IN THE THEME; AN EMPTY PLACEHOLDER STANDS FOR THE COIN\n",
             animation.c_str());
    return engine::Ref<engine::Component>(new engine::Image());
}

} // namespace

ScaleCoinFlip::ScaleCoinFlip(engine::Container* flightContainer, CoinScaleStack* stack, const std::string& animation,
                             int kind, const engine::Vector2<float>& start, float startScale,
                             const std::string& trailEffect)
    : m_animation(animation), m_kind(kind), m_stack(stack) {
    // The target's x is the stack's scene x measured from the flight container's scene x. A
    // missing flight container counts as sitting at x 0.
    const float stackX = stack->getComponent()->getOffsetTo(nullptr).x;
    const float containerX = flightContainer ? flightContainer->getOffsetTo(nullptr).x : 0.0f;
    // Coins already in flight count along with the landed ones, so each new flight aims one item
    // higher. With itemHeight 8, three coins landed and one flying give a pile of 4 and a target
    // 32 pixels up. Acid globs aim the same way, and their own flights are not counted.
    const int pile = stack->getCoinCount() + stack->getCoinFlightCount();
    const engine::Vector2<float> target(stackX - containerX, -stack->pileHeight(static_cast<std::size_t>(pile)));
    // engine::rand() over engine::kRandMax sets the share of the spread taken off the fastest
    // speed. A draw of half kRandMax gives 400 - 62.5 = 337.5 pixels a second.
    const float speed = kFastestThrow - kThrowSpread * (static_cast<float>(engine::rand()) / engine::kRandMax);
    m_flip = new CoinFlip(animation, trailEffect, kind, flightContainer, speed, start, target, startScale);
}

ScaleCoinFlip::~ScaleCoinFlip() = default;

bool ScaleCoinFlip::update(float dt) {
    // Once the flight has landed, m_flip is null, so later calls report the flight over without
    // landing it a second time.
    if (!m_flip) {
        return true;
    }
    // While CoinFlip::update answers false the flight keeps going and nothing lands.
    if (!m_flip->update(dt)) {
        return false;
    }
    if (m_kind == CoinScale::kAcidKind) {
        // An acid glob reaching a stack whose acid was switched off in the meantime lands without
        // any effect.
        if (m_stack->isAcidAllowed()) {
            m_stack->placeAcidGlob();
        }
    } else {
        // Most coins show their face; one in four lands on its edge.
        const int frame = engine::rand() % 4 != 0 ? 9 : 3;
        // The flight's kind becomes the coin's value.
        m_stack->addCoin(m_animation, frame, static_cast<float>(m_kind));
    }
    // Dropping the CoinFlip ends the flight, which is what makes the check above answer true from
    // now on.
    m_flip = nullptr;
    return true;
}

CoinScaleStack::CoinScaleStack(const CoinScaleStackClass& stackClass, CoinScale* scale)
    : m_class(stackClass), m_scale(scale), m_coinContainer(new engine::Container("CoinScaleStack coins")) {
    container->setName("CoinScaleStack");
    // Coins are placed at positive y inside this container, counting up from its bottom edge,
    // which lies on the stack's node.
    m_coinContainer->setPosition(0.0f, kCoinContainerY);
    container->addChild(m_coinContainer.get());
    // A negative capacity reserves nothing.
    m_coins.reserve(static_cast<size_t>(std::max(0, m_class.capacity)));
}

CoinScaleStack::~CoinScaleStack() = default;

float CoinScaleStack::getCoinValue() const {
    float sum = 0.0f;
    for (const Coin& coin : m_coins) {
        // The sum is of the coins' values, not their number, and placeholder coins add their value
        // too.
        sum += coin.value;
    }
    return sum;
}

bool CoinScaleStack::hasAcidGlob() const {
    // removeAcid detaches the glob but keeps the object, so whether acid is present is judged by
    // where the glob is parented.
    return m_acidGlob && m_acidGlob->getParent() == container.get();
}

float CoinScaleStack::pileHeight(std::size_t coins) const {
    const std::size_t drawn =
        m_class.capacity > 0 ? std::min(coins, static_cast<std::size_t>(m_class.capacity)) : coins;
    return static_cast<float>(drawn) * static_cast<float>(m_class.itemHeight);
}

void CoinScaleStack::update(float dt) {
    // With no bites left and no running timer there is nothing to do.
    if (!(m_bites > 0 || m_acidTimer > 0.0f)) {
        return;
    }
    // A non-finite dt leaves the timer untouched, so it cannot become NaN or infinite.
    if (std::isfinite(dt)) {
        m_acidTimer -= dt;
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    IGameLevel* const level = manager ? manager->getCurrentLevel() : nullptr;
    // The acid goes once its bites are used up, once the stack is empty, or when there is no
    // current level.
    if (m_bites <= 0 || m_coins.empty() || !level) {
        removeAcid();
        return;
    }
    if (level->isDone()) {
        removeAcid();
    } else if (m_acidTimer <= 0.0f) {
        --m_bites;
        playAppSound(m_scale->getDataClass()->acidChompSound, 1.0f);
        eatTopCoin();
        m_acidTimer = m_scale->getDataClass()->acidTimePerCoin;
    }
}

void CoinScaleStack::updateFlips(float dt) {
    // Coin flights run before acid flights in each frame.
    for (std::vector<engine::Ref<ScaleCoinFlip>>* flights : {&m_coinFlights, &m_acidFlights}) {
        for (size_t i = 0; i < flights->size();) {
            // Held: a landing may change the lists.
            const engine::Ref<ScaleCoinFlip> flight = (*flights)[i];
            if (flight->update(dt)) {
                // The flight is looked up again because its landing can rebuild the list:
                // removeAcid clears the acid flights. If the flight is gone, nothing is erased,
                // and i stays where it is because the next flight has moved into slot i.
                const auto found = std::find(flights->begin(), flights->end(), flight);
                if (found != flights->end()) {
                    flights->erase(found);
                }
                // The scale recounts, because a landed or dropped flight changes the landed and
                // flying totals.
                m_scale->markDirty();
            } else {
                ++i;
            }
        }
    }
}

void CoinScaleStack::addCoin(const std::string& animation, int frame, float value) {
    // The container spans x from -50 to 50 and y from 0 to 400, which is the negated
    // kCoinContainerY.
    m_coinContainer->setLocalBounds(-kCoinContainerHalfWidth, 0.0f, kCoinContainerHalfWidth, -kCoinContainerY);
    Coin coin;
    coin.animation = animation;
    coin.frame = frame;
    coin.value = value;
    coin.image = coinPicture(animation, frame);
    const float xScale = m_class.coinXScaleRange.getRandom();
    const float x = m_class.coinXOffsetRange.getRandom();
    coin.image->setScale(xScale, 1.0f);
    const float itemHeight = static_cast<float>(m_class.itemHeight);
    // The y value counts up from the container's bottom, one itemHeight per coin below it. With
    // itemHeight 8, the third coin has pileHeight(3) = 24 and sits at 400 - 16 = 384. Past
    // capacity, each further coin takes the top place.
    coin.image->setPosition(x, -kCoinContainerY - (pileHeight(m_coins.size() + 1) - itemHeight));
    m_coinContainer->addChild(coin.image.get());
    m_coins.push_back(coin);
    // The scale is told only after the push, so its recount includes this coin.
    m_scale->onCoinLanded();
    if (hasAcidGlob()) {
        // A glob already sitting on the stack rides up to the new top.
        m_acidGlob->setPosition(0.0f, -pileHeight());
    }
}

bool CoinScaleStack::takeTopCoin(std::string& animation, engine::Vector2<float>& screenPosition, int& value) {
    if (m_coins.empty()) {
        return false;
    }
    const Coin coin = m_coins.back();
    m_coins.pop_back();
    animation = coin.animation;
    // The screen position is read while the picture is still in the scene tree.
    screenPosition = coin.image->getOffsetTo(nullptr);
    const double truncated = std::trunc(static_cast<double>(coin.value));
    // The value is truncated toward zero and held within int, and a NaN or infinite value gives 0.
    // For example, 2.9 gives 2 and -1.5 gives -1.
    value = std::isfinite(truncated) ? static_cast<int>(std::clamp(truncated, double{INT_MIN}, double{INT_MAX})) : 0;
    m_coinContainer->removeChild(coin.image.get());
    m_scale->markDirty();
    return true;
}

void CoinScaleStack::placeAcidGlob() {
    const CoinScaleClass& scaleClass = *m_scale->getDataClass();
    // The glob container, its image and its effect are built once and reused by every later glob.
    if (!m_acidGlob) {
        m_acidGlob = new engine::Container("Acid Glob on Stack");
        const engine::Ref<ThemedImage> image(new ThemedImage(scaleClass.acidOnCoinsImage));
        m_acidGlob->addChild(image.get());
        IGameAppServices* const services = IGameAppServices::getInstance();
        if (services && !scaleClass.acidEffect.empty()) {
            services->showFxScreen(scaleClass.acidEffect, m_acidGlob.get());
        }
    }
    moveGlobToTop();
    m_scale->onAcidPlaced(this);
    // Bites add up and stop at INT_MAX. INT_MAX - 1 plus 3 gives INT_MAX.
    m_bites = m_bites > INT_MAX - scaleClass.acidCoinsEaten ? INT_MAX : m_bites + scaleClass.acidCoinsEaten;
    // A countdown that is already running keeps its time, so a second glob does not put off the
    // next bite. A NaN timer restarts.
    if (!(m_acidTimer > 0.0f)) {
        m_acidTimer = scaleClass.acidTimePerCoin;
    }
    playAppSound(scaleClass.acidLandSound, 1.0f);
}

void CoinScaleStack::moveGlobToTop() {
    // Detaching first and then adding again makes the glob the container's last child, even when
    // it is already attached.
    if (m_acidGlob->getParent() == container.get()) {
        container->removeChild(m_acidGlob.get());
    }
    container->addChild(m_acidGlob.get());
    m_acidGlob->setPosition(0.0f, -pileHeight());
}

void CoinScaleStack::eatTopCoin() {
    if (m_coins.empty()) {
        return;
    }
    m_coinContainer->removeChild(m_coins.back().image.get());
    m_coins.pop_back();
    m_scale->markDirty();
    // The glob follows the pile down only while bites remain.
    if (m_bites > 0 && hasAcidGlob()) {
        m_acidGlob->setPosition(0.0f, -pileHeight());
    }
}

void CoinScaleStack::removeAcid() {
    m_acidTimer = 0.0f;
    m_bites = 0;
    // Timer and bites are zeroed even with no glob attached. The scale is told, and the acid
    // flights to this stack are dropped, only when the glob was on the stack.
    if (hasAcidGlob()) {
        container->removeChild(m_acidGlob.get());
        m_scale->onAcidRemoved(this);
        m_acidFlights.clear();
    }
}

void CoinScaleStack::setAcidEnabled(bool enabled) {
    m_acidAllowed = enabled;
    if (!enabled) {
        removeAcid();
    }
}
