// VelmarisHUD: the frame of instruments around the board for one running game. It owns the HUD screen and places the
// game timer, coin scale, commenting character, click-frenzy meter and (in untimed modes) the jackpot chest on it;
// its own logic is the rolling score, the continues and jackpot counters, the multiplier crown and the menu buttons.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/level/ILevelHUD.h"
#include "tools/SceneObjectMixin.h"

#include <string>

class ClickFrenzyMeter;
class CoinScale;
class GameTimer;
class GenericScreen;
class IBaseDataClass;
class IGameLevel;
class JackpotChest;
class MidasDude;
class TextItem;

namespace engine {
class Component;
class Container;
class PersistKey;
} // namespace engine

class VelmarisHUD : public VelmarisClassInstance<VelmarisHUDClass>,
                    public SceneObjectMixin,
                    public sigslot::HasSlots,
                    public engine::Object,
                    public ILevelHUD {
public:
    // The scoreboard starts from a value that is no multiple of 10, so the first roll-up always writes the text.
    static constexpr int kInitialShownScore = 1234;

    explicit VelmarisHUD(VelmarisHUDClass* dataClass);
    ~VelmarisHUD() override;
    VelmarisHUD(const VelmarisHUD&) = delete;
    VelmarisHUD& operator=(const VelmarisHUD&) = delete;

    // The instance factory of VelmarisHUDClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Builds the screen and every instrument; once per game.
    void attach();
    void update(float dt);
    void setScoreMultiplier(float multiplier, bool switched);
    void setContinues(int count);
    void attachLevel(IGameLevel* level);
    void detachLevel(IGameLevel* level);
    void triggerMidasEvent(const std::string& name);
    void onScreenAction(const std::string& action);
    void onShow2xCrown();
    void showCrownTooltip();
    void moveUnderHud(const std::string& name);
    // Moves the layout's group "backing" into the scene layer "main", above the chapter and its level.
    void placeBacking();
    void updateScoreDisplay(float dt);

    // The score the roll-up heads for: the score raised to the next multiple of 10.
    static int rollUpTarget(int score);
    // One roll-up step from shown toward target.
    static int rollUpStep(int shown, int target, float speed, float dt);

    ClickFrenzyMeter* getClickFrenzyMeter() const { return m_meter.get(); }
    CoinScale* getCoinScale() const { return m_scale.get(); }
    GameTimer* getGameTimer() const { return m_timer.get(); }
    JackpotChest* getJackpotChest() const { return m_chest.get(); }
    MidasDude* getMidasDude() const { return m_midas.get(); }
    GenericScreen* getScreen() const { return m_screen.get(); }
    engine::Container* getUnderHudContainer() const { return m_underHud.get(); }
    // The container in the scene layer "main" that holds the HUD's backing; null without one.
    engine::Container* getBackingContainer() const { return m_backing.get(); }
    int getShownScore() const { return m_shownScore; }
    float getScoreMultiplier() const { return m_scoreMultiplier; }
    // While false the frenzy meter is not updated (the quit question holds it).
    bool meterUpdates = true;

    // ILevelHUD
    bool hasCoinScale() override { return m_scale.get() != nullptr; }
    float getLandedCoins() override;
    float getLandedPlusFlying() override;
    float getLandedValue() override;
    float getCoinGoal() override;
    void setCoinGoal(float coins) override;
    void setAcidEnabled(bool enabled) override;
    void removeAllAcid() override;
    bool isCoinScaleReceiving() override;
    bool hasGameTimer() override { return m_timer.get() != nullptr; }
    float getTimerTotal() override;
    float getTimerElapsed() override;
    void setTimerElapsed(float elapsed) override;
    void setTimerRunning(bool running) override;
    float getTimerFreezeLeft() override;
    bool isTimerFreezeBroken() override;
    void breakTimerFreeze() override;
    bool isTimerElapsing() override;
    float getTimerWarningTime() override;
    void startTimer(float levelTime) override;
    void setTimerBonus(float step, float nextBonusAt) override;
    void resetTimer() override;
    void setTimerProgress(float progress) override;
    void setFrenzyAllowed(bool allowed) override;
    void setLevelActive(bool active) override;
    bool isJackpotChestReady() override;
    bool setJackpots(int count, bool armTooltip) override;
    void resetJackpotChest() override;
    IClickFrenzyMeter* getFrenzyMeter() override;
    sigslot::signal0* getFrenzyStartedSignal() override;
    sigslot::signal0* getFrenzyEndedSignal() override;
    void frenzyIntroDone() override;
    void startFastDrainCountdown(float seconds) override;
    void startTimerBonusCount() override;
    sigslot::signal0* getTimerBonusTickSignal() override;
    bool hasJackpotChest() override { return m_chest.get() != nullptr; }
    void popChestLock() override;
    void openChest() override;
    bool isChestOpen() override;
    void clearChestLockPop() override;
    bool takeCoinFromScale(std::string& animation, engine::Vector2<float>& position, int& value) override;

private:
    engine::Component* component(const std::string& name) const;
    TextItem* textItem(const std::string& name) const;
    void fireEventsAt(const std::string& names, engine::Component* at);
    void buildTimer();
    void buildCoinScale();
    void buildMidas();
    void buildMeter();
    void buildChest();

    engine::Ref<GenericScreen> m_screen;
    engine::Ref<CoinScale> m_scale;
    engine::Ref<GameTimer> m_timer;
    engine::Ref<ClickFrenzyMeter> m_meter;
    engine::Ref<MidasDude> m_midas;
    engine::Ref<JackpotChest> m_chest;
    engine::Ref<engine::Component> m_menuButton;
    engine::Ref<TextItem> m_scoreText;
    engine::Ref<TextItem> m_goalText;
    engine::Ref<engine::Component> m_crown;
    engine::Ref<engine::Component> m_grill;
    engine::Ref<engine::Container> m_underHud;
    engine::Ref<engine::Container> m_backing;
    int m_shownScore = 0;
    float m_scoreMultiplier = 1.0f;
    bool m_crownConnected = false;
    std::string m_levelCondition;
};
