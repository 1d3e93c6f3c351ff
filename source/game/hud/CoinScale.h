// CoinScale: the HUD instrument that collects the coins a level pays out. Coins fly onto stacks standing on a
// tray that hangs on a damped spring and sinks as they add weight, so that at the level's coin goal it has
// travelled a set distance; acid globs land on stacks and eat their coins.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/ITooltipFocus.h"
#include "tools/SceneObjectMixin.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CoinScaleStack;
class FreezableContainer;
class GenericScreen;
class IBaseDataClass;
class TextItem;

namespace engine {
class Container;
class PersistKey;
} // namespace engine

namespace simplesound {
class SoundHandle;
}

class CoinScale : public engine::Object,
                  public VelmarisClassInstance<CoinScaleClass>,
                  public SceneObjectMixin,
                  public ITooltipFocus {
public:
    // The stack pickers' answer when no stack fits.
    static constexpr int kNoStack = static_cast<int>(0xFEEDBEEFu);
    // The kind of a flying acid glob; coins fly with their value as kind.
    static constexpr int kAcidKind = -1000;
    // The tray's fixed physics step (a stored single-precision constant, not exactly 1/30 s) and its half.
    static constexpr float kStep = 0.033333301544189453f;
    static constexpr float kHalfStep = 0.016666650772094727f;

    // Builds the screen from "layout" with the stacks and the tray. A class without stacks or with a tray weight of
    // 0 or less, and a layout whose tray has no travel below it, are data errors; a layout without the named tray
    // group, lower bound or stack attach is a fatal error naming the item.
    explicit CoinScale(CoinScaleClass* dataClass);
    ~CoinScale() override;

    // The instance factory of CoinScaleClass: a new scale (count 0), or null.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Acid, flights, the tray's spring in fixed steps, then the counts and the tray's picture when they changed.
    void update(float dt);
    // Empty stacks, one per stack entry of the class, in place of the ones before (their coins, acid and flights
    // go with them).
    void createStacks();
    // A negative goal is 0; the spring is made stiff enough that the goal's coins pull the tray a fifth of its
    // travel down (with the default factors).
    void setGoal(float coins);
    void throwCoin(const std::string& animation, int value, const engine::Vector2<float>& start, float startScale,
                   const std::string& trailEffect);
    void throwAcidGlob(const std::string& animation, const engine::Vector2<float>& start);
    void setAcidEnabled(bool enabled);
    void removeAllAcid();

    // Stack indices, or kNoStack. Each groups the stacks afresh.
    int pickStackForCoin();
    int pickStackForAcid();
    int pickStackToTakeFrom();
    // Groups the stacks by the compartments they fill, lowest first, and lists the empty, acid and acid-free ones.
    void classifyStacks();

    // One fixed step of the tray on its spring (x its drop, v its speed, mass in coins, k the spring constant), in
    // single precision: a classical fourth-order Runge-Kutta step, then held within 0 to travel.
    static void stepSpring(float& x, float& v, float mass, float k, float travel);

    float getGoal() const { return m_goal; }
    float getTravel() const { return m_travel; }
    float getSpringConstant() const { return m_springConstant; }
    float getTrayVelocity() const { return m_velocity; }
    float getTrayDrop() const;
    float getLandedCoins();
    float getTotalValue();
    float getLandedPlusFlying();
    float getAccumulator() const { return m_accumulator; }

    int getStackCount() const { return static_cast<int>(m_stacks.size()); }
    CoinScaleStack* getStack(int index) const;
    FreezableContainer* getTrayNode() const { return m_trayNode.get(); }
    engine::Container* getFlightContainer() const { return m_flightContainer.get(); }
    GenericScreen* getScreen() const { return m_screen.get(); }
    bool isTooltipArmed() const { return m_tooltipArmed; }
    bool isTooltipShown() const { return m_tooltipShown; }
    bool isAcidSoundPlaying() const { return m_eatSound != nullptr; }
    // The stacks of a group key, in index order (after classifyStacks).
    const std::map<int, std::vector<int>>& getStackGroups() const { return m_groups; }

    // From the stacks.
    void onCoinLanded();
    void onAcidPlaced(CoinScaleStack* stack);
    void onAcidRemoved(CoinScaleStack* stack);
    void markDirty() {
        m_dirty = true;
        m_countsDirty = true;
    }

    // ITooltipFocus.
    void attachTooltip(ITooltip* tooltip) override;
    void onTooltipShown(ITooltip* tooltip) override;
    bool onTooltipHidden(ITooltip* tooltip) override;
    engine::Vector2<float> getTooltipAnchor(ITooltip* tooltip) override;
    bool isReadyForTooltip(ITooltip*) override { return true; }

private:
    void checkClass() const;
    engine::Component* requireItem(const std::string& name);
    void removeStacks();
    void buildTray();
    void physicsStep();
    // The counts from the stacks; true when they were out of date.
    bool recount();
    int randomStack() const;

    float m_goal = 0.0f;
    float m_travel = 0.0f;
    float m_springConstant = 1.0f;
    float m_velocity = 0.0f;
    engine::Ref<FreezableContainer> m_trayNode;
    engine::Ref<engine::Container> m_flightContainer;
    engine::Ref<GenericScreen> m_screen;
    std::vector<engine::Ref<CoinScaleStack>> m_stacks;

    std::map<int, std::vector<int>> m_groups;
    std::vector<bool> m_usable;
    std::vector<int> m_nonEmpty;
    std::vector<int> m_empty;
    std::vector<int> m_withAcid;
    std::vector<int> m_withoutAcid;

    engine::Ref<TextItem> m_coinText;
    float m_accumulator = 0.0f;
    ITooltip* m_tooltip = nullptr;
    bool m_tooltipShown = false;
    bool m_tooltipArmed = false;

    // m_dirty: the tray's picture and text are out of date; m_countsDirty: the counts are.
    bool m_dirty = true;
    bool m_countsDirty = true;
    float m_landed = 0.0f;
    float m_totalValue = 0.0f;
    float m_landedPlusFlying = 0.0f;

    std::set<CoinScaleStack*> m_acidStacks;
    simplesound::SoundHandle* m_eatSound = nullptr;
};
