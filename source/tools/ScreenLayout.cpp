// ScreenLayout: registration, name look-up with the lower-case retry, and the routing of clicks
// and keys into the one action signal.
#include "tools/ScreenLayout.h"

#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/MasterDocHandler.h"
#include "engine/ParseXmlFile.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "tools/ButtonBase.h"
#include "tools/ScreenDocHandler.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"

namespace {

// In onKey, Enter fires the default action and Escape the cancel action, when those are set.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;

// The look-up shared by the three name tables: exact, then lower-cased and remembered as asked.
template <typename T>
T* lookUp(std::map<std::string, engine::Ref<T>>& table, const std::string& name, bool retry) {
    // An empty name finds nothing and leaves the table untouched.
    if (name.empty()) {
        return nullptr;
    }
    const auto it = table.find(name);
    if (it != table.end()) {
        return it->second.get();
    }
    if (!retry) {
        return nullptr;
    }
    // The lower-cased look-up does not retry again. Since registration lower-cases every name,
    // "OKButton" misses exactly, hits "okbutton" here, and is then also stored as "OKButton", so
    // the next exact look-up finds it.
    T* found = lookUp(table, engine::toLowerCopy(name), false);
    if (found) {
        table[name] = found;
    }
    return found;
}

// Keeps a counted object alive across a call that may hand its last reference away; nothing for
// an object that nobody counts yet (it would be destroyed by the release).
template <typename T>
engine::Ref<T> holdIfCounted(T* object) {
    // A count of 0 yields an empty Ref, so releasing the hold never deletes an object that nothing
    // owns yet.
    return engine::Ref<T>(object && object->getRefCount() > 0 ? object : nullptr);
}

} // namespace

ScreenLayout::ScreenLayout() {
    setFlags(engine::kFlagNeedsUpdate);
}

// The name is set here even when the load fails; loadLayout sets it only on success.
ScreenLayout::ScreenLayout(const std::string& fileName, Theme* theme) : ScreenLayout() {
    loadLayout(fileName, theme);
    setName(fileName);
}

ScreenLayout::~ScreenLayout() {
    m_keyActions.clear();
    m_modifiers.clear();
    m_bltFxs.clear();
    m_buttonActions.clear();
    m_groups.clear();
    m_textItems.clear();
    m_components.clear();
}

bool ScreenLayout::load(const std::string& fileName) {
    return loadLayout(fileName, nullptr);
}

bool ScreenLayout::loadLayout(const std::string& fileName, Theme* theme) {
    // The previous error is cleared first, so an empty name leaves it empty as the header
    // promises.
    m_loadError.clear();
    if (fileName.empty()) {
        m_loadFailed = true;
        return false;
    }
    // Without a global engine the detail level is 0.
    const int detailLevel = engine::gEngine ? engine::gEngine->getDetailLevel() : 0;
    // Key bindings from an earlier load are dropped, while its components stay registered.
    clearKeyActions();
    const engine::Ref<engine::MasterDocHandler> master(new engine::MasterDocHandler());
    const engine::Ref<ScreenDocHandler> reader(new ScreenDocHandler(this, detailLevel, theme));
    reader->setFileName(fileName);
    // The master handler routes the "screen" element to the reader, which fills this layout.
    master->pushHandler("screen", reader.get());
    bool loaded = false;
    try {
        loaded = engine::parseXmlFile(fileName, master.get());
    } catch (const engine::Exception& e) {
        // Inside a surrounding parse the error travels on, to be reported once with the whole
        // chain of files; at the outermost parse it has been reported, with the file and place.
        if (engine::xmlParseDepth() > 0) {
            throw;
        }
        m_loadError = e.getMessage();
        loaded = false;
    }
    // A false return from the parser with no exception also counts as failure, and leaves
    // m_loadError empty.
    m_loadFailed = !loaded;
    if (!loaded) {
        printLog("SCREEN LAYOUT \"%s\" COULD NOT BE LOADED\n", fileName.c_str());
        return false;
    }
    setName(fileName);
    return true;
}

void ScreenLayout::registerComponent(engine::Component* component, const std::string& name) {
    // Keys are lower-cased, and a later registration under the same name replaces the earlier one;
    // the retry in lookUp relies on this.
    m_components[engine::toLowerCopy(name)] = component;
}

void ScreenLayout::registerTextItem(TextItem* item, const std::string& name) {
    m_textItems[engine::toLowerCopy(name)] = item;
}

void ScreenLayout::registerGroup(engine::Container* group, const std::string& name) {
    m_groups[engine::toLowerCopy(name)] = group;
}

// The name is ignored; a button registered again keeps only its latest action.
void ScreenLayout::registerButtonAction(ButtonBase* button, const std::string&, const std::string& action) {
    if (!button) {
        return;
    }
    button->clickedSignal.connect(this, &ScreenLayout::onButtonClicked);
    m_buttonActions[button] = action;
}

