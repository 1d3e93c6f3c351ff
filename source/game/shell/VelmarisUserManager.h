// VelmarisUserManager: the three user screens (select, new-name entry, delete confirmation), their actions,
// and the report of every change of the current user.
#pragma once

#include "engine/Container.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/shell/GenericUserSelectScreen.h"
#include "tools/GenericScreen.h"

#include <string>

class EditBox;
class TextItem;
class Theme;

// What the manager asks of the application.
class IUserScreenHost {
public:
    virtual Theme* getTheme() = 0;
    // On the sky menu stack, with a new input layer.
    virtual void pushScreen(GenericScreen* screen, bool popup) = 0;
    virtual void popScreen(GenericScreen* screen) = 0;
    virtual void playSound(const std::string& name) = 0;

protected:
    IUserScreenHost() = default;
    IUserScreenHost(const IUserScreenHost&) = default;
    IUserScreenHost& operator=(const IUserScreenHost&) = default;
    ~IUserScreenHost() = default;
};

class VelmarisUserManager : public engine::Object, public sigslot::HasSlots {
public:
    static constexpr float kTransitionSeconds = 0.2f;
    // The entry's optional components: the two texts that say why a typed name made no profile, and the
    // button that leaves the entry, shown only while there is a profile to go back to.
    static constexpr const char* kNameEmptyText = "nameEmpty";
    static constexpr const char* kNameRefusedText = "nameRefused";
    static constexpr const char* kCancelButton = "cancel";
    // The button that accepts the name: alone, it stands midway between its own place and the way out's.
    static constexpr const char* kOkButton = "ok";

    // The one manager while it exists (the current user's name is known only then).
    static VelmarisUserManager* getInstance();

    VelmarisUserManager();
    ~VelmarisUserManager() override;

    // Loads the user list and builds the screens from their layouts.
    void init(IUserScreenHost* host, const std::string& selectLayout, const std::string& deleteLayout,
              const std::string& entryLayout);
    void onButton(const std::string& action);
    void onListDoubleClick(int row);
    // Schedules the entry screen when no profile is selected.
    void openEntryIfNoUser();
    // Pops and pushes what was scheduled, then reports a newly selected profile.
    void update();

    GenericUserSelectScreen* getSelectScreen() const { return m_selectScreen.get(); }
    GenericScreen* getEntryScreen() const { return m_entryScreen.get(); }
    GenericScreen* getDeleteScreen() const { return m_deleteScreen.get(); }
    engine::Container* getSceneNode() const { return m_node.get(); }

    // The current user's new name; emitted only when the change succeeded.
    sigslot::signal1<std::string> userChanged;
    sigslot::signal0 selectDone;

private:
    EditBox* getNameEntry();
    void onEntryDone();
    // Shows the entry's message of that name and hides the other; null hides both.
    void showEntryMessage(const char* shown);
    // The entry as it opens: the box takes typing, no message, and the way out only when there is one.
    void prepareEntry();
    void followCurrentRow();

    engine::Ref<GenericUserSelectScreen> m_selectScreen;
    engine::Ref<GenericScreen> m_entryScreen;
    engine::Ref<GenericScreen> m_deleteScreen;
    engine::Ref<TextItem> m_confirmString;
    std::string m_confirmTemplate;
    // Where the layout puts the entry's OK button beside the way out.
    engine::Vector2<float> m_okPlace{0.0f, 0.0f};
    engine::Ref<GenericScreen> m_screenToPop;
    engine::Ref<GenericScreen> m_screenToPush;
    bool m_pushAsPopup = false;
    std::string m_lastReported;
    engine::Ref<engine::Container> m_node;
    IUserScreenHost* m_host = nullptr;
};

// The template with its first "%s" replaced by name; no other part of it is interpreted.
std::string fillConfirmation(const std::string& confirmTemplate, const std::string& name);
