// One stack of coins on the coin scale's tray, with the coins and acid globs flying to it (ScaleCoinFlip) and the
// acid that eats its coins one bite at a time.
#pragma once

#include "data/classes/HudInstrumentClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "tools/SceneObjectMixin.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Component;
class Container;
} // namespace engine

class CoinFlip;
class CoinScale;
class CoinScaleStack;

// A coin (kind = its value) or an acid glob (kind CoinScale::kAcidKind) on its way to a stack.
class ScaleCoinFlip : public engine::Object {
public:
    // Flies in flightContainer from the screen point start onto the top of the stack's pile, counting the coins
    // already flying to it, at 275 to 400 pixels a second.
    ScaleCoinFlip(engine::Container* flightContainer, CoinScaleStack* stack, const std::string& animation, int kind,
                  const engine::Vector2<float>& start, float startScale, const std::string& trailEffect);
    ~ScaleCoinFlip() override;
    ScaleCoinFlip(const ScaleCoinFlip&) = delete;
    ScaleCoinFlip& operator=(const ScaleCoinFlip&) = delete;

    // Advances the flight; on landing a coin joins the stack (or an acid glob lands on it) and the flight is over:
    // true.
    bool update(float dt);

    CoinFlip* getFlip() const { return m_flip.get(); }
    int getKind() const { return m_kind; }

private:
    engine::Ref<CoinFlip> m_flip;
    std::string m_animation;
    int m_kind;
    CoinScaleStack* m_stack;
};

class CoinScaleStack : public engine::Object, public SceneObjectMixin {
public:
    // The coin container waits this far above the stack's node; a coin's place in it counts up from its bottom.
    static constexpr float kCoinContainerY = -400.0f;

    struct Coin {
        std::string animation;
        int frame = 0;
        engine::Ref<engine::Component> image;
        float value = 0.0f;
    };

    CoinScaleStack(const CoinScaleStackClass& stackClass, CoinScale* scale);
    ~CoinScaleStack() override;

    // The acid's bite: one pass a frame, at most one coin eaten.
    void update(float dt);
    // The flights to this stack; finished ones are dropped.
    void updateFlips(float dt);

    // A coin of the frame of the theme's animation on top of the pile. A coin whose animation the theme lacks is
    // logged and stands as an empty placeholder, so it still counts.
    void addCoin(const std::string& animation, int frame, float value);
    // False on an empty stack; else the top coin leaves the stack, telling its animation, the screen position of
    // its picture and its value.
    bool takeTopCoin(std::string& animation, engine::Vector2<float>& screenPosition, int& value);
    void placeAcidGlob();
    void eatTopCoin();
    void removeAcid();
    // false also removes the acid.
    void setAcidEnabled(bool enabled);

    void addCoinFlight(ScaleCoinFlip* flight) { m_coinFlights.emplace_back(flight); }
    void addAcidFlight(ScaleCoinFlip* flight) { m_acidFlights.emplace_back(flight); }

    const CoinScaleStackClass& getStackClass() const { return m_class; }
    CoinScale* getCoinScale() const { return m_scale; }
    engine::Container* getCoinContainer() const { return m_coinContainer.get(); }
    const std::vector<Coin>& getCoins() const { return m_coins; }
    int getCoinCount() const { return static_cast<int>(m_coins.size()); }
    int getCoinFlightCount() const { return static_cast<int>(m_coinFlights.size()); }
    int getAcidFlightCount() const { return static_cast<int>(m_acidFlights.size()); }
    float getCoinValue() const;
    int getBiteCount() const { return m_bites; }
    float getAcidTimer() const { return m_acidTimer; }
    bool isAcidAllowed() const { return m_acidAllowed; }
    // The acid glob sits on the stack.
    bool hasAcidGlob() const;
    engine::Container* getAcidGlob() const { return m_acidGlob.get(); }
    // How high that many coins pile up: the pile stops growing at the stack's capacity, so a full stack stays
    // inside the scale's room however many coins it counts (a coin beyond it lands on the top coin's place).
    float pileHeight(std::size_t coins) const;

private:
    float pileHeight() const { return pileHeight(m_coins.size()); }
    void moveGlobToTop();

    CoinScaleStackClass m_class;
    CoinScale* m_scale;
    engine::Ref<engine::Container> m_coinContainer;
    std::vector<Coin> m_coins;
    std::vector<engine::Ref<ScaleCoinFlip>> m_coinFlights;
    std::vector<engine::Ref<ScaleCoinFlip>> m_acidFlights;
    float m_acidTimer = 0.0f;
    int m_bites = 0;
    engine::Ref<engine::Container> m_acidGlob;
    bool m_acidAllowed = false;
};
