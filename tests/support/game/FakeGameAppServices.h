// A recording stand-in for the application's and game manager's services to game objects: effect screens made as
// plain containers (or not at all for names it is told to lack), cursor modes, the tooltips it queues, statistics,
// the pause, the debug mode and keys, the current level, cell rewards from a test's maker, held sounds that record
// what is done with them, a message map, the music asked for (stack and plain), the timer-text option, the
// last-level record, a bonus thingy lifetime a test sets and the events fired. It is the global instance for its
// lifetime.
#pragma once

#include "data/MessageMap.h"
#include "engine/Container.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/IGameAppServices.h"
#include "game/ITooltipFocus.h"
#include "game/level/ICellReward.h"
#include "simplesound/SoundHandle.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A tooltip attached to its focus; show() and dismiss() tell the focus as the real one does.
class FakeTooltip : public engine::Object, public ITooltip {
public:
    explicit FakeTooltip(ITooltipFocus* focus) : focus(focus) {}
    void show() { focus->onTooltipShown(this); }
    void dismiss() override {
        ++dismissals;
        if (ITooltipFocus* const attached = std::exchange(focus, nullptr)) {
            attached->onTooltipHidden(this);
        }
    }

    ITooltipFocus* focus;
    int dismissals = 0;
};

// A held sound that records what its holder does with it.
class FakeSoundHandle final : public simplesound::SoundHandle {
public:
    explicit FakeSoundHandle(std::string soundName) : name(std::move(soundName)) {}
    ~FakeSoundHandle() override = default;

    void play() override { playing = true; }
    void pause() override { ++pauses; }
    void resume() override {}
    void stop() override {
        playing = false;
        ++stops;
    }
    void rewind() override {}
    void release() override {}
    void setPitch(float value) override { pitch = value; }
    float getPitch() override { return pitch; }
    void setPan(float) override {}
    float getPan() override { return 0.0f; }
    void setVolume(float value) override { volume = value; }
    float getVolume() override { return volume; }
    void setLooping(bool on) override { looping = on; }
    bool isLooping() override { return looping; }
    bool isPlaying() override { return playing; }
    void setFadeIn(float) override {}
    void setFadeOut(float seconds) override { fadeOut = seconds; }
    void setListener(simplesound::SoundHandleListener*) override {}
    void clearListener(simplesound::SoundHandleListener*) override {}
    void setGroup(int) override {}
    int getGroup() override { return 0; }
    void fadeOutOnce() override {}
    const char* getName() override { return name.c_str(); }
    bool isStatic() override { return true; }
    bool open(const char*, bool) override { return true; }
    void update(int) override {}

    std::string name;
    float volume = 1.0f;
    float pitch = 1.0f;
    float fadeOut = -1.0f;
    bool looping = false;
    bool playing = true;
    int stops = 0;
    int pauses = 0;
};

// An effect screen that runs until a test finishes it; stopping it is recorded.
class FakeEffect : public engine::Container {
public:
    explicit FakeEffect(const std::string& name) : engine::Container(name) {}
    bool isFinished() override { return finished; }
    void stop() override { ++stops; }

    bool finished = false;
    int stops = 0;
};

class FakeGameAppServices : public IGameAppServices {
public:
    FakeGameAppServices() : m_previous(IGameAppServices::getInstance()) { IGameAppServices::setInstance(this); }
    ~FakeGameAppServices() { IGameAppServices::setInstance(m_previous); }
    FakeGameAppServices(const FakeGameAppServices&) = delete;
    FakeGameAppServices& operator=(const FakeGameAppServices&) = delete;

    engine::Component* showFxScreen(const std::string& name, engine::Container* container) override {
        shownEffects.push_back(name);
        if (refusesEffects || missingEffects.count(name)) {
            return nullptr;
        }
        engine::Ref<FakeEffect> effect(new FakeEffect(name));
        effects.push_back(effect);
        if (engine::Container* const parent = container ? container : fxLayer) {
            parent->addChild(effect.get());
        }
        return effect.get();
    }