void ScreenLayout::registerModifier(engine::Modifier* modifier, const std::string& name) {
    // emplace leaves an existing entry alone, so the first definition of a name wins. Names are
    // kept as given, so findModifier matches case exactly.
    m_modifiers.emplace(name, modifier);
}

void ScreenLayout::registerBltFx(engine::BltFx* fx, const std::string& name) {
    m_bltFxs.emplace(name, fx);
}

void ScreenLayout::addKeyAction(int keyCode, const std::string& action) {
    // Each key holds a set, so a duplicate binding is dropped and several actions fire in sorted
    // order. For example, "b" and "a" bound to one key fire "a" first.
    m_keyActions[keyCode].insert(action);
}

engine::Component* ScreenLayout::getComponent(const std::string& name, bool retry) {
    return lookUp(m_components, name, retry);
}

engine::Container* ScreenLayout::getGroup(const std::string& name, bool retry) {
    return lookUp(m_groups, name, retry);
}

TextItem* ScreenLayout::getTextItem(const std::string& name, bool retry) {
    return lookUp(m_textItems, name, retry);
}

ButtonBase* ScreenLayout::getButton(const std::string& name, bool retry) {
    // Returns null both when no component has that name and when the component is not a
    // ButtonBase.
    return dynamic_cast<ButtonBase*>(getComponent(name, retry));
}

engine::Modifier* ScreenLayout::findModifier(const std::string& name) {
    const auto it = m_modifiers.find(name);
    return it == m_modifiers.end() ? nullptr : it->second.get();
}

engine::BltFx* ScreenLayout::findBltFx(const std::string& name) {
    const auto it = m_bltFxs.find(name);
    return it == m_bltFxs.end() ? nullptr : it->second.get();
}

void ScreenLayout::hideComponent(const std::string& name) {
    if (engine::Component* component = getComponent(name, true)) {
        // Hiding sets the visible bit in suppressedFlags, and showComponent clears that bit; an
        // unknown name does nothing.
        component->suppressedFlags |= engine::kFlagVisible;
    }
}

void ScreenLayout::showComponent(const std::string& name) {
    if (engine::Component* component = getComponent(name, true)) {
        component->suppressedFlags &= ~engine::kFlagVisible;
    }
}

void ScreenLayout::fireAction(const std::string& action) {
    // A listener may release the layout, or change the action text, while it is told.
    const engine::Ref<ScreenLayout> hold = holdIfCounted(this);
    const std::string name = action;
    actionSignal.emit(name);
}

void ScreenLayout::onButtonClicked(ButtonBase* button) {
    engine::Scene* scene = engine::Scene::getCurrentScene();
    // A click counts only when the current scene accepts input for the layout or for the button
    // itself; with no scene it is ignored.
    if (!scene || !(scene->isInputAllowed(this) || scene->isInputAllowed(button))) {
        return;
    }
    const engine::Ref<ScreenLayout> hold = holdIfCounted(this);
    const auto it = m_buttonActions.find(button);
    if (it != m_buttonActions.end()) {
        // The action is copied before firing, because a listener may re-register the button and
        // change the map entry.
        const std::string action = it->second;
        fireAction(action);
    }
}

void ScreenLayout::onKey(int keyCode) {
    engine::Scene* scene = engine::Scene::getCurrentScene();
    if (!scene || !scene->isInputAllowed(this)) {
        return;
    }
    const engine::Ref<ScreenLayout> hold = holdIfCounted(this);
    // When Enter or Escape has its action set, only that action fires and the method returns, so
    // bindings made for these keys are skipped. With the action empty, the key falls through to
    // the bindings.
    if (keyCode == kKeyEnter && !m_defaultAction.empty()) {
        fireAction(std::string(m_defaultAction));
        return;
    }
    if (keyCode == kKeyEscape && !m_cancelAction.empty()) {
        fireAction(std::string(m_cancelAction));
        return;
    }
    // A copy: listeners may rebind keys while this press is handled.
    const std::map<int, std::set<std::string>> bindings = m_keyActions;
    const auto it = bindings.find(keyCode);
    if (it == bindings.end()) {
        return;
    }
    for (const std::string& action : it->second) {
        fireAction(action);
    }
}

void ScreenLayout::setInteractive(bool on) {
    if (engine::gEngine) {
        // Disconnecting first keeps at most one connection however often this is called.
        engine::gEngine->keyDownSignal.disconnect(this);
        if (on) {
            engine::gEngine->keyDownSignal.connect(this, &ScreenLayout::onKey);
        }
    }
    if (on) {
        suppressedFlags &= ~engine::kFlagInteractive;
    } else {
        suppressedFlags |= engine::kFlagInteractive;
    }
    if (engine::Scene* scene = engine::Scene::getCurrentScene()) {
        scene->clearInputDescription();
    }
}
