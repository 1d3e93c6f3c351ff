// ClickFrenzyMeter: the HUD's star meter. Stars fly into a row of slots; a full row doubles the score; with enough
// stars its button starts a click frenzy, during which the stars drain one by one. It shows the frenzy (slots, bars,
// buttons, music, cursor, sounds, events) and announces its start and end; the level runs the frenzy itself.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/hud/ICoinFlip.h"
#include "game/level/INormalGameLevel.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class GenericScreen;
class IBaseDataClass;
class TextItem;
class ThemedImage;

namespace engine {
class Component;
class Container;
class PersistKey;
} // namespace engine

class ClickFrenzyMeter : public VelmarisClassInstance<ClickFrenzyMeterClass>,
                         public SceneObjectMixin,
                         public engine::Object,
                         public sigslot::HasSlots,
                         public IClickFrenzyMeter {
public:
    // The progress value that carries the filled slots from level to level and into a continued game.
    static constexpr const char* kStarCountValue = "quillamoorstars";
    // The name of the meter's own score multiplier at the game manager.
    static constexpr const char* kMultiplierName = "clickfrenzymeter";

    class ClickFrenzyMeterState : public StaticState<ClickFrenzyMeter> {
    public:
        // The level's first frenzy click ends the intro.
        virtual void onIntroDone() {}
        // A press of one of the meter's buttons.
        virtual void onActivate() {}
    };
    class CFMNotReadyState : public ClickFrenzyMeterState {
    public:
        void enter() override;
        void update(float dt) override;
    };
    class CFMReadyState : public ClickFrenzyMeterState {
    public:
        void enter() override;
        void update(float dt) override;
        void onActivate() override;
        bool activated = false;
    };
    class CFMIntroState : public ClickFrenzyMeterState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void onIntroDone() override { introDone = true; }
        bool introDone = false;
    };
    class CFMActiveState : public ClickFrenzyMeterState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        float drainTimer = 0.0f;
    };

    // One place a star can sit: a slot of the row, or an overflow place for a star that finds the row full.
    class StarSlot {
    public:
        StarSlot(ClickFrenzyMeter* meter, engine::Container* holder, bool overflow, bool filled);
        ~StarSlot();
        StarSlot(const StarSlot&) = delete;
        StarSlot& operator=(const StarSlot&) = delete;

        // A star sits in the holder or flies toward it.
        bool isFilled() const;
        // A star or an acid glob flies toward it.
        bool isBusy() const { return starFlight || acidFlight; }
        // The star image sits in the holder.
        bool holdsStar() const;
        // Flights dropped, holder emptied.
        void clear();
        void update(float dt);
        void setFrenzyMode(bool on);
        void drain();
        void launchStar(float scale, float launchSpeed, const engine::Vector2<float>& start);
        void launchAcid(const engine::Vector2<float>& start);
        // Takes over the star, the flights or both of other, which is then cleared.
        void takeFrom(StarSlot& other);
        // The holder's place in screen coordinates.
        engine::Vector2<float> getHolderPosition() const;

        bool overflow;
        ClickFrenzyMeter* meter;
        engine::Ref<engine::Container> holder;
        engine::Ref<ThemedImage> restingImage;
        engine::Ref<ThemedImage> frenzyImage;
        engine::Ref<ICoinFlip> starFlight;
        engine::Ref<ICoinFlip> acidFlight;

    private:
        void showImage(ThemedImage* image);
        void landStar();
        void landAcid();
    };

    explicit ClickFrenzyMeter(ClickFrenzyMeterClass* dataClass);
    ~ClickFrenzyMeter() override;

    // The instance factory of ClickFrenzyMeterClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Once, when the game starts: the screen, its items, the slots filled from the saved star count, not ready. A
    // missing item the meter needs is a data error naming it and the layout file.
    void buildLayout();
    // Every frame from the HUD (skipped while the game is paused).
    void update(float dt);

    // A star launched from a screen point flies into the first free slot; a launch speed of 0 derives one from
    // the distance.
    void addStar(float scale, float launchSpeed, const engine::Vector2<float>& position);
    // Acid flies from a screen point to the highest filled slot not already under acid and removes its star; false
    // (and nothing flies) when every filled slot has acid on its way already.
    bool removeStar(const engine::Vector2<float>& position);
    // IClickFrenzyMeter: the cell-click scoring event at the cell ("meterfull" while the path meter is capped).
    void fireCellClickEvent(IGameCell* cell) override;

    // Written by the level's play state (and, for the frenzy, the game's pause state).
    void setLevelActive(bool active);
    void setFrenzyAllowed(bool allowed);
    // Once it runs out during the frenzy, the meter runs ten times as fast.
    void startFastDrainCountdown(float seconds) { m_fastDrainCountdown = seconds; }

    void setMeterFull(bool full);
    void showMeterTooltip();
    void compactSlots();
    // Image index of three (not ready, ready, active) shown and interactive, the others hidden and inert.
    static void showImageState(engine::Ref<engine::Component> (&images)[3], int index);

    ClickFrenzyMeterState* getState() const { return m_machine.getState(); }
    void setState(ClickFrenzyMeterState* state) { m_machine.setState(state); }
    GenericScreen* getScreen() const { return m_screen.get(); }
    // The HUD clears it when a level binds or leaves, so the tooltip may be offered again.
    void clearTooltipPending() { m_tooltipPending = false; }
    bool isTooltipPending() const { return m_tooltipPending; }
    bool isMeterFull() const { return m_meterFull; }
    bool isLevelActive() const { return m_levelActive; }
    bool isFrenzyAllowed() const { return m_frenzyAllowed; }
    bool isFastDrain() const { return m_fastDrain; }
    float getFastDrainCountdown() const { return m_fastDrainCountdown; }

    // The row's slots: "numstars", or fewer when the layout has fewer "starslot" groups in a row.
    int getSlotCount() const { return static_cast<int>(m_normalSlots.size()); }
    StarSlot& getSlot(int index) const { return *m_normalSlots[static_cast<size_t>(index)]; }
    int getOverflowSlotCount() const { return static_cast<int>(m_overflowSlots.size()); }
    StarSlot& getOverflowSlot(int index) const { return *m_overflowSlots[static_cast<size_t>(index)]; }
    int getFilledCount() const;
    // Filled slots needed for the ready state; more than the row holds leaves the meter never ready.
    int getStarsToActivate() const { return getDataClass()->starsToActivate; }

    sigslot::signal0 frenzyStarted;
    sigslot::signal0 frenzyEnded;

    CFMNotReadyState notReadyState;
    CFMReadyState readyState;
    CFMIntroState introState;
    CFMActiveState activeState;