    void setCursorViewMode(const std::string& name, const void*, bool on) override {
        cursorModes.emplace_back(name, on);
    }
    bool isGamePaused() override { return paused; }
    bool isDebugMode() override { return debugMode; }
    void addStats(const std::string& stat, float value) override { stats.emplace_back(stat, value); }
    INormalGameLevel* getCurrentLevel() override { return currentLevel; }
    engine::Ref<ICellReward> createCellReward(const std::string& name) override {
        rewardsAsked.push_back(name);
        return rewardMaker ? rewardMaker(name) : nullptr;
    }
    bool triggerTooltipsFor(const std::string& list, ITooltipFocus* focus) override {
        tooltipRequests.push_back(list);
        if (!tooltipsAllowed || list.empty()) {
            return false;
        }
        tooltips.emplace_back(new FakeTooltip(focus));
        focus->attachTooltip(tooltips.back().get());
        return true;
    }
    Theme* getCustomTheme() override { return customTheme; }
    void fireEvent(const std::string& name, const engine::Vector2<float>& position) override {
        firedEvents.emplace_back(name, position);
    }
    void setMusic(const std::string& name) override { music.push_back(name); }
    void stopMusic() override { music.push_back("(stop)"); }
    void setLastLevelEntry(const std::string& entry) override { lastLevelEntries.push_back(entry); }
    float getBonusThingyBonusLifetime() override { return bonusThingyLifetime; }
    bool isCtrlHeld() override { return ctrl; }
    bool isShiftHeld() override { return shift; }
    bool isSwitchWordKey(int keyCode) override { return keyCode != 0 && keyCode == switchWordKey; }
    std::string getNextDebugCellClass(int& index) override {
        if (debugCellClasses.empty()) {
            return std::string();
        }
        if (index < 0 || index >= static_cast<int>(debugCellClasses.size())) {
            index = 0;
        }
        const std::string name = debugCellClasses[static_cast<size_t>(index)];
        index = (index + 1) % static_cast<int>(debugCellClasses.size());
        return name;
    }
    simplesound::SoundHandle* playSoundHandle(const std::string& name, float volume, float pitch) override {
        if (!soundOn || name.empty()) {
            return nullptr;
        }
        heldSounds.push_back(std::make_unique<FakeSoundHandle>(name));
        heldSounds.back()->volume = volume;
        heldSounds.back()->pitch = pitch;
        return heldSounds.back().get();
    }
    bool getShowTimerText() override { return showTimerText; }
    MessageMap& getMessageMap() override { return messages; }
    void pushMusic(const std::string& name) override { musicStack.push_back(name); }
    void popMusic() override {
        ++musicPops;
        if (!musicStack.empty()) {
            musicStack.pop_back();
        }
    }

    std::vector<std::pair<std::string, bool>> cursorModes;
    bool paused = false;
    bool debugMode = false;
    std::vector<std::pair<std::string, float>> stats;
    INormalGameLevel* currentLevel = nullptr;
    std::vector<std::string> rewardsAsked;
    std::function<engine::Ref<ICellReward>(const std::string&)> rewardMaker;
    std::vector<engine::Ref<FakeEffect>> effects;
    std::vector<std::string> shownEffects;
    std::set<std::string> missingEffects;
    // Every effect refused, as by an application that shows none.
    bool refusesEffects = false;
    // Where effects made without a container go (the scene layer "fx"); none when null.
    engine::Container* fxLayer = nullptr;
    bool tooltipsAllowed = true;
    std::vector<std::string> tooltipRequests;
    std::vector<engine::Ref<FakeTooltip>> tooltips;
    bool ctrl = false;
    bool shift = false;
    // The key the debug manager took as a letter of its switch word; 0 for none.
    int switchWordKey = 0;
    std::vector<std::string> debugCellClasses;
    MessageMap messages;
    std::vector<std::string> musicStack;
    int musicPops = 0;
    // Off: playSoundHandle gives null, as with the sound option off.
    bool soundOn = true;
    std::vector<std::unique_ptr<FakeSoundHandle>> heldSounds;
    bool showTimerText = false;
    Theme* customTheme = nullptr;
    std::vector<std::pair<std::string, engine::Vector2<float>>> firedEvents;
    // Every setMusic name in order; "(stop)" for each stopMusic.
    std::vector<std::string> music;
    std::vector<std::string> lastLevelEntries;
    float bonusThingyLifetime = 0.0f;

private:
    IGameAppServices* m_previous;
};

} // namespace testsupport
