// VelmarisDebugManager: key chords and the switch word. The manager's display (HUD, info text, timing
// graph, tree-stats screen) hangs in its own container, which shows only while debug draw is on.
#include "game/shell/VelmarisDebugManager.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UpdateContext.h"
#include "game/shell/DebugHud.h"
#include "game/shell/IShellApp.h"
#include "game/shell/TimingGraph.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"

#include <cstdarg>

namespace {

// A function-local static, made on first use. Each new manager replaces the previous one here, and
// releaseInstance empties it.
engine::Ref<VelmarisDebugManager>& programManager() {
    static engine::Ref<VelmarisDebugManager> manager;
    return manager;
}

// pressF1 uses this to decide whether any debug display is still visible.
bool isHidden(engine::Component* component) {
    return (component->suppressedFlags & engine::kFlagVisible) != 0;
}

// Key codes above the character range never match a letter of the word.
int lowerKey(int keyCode) {
    if (keyCode < 0 || keyCode > 255) {
        return keyCode;
    }
    return static_cast<unsigned char>(engine::toLowerChar(static_cast<char>(keyCode)));
}

} // namespace

// The container and the tree-stats and timing displays start hidden; onUpdate then shows the
// container whenever debug draw is on.
VelmarisDebugManager::VelmarisDebugManager(VelmarisDebugManagerClass* dataClass) : VelmarisClassInstance(dataClass) {
    programManager() = this;

    engine::Engine* const engine = engine::gEngine;
    if (engine) {
        engine->keyDownSignal.connect(this, &VelmarisDebugManager::onKeyDown);
        engine->keyUpSignal.connect(this, &VelmarisDebugManager::onKeyUp);
    }
    m_hud = engine::Ref<DebugHud>(new DebugHud(kFontName));
    container->addChild(m_hud.get());
    if (engine) {
        engine->updateSignal.connect(this, &VelmarisDebugManager::onUpdate);
    }

    IVelmarisApp* const app = IVelmarisApp::getInstance();
    m_treeStats = engine::Ref<GenericScreen>(new GenericScreen(kTreeStatsLayout, app ? app->getTheme() : nullptr));
    container->addChild(m_treeStats.get());
    engine::setShown(m_treeStats.get(), false);

    engine::setShown(container.get(), false);
    // The container is placed only when the data class names a layer and the app has a scene;
    // otherwise it stays in no layer.
    if (dataClass && !dataClass->sceneLayer.empty() && app && app->getScene()) {
        if (engine::Container* layer = app->getScene()->getLayer(dataClass->sceneLayer)) {
            layer->addChild(container.get());
        }
    }

    m_timingGraph = engine::Ref<TimingGraph>(new TimingGraph());
    container->addChild(m_timingGraph.get());
    m_timingGraph->setPosition(0.0f, 200.0f);
    engine::setShown(m_timingGraph.get(), false);
}

VelmarisDebugManager::~VelmarisDebugManager() = default;

// The key is ignored; a data class of any other type gives null.
AbstractClassInstance* VelmarisDebugManager::create(IBaseDataClass& dataClass, engine::PersistKey* /*key*/) {
    auto* const managerClass = dynamic_cast<VelmarisDebugManagerClass*>(&dataClass);
    return managerClass ? new VelmarisDebugManager(managerClass) : nullptr;
}

void VelmarisDebugManager::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisDebugManagerClass>(),
                                                        &VelmarisDebugManager::create);
}

VelmarisDebugManager* VelmarisDebugManager::getInstance() {
    return programManager().get();
}

void VelmarisDebugManager::releaseInstance() {
    programManager() = nullptr;
}

void VelmarisDebugManager::onKeyDown(int keyCode) {
    // Recorded first, so that onKeyUp can tell this key was a letter of the word and skip its
    // actions.
    m_switchWordKey = isNextSwitchWordLetter(keyCode) ? keyCode : 0;
    bool actionKey = false;
    switch (keyCode) {
    case kKeyControl:
        m_ctrlHeld = true;
        break;
    case kKeyShift:
        m_shiftHeld = true;
        break;
    case kKeyI:
        if (m_ctrlHeld && m_shiftHeld) {
            actionKey = true;
        } else if (m_ctrlHeld) {
            createInfoText();
        }
        break;
    case kKeyF2:
        break;
    case kKeyF1:
        if (m_ctrlHeld) {
            if (m_debugMode) {
                pressF1();
            } else {
                actionKey = true;
            }
        }
        break;
    default:
        actionKey = true;
        break;
    }
    // Hold flags switch on only with Ctrl held and only for keys not taken as a switch-word
    // letter.
    if (actionKey && m_ctrlHeld && m_switchWordKey == 0) {
        const auto hold = m_holdActions.find(keyCode);
        if (hold != m_holdActions.end()) {
            // A copy: a flag's listener may change the actions.
            const std::set<std::string> names = hold->second;
            for (const std::string& name : names) {
                setFlag(name, true);
            }
        }
    }
    if (engine::gEngine) {
        // Every key-down passes the current debug-draw state on to the engine.
        engine::gEngine->setDebugDraw(m_debugDraw);
    }
    if (m_ctrlHeld && m_shiftHeld && keyCode != kKeyControl && keyCode != kKeyShift) {
        advanceSwitchWord(keyCode);
    }
}