private:
    void onScreenAction(const std::string& action);
    engine::Component* requireComponent(const std::string& name);
    engine::Container* requireGroup(const std::string& name);
    bool anyNormalBusy() const;
    bool anyOverflowBusy() const;
    // Levels are ready for the frenzy: active, enough stars, a normal level current.
    bool canGetReady() const;
    void switchFrenzyItems(bool frenzy);
    void setAllFrenzyMode(bool on);
    void storeStarCount();
    // A scoring event by name at a screen point, through the game manager, with an empty text.
    static void fireScoring(const std::string& names, const engine::Vector2<float>& position);
    // An application event at the component's place.
    static void fireAppEvent(const std::string& name, engine::Component* at);
    static void playSound(const std::string& name);
    static void playSoundList(const std::set<std::string>& names);
    engine::Vector2<float> positionOf(engine::Component* component) const;

    engine::Ref<engine::Component> m_buttons[3];
    engine::Ref<engine::Component> m_bars[3];
    engine::Ref<GenericScreen> m_screen;
    bool m_meterFull = false;
    bool m_tooltipPending = false;
    std::vector<std::unique_ptr<StarSlot>> m_normalSlots;
    bool m_levelActive = false;
    bool m_frenzyAllowed = false;
    std::vector<std::unique_ptr<StarSlot>> m_overflowSlots;
    bool m_fastDrain = false;
    float m_fastDrainCountdown = 0.0f;
    engine::Ref<engine::Component> m_normalSlotsItem;
    engine::Ref<engine::Component> m_frenzySlotsItem;
    engine::Ref<engine::Container> m_overflowHolder;
    engine::Ref<engine::Component> m_scoreMultGroup;
    engine::Ref<TextItem> m_scoreMultText;
    engine::Ref<engine::Component> m_tooltipFocus;
    StaticStateMachine<ClickFrenzyMeterState> m_machine{this};
};
