// ScreenLayout: a component tree built from one screen-layout file, with the tables through which
// game code reaches its parts by name and hears what the player did as action names.
#pragma once

#include "engine/BltFx.h"
#include "engine/Container.h"
#include "engine/Modifier.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

#include <map>
#include <set>
#include <string>

class ButtonBase;
class TextItem;
class Theme;

class ScreenLayout : public engine::Container, public sigslot::HasSlots {
public:
    ScreenLayout();
    // Loads fileName with theme (null: none) and takes the file name as the component name.
    ScreenLayout(const std::string& fileName, Theme* theme);
    ~ScreenLayout() override;

    std::string getClassName() override { return "ScreenLayout"; }
    // Connects the key handler (once) and clears the input-off bit, or disconnects it and sets
    // the bit; either way the scene's input description is cleared.
    void setInteractive(bool on) override;
    void addChild(engine::Component* child) override { engine::Container::addChild(child); }

    virtual bool load(const std::string& fileName);
    // Adds the file's components to those already here; key actions are cleared first. False for
    // an empty name, a file that cannot be read or parsed (the error is logged with the file and
    // place) or one whose reader failed; what was registered before the failure stays.
    virtual bool loadLayout(const std::string& fileName, Theme* theme);
    // Whether the last load failed (empty name, unreadable file, reader error).
    bool hasLoadFailed() const { return m_loadFailed; }
    // The error that stopped the last load, with the file and place it came from (a picture the
    // layout names, for one); empty after a load that succeeded or found no file.
    const std::string& getLoadError() const { return m_loadError; }
    virtual void registerComponent(engine::Component* component, const std::string& name);
    virtual void registerTextItem(TextItem* item, const std::string& name);
    virtual void registerButtonAction(ButtonBase* button, const std::string& name, const std::string& action);
    virtual void setDefaultAction(const std::string& action) { m_defaultAction = action; }
    virtual void setCancelAction(const std::string& action) { m_cancelAction = action; }
    virtual void onKey(int keyCode);
    virtual void addKeyAction(int keyCode, const std::string& action);
    virtual void clearKeyActions() { m_keyActions.clear(); }
    virtual void fireAction(const std::string& action);

    void registerGroup(engine::Container* group, const std::string& name);
    // The first definition under a name stays.
    void registerModifier(engine::Modifier* modifier, const std::string& name);
    void registerBltFx(engine::BltFx* fx, const std::string& name);

    // Exact name first; with retry the lower-cased name, and a hit is then also remembered under
    // the name as asked. Null when nothing is found.
    engine::Component* getComponent(const std::string& name, bool retry);
    engine::Container* getGroup(const std::string& name, bool retry);
    TextItem* getTextItem(const std::string& name, bool retry);
    // The component of that name when it is a button, else null; the same retry rule.
    ButtonBase* getButton(const std::string& name, bool retry);
    engine::Modifier* findModifier(const std::string& name);
    engine::BltFx* findBltFx(const std::string& name);
    void hideComponent(const std::string& name);
    void showComponent(const std::string& name);

    void onButtonClicked(ButtonBase* button);

    const std::string& getDefaultAction() const { return m_defaultAction; }
    const std::string& getCancelAction() const { return m_cancelAction; }
    const std::map<int, std::set<std::string>>& getKeyActions() const { return m_keyActions; }

    sigslot::signal1<const std::string&> actionSignal;
    int screenSize[2] = {0, 0};

private:
    std::map<ButtonBase*, std::string> m_buttonActions;
    std::map<std::string, engine::Ref<engine::Container>> m_groups;
    std::map<std::string, engine::Ref<TextItem>> m_textItems;
    // Counted, unlike the tree's own view: a component a composite group bakes and drops, or game
    // code removes, must not leave a dangling entry behind.
    std::map<std::string, engine::Ref<engine::Component>> m_components;
    std::map<int, std::set<std::string>> m_keyActions;
    std::string m_defaultAction;
    std::string m_cancelAction;
    std::map<std::string, engine::Ref<engine::Modifier>> m_modifiers;
    std::map<std::string, engine::Ref<engine::BltFx>> m_bltFxs;
    bool m_loadFailed = false;
    std::string m_loadError;
};