// With a HUD, it steps the HUD. Debug draw then stays on while either the HUD or the timing graph
// is visible.
void VelmarisDebugManager::pressF1() {
    if (!m_hud) {
        m_debugDraw = !m_debugDraw;
        return;
    }
    m_hud->cycle();
    m_debugDraw = !isHidden(m_hud.get()) || (m_timingGraph && !isHidden(m_timingGraph.get()));
}

// Made at most once; onUpdate fills it each frame.
void VelmarisDebugManager::createInfoText() {
    if (m_infoText) {
        return;
    }
    m_infoText = engine::Ref<TextItem>(new TextItem());
    m_infoText->setFontName(kFontName);
    m_infoText->setXAlign(2);
    m_infoText->setYAlign(0);
    m_infoText->setPosition(798.0f, 20.0f);
    container->addChild(m_infoText.get());
}

// True only with both modifiers held, for a key that is not a modifier, while the word is
// unfinished, and when the key matches the next letter.
bool VelmarisDebugManager::isNextSwitchWordLetter(int keyCode) const {
    return m_ctrlHeld && m_shiftHeld && keyCode != kKeyControl && keyCode != kKeyShift &&
           m_progress < m_switchWord.size() &&
           lowerKey(keyCode) == lowerKey(static_cast<unsigned char>(m_switchWord[m_progress]));
}

// With "tornquil", each matching letter raises the progress; the eighth brings it to 8, which
// resets it to 0 and flips debug mode.
void VelmarisDebugManager::advanceSwitchWord(int keyCode) {
    if (m_progress >= m_switchWord.size()) {
        m_progress = 0;
    } else if (lowerKey(keyCode) == lowerKey(static_cast<unsigned char>(m_switchWord[m_progress]))) {
        ++m_progress;
    } else {
        // A wrong letter does not count as the start of a new try.
        m_progress = 0;
    }
    if (m_progress < m_switchWord.size()) {
        return;
    }
    m_progress = 0;
    setDebugMode(!m_debugMode);
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (!app) {
        return;
    }
    // Turning debug mode on plays a sound and fires "bonusFx" at (400, 300); turning it off plays
    // a different sound.
    if (m_debugMode) {
        app->playSound("levelcomplete", 1.0f, 1.0f);
        if (IShellApp* const shell = IShellApp::getInstance()) {
            shell->fireEvent("bonusFx", engine::Vector2<float>(400.0f, 300.0f));
        }
    } else {
        app->playSound("acideat", 1.0f, 1.0f);
    }
}

void VelmarisDebugManager::onKeyUp(int keyCode) {
    if (keyCode == kKeyControl) {
        m_ctrlHeld = false;
        return;
    }
    if (keyCode == kKeyShift) {
        m_shiftHeld = false;
        return;
    }
    // Without Ctrl held nothing fires. Only the most recent key-down is remembered as a word
    // letter.
    if (!m_ctrlHeld || isSwitchWordKey(keyCode)) {
        return;
    }
    // Copies: a flag's listener may change the actions.
    const auto hold = m_holdActions.find(keyCode);
    const std::set<std::string> held = hold != m_holdActions.end() ? hold->second : std::set<std::string>();
    for (const std::string& name : held) {
        setFlag(name, false);
    }
    const auto toggle = m_toggleActions.find(keyCode);
    const std::set<std::string> toggled = toggle != m_toggleActions.end() ? toggle->second : std::set<std::string>();
    for (const std::string& name : toggled) {
        toggleFlag(name);
    }
}

void VelmarisDebugManager::onUpdate(engine::UpdateContext* /*ctx*/) {
    if (m_infoText) {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        // The app's scene is used first, and the engine's current scene when there is none. An
        // empty description is rebuilt before it is shown.
        engine::Scene* const scene = app && app->getScene() ? app->getScene() : engine::Scene::getCurrentScene();
        if (scene) {
            if (scene->getInputDescription().empty()) {
                scene->updateInputDescription();
            }
            m_infoText->setString(scene->getInputDescription());
        }
    }
    engine::setShown(container.get(), m_debugDraw);
}

void VelmarisDebugManager::setFlag(const std::string& name, bool value) {
    // Entries are made on first use, and the signal is emitted even when the value has not
    // changed.
    m_flags[name] = value;
    m_flagSignals[name].emit(name, value);
}

void VelmarisDebugManager::toggleFlag(const std::string& name) {
    // A flag not yet seen starts as false, so its first toggle gives true.
    bool& flag = m_flags[name];
    flag = !flag;
    m_flagSignals[name].emit(name, flag);
}

bool VelmarisDebugManager::getFlag(const std::string& name) const {
    // Asking about an unknown flag gives false and adds no entry.
    const auto found = m_flags.find(name);
    return found != m_flags.end() && found->second;
}

void VelmarisDebugManager::setDebugMode(bool on) {
    // Logging is switched together with debug mode; setLogging alone changes only logging.
    m_debugMode = on;
    m_logging = on;
    if (engine::gEngine) {
        engine::gEngine->setLogging(on);
    }
}

void VelmarisDebugManager::setLogging(bool on) {
    m_logging = on;
    if (engine::gEngine) {
        engine::gEngine->setLogging(on);
    }
}

void VelmarisDebugManager::logf(const char* format, ...) {
    // Dropped while logging is off or there is no engine.
    if (!m_logging || !engine::gEngine) {
        return;
    }
    va_list args;
    va_start(args, format);
    engine::gEngine->vlogPrintf(format, args);
    va_end(args);
}
