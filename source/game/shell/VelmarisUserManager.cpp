// The user screens' actions. Screens are pushed and popped at the next update, never from inside the
// button handler of the screen concerned.
#include "game/shell/VelmarisUserManager.h"

#include "data/PrintLog.h"
#include "game/shell/UserList.h"
#include "game/shell/UserName.h"
#include "tools/EditBox.h"
#include "tools/TextItem.h"
#include "tools/Transition.h"

#include <string_view>

namespace {

// Set by the constructor and cleared only by the destructor of that same manager.
// getCurrentUserName returns the empty text while it is null.
VelmarisUserManager* gInstance = nullptr;

} // namespace

// Only the first "%s" is replaced: "Delete %s? (%s)" with "Ann" gives "Delete Ann? (%s)". A
// template without "%s" comes back unchanged.
std::string fillConfirmation(const std::string& confirmTemplate, const std::string& name) {
    const size_t at = confirmTemplate.find("%s");
    if (at == std::string::npos) {
        return confirmTemplate;
    }
    return confirmTemplate.substr(0, at) + name + confirmTemplate.substr(at + 2);
}

VelmarisUserManager* VelmarisUserManager::getInstance() {
    return gInstance;
}

VelmarisUserManager::VelmarisUserManager() : m_node(new engine::Container()) {
    gInstance = this;
}

VelmarisUserManager::~VelmarisUserManager() {
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

void VelmarisUserManager::init(IUserScreenHost* host, const std::string& selectLayout, const std::string& deleteLayout,
                               const std::string& entryLayout) {
    m_host = host;
    UserList& list = getUserList();
    // The list is loaded before the select screen is built from it.
    list.load();
    Theme* const theme = host ? host->getTheme() : nullptr;
    // Each screen gets its own fade and uses it for both entering and leaving.
    const engine::Ref<Transition> selectFade(new FadeTransition(kTransitionSeconds));
    const engine::Ref<Transition> deleteFade(new FadeTransition(kTransitionSeconds));
    const engine::Ref<Transition> entryFade(new FadeTransition(kTransitionSeconds));

    m_selectScreen = new GenericUserSelectScreen(selectLayout, theme, list);
    m_selectScreen->init();
    m_selectScreen->setTransitions(selectFade.get(), selectFade.get());
    m_selectScreen->actionSignal.connect(this, &VelmarisUserManager::onButton);
    // All three screens start non-interactive.
    m_selectScreen->setInteractive(false);
    if (engine::ListBox* const box = m_selectScreen->getListBox()) {
        box->activatedSignal.connect(this, &VelmarisUserManager::onListDoubleClick);
    }

    m_deleteScreen = new GenericScreen(deleteLayout, theme);
    m_deleteScreen->setTransitions(deleteFade.get(), deleteFade.get());
    m_deleteScreen->actionSignal.connect(this, &VelmarisUserManager::onButton);
    m_deleteScreen->setInteractive(false);
    // The delete text as laid out is kept as a template, so each confirmation is filled from the
    // original and not from the previous name.
    m_confirmString = m_deleteScreen->getTextItem("confirmString", true);
    m_confirmTemplate = m_confirmString ? m_confirmString->getString() : std::string();

    m_entryScreen = new GenericScreen(entryLayout, theme);
    m_entryScreen->setTransitions(entryFade.get(), entryFade.get());
    m_entryScreen->actionSignal.connect(this, &VelmarisUserManager::onButton);
    m_entryScreen->setInteractive(false);
    if (EditBox* const entry = getNameEntry()) {
        // A typed "\" could never make a valid name; the box refuses it at once.
        entry->setRefusedCharacters("\\/");
    }
    if (engine::Component* const ok = m_entryScreen->getComponent(kOkButton, true)) {
        // OK's laid-out position is remembered so prepareEntry can move the button back after
        // centring it.
        m_okPlace = ok->getPosition();
    }

    m_node->addChild(m_selectScreen.get());
    m_node->addChild(m_deleteScreen.get());
    m_node->addChild(m_entryScreen.get());
}

EditBox* VelmarisUserManager::getNameEntry() {
    return m_entryScreen ? dynamic_cast<EditBox*>(m_entryScreen->getComponent("nameEntry", true)) : nullptr;
}

void VelmarisUserManager::followCurrentRow() {
    if (engine::ListBox* const box = m_selectScreen ? m_selectScreen->getListBox() : nullptr) {
        // The list row follows the list's current user, and the buttons are refreshed to match.
        box->selectedRow = getUserList().getCurrentIndex();
    }
    if (m_selectScreen) {
        m_selectScreen->refreshButtons();
    }
}

void VelmarisUserManager::onEntryDone() {
    UserList& list = getUserList();
    EditBox* const entry = getNameEntry();
    // The typed text is trimmed; a missing box gives the empty name.
    const std::string name = username::trim(entry ? entry->text : std::string());
    // A name that matches an existing profile only makes that profile current, without emitting
    // userChanged here. update() reports the change if the selected name differs from the last one
    // reported.
    const int existing = list.findUser(name);
    // refusal starts as the empty-name message and switches to the refused message once a nonblank
    // new name is tried. It is shown only if the list is still empty afterwards.
    const char* refusal = kNameEmptyText;
    if (existing >= 0) {
        list.setCurrentUser(existing);
        followCurrentRow();
    } else if (!name.empty()) {
        refusal = kNameRefusedText;
        // Without a box, the check receives 0 as the maximum length.
        const username::NameCheck check = username::check(name, entry ? entry->getMaxLength() : 0);
        if (check != username::NameCheck::Ok) {
            printLog("No profile made for \"%s\": the name %s\n", name.c_str(), username::describe(check));
        } else if (list.addUser(new UserInfo(name))) {
            // m_lastReported is set before emitting, so update() does not report the same name a
            // second time.
            m_lastReported = list.getCurrentName();
            userChanged.emit(m_lastReported);
            followCurrentRow();
        }
    }
    // With at least one profile the entry closes whatever became of the typed name; a refused name
    // is then only logged.
    if (list.getCount() == 0) {
        // The entry stays: the player is told why nothing happened.
        showEntryMessage(refusal);
        return;
    }
    if (entry) {
        entry->setString("");
        entry->setInteractive(false);
    }
    // The pop is scheduled for the next update rather than done inside this button handler.
    m_screenToPop = m_entryScreen;
    m_entryScreen->setInteractive(false);
}

void VelmarisUserManager::showEntryMessage(const char* shown) {
    for (const char* name : {kNameEmptyText, kNameRefusedText}) {
        if (engine::Component* const message = m_entryScreen ? m_entryScreen->getComponent(name, true) : nullptr) {
            // Compared by content, not by pointer, so each message is shown only when its name
            // equals shown.
            engine::setShown(message, shown != nullptr && std::string_view(name) == shown);
        }
    }
}

void VelmarisUserManager::prepareEntry() {
    if (EditBox* const entry = getNameEntry()) {
        entry->setInteractive(true);
    }
    showEntryMessage(nullptr);
    // With no profile the entry cannot be left, so it offers no way out.
    if (engine::Component* const cancel = m_entryScreen ? m_entryScreen->getComponent(kCancelButton, true) : nullptr) {
        // The way out is both hidden and made inert while the list is empty.
        const bool cancellable = getUserList().getCount() > 0;
        engine::setShown(cancel, cancellable);
        cancel->setInteractive(cancellable);
        if (engine::Component* const ok = m_entryScreen->getComponent(kOkButton, true)) {
            // OK alone sits midway on x at its own y. For example, OK laid out at x 100 and cancel
            // at x 300 gives x 200.
            const engine::Vector2<float> alone((m_okPlace.x + cancel->getPosition().x) * 0.5f, m_okPlace.y);
            ok->setPosition(cancellable ? m_okPlace : alone);
        }
    }
}

void VelmarisUserManager::onButton(const std::string& action) {
    UserList& list = getUserList();
    if (action == "userEntryDone") {
        onEntryDone();
    } else if (action == "userEntryCancel") {
        if (list.getCount() > 0) {
            m_screenToPop = m_entryScreen;
            m_entryScreen->setInteractive(false);
        }
    } else if (action == "userSelectNew") {
        // No entry is opened when the list is full or either screen is missing.
        if (!m_entryScreen || !m_selectScreen || m_selectScreen->isListFull()) {
            return;
        }
        prepareEntry();
        m_screenToPush = m_entryScreen;
        // From New the entry is pushed as a popup over the select screen; openEntryIfNoUser pushes
        // it as a normal screen.
        m_pushAsPopup = true;
    } else if (action == "userSelectDelete") {
        if (m_confirmString && m_selectScreen) {
            // Filled with the name selected at the moment Delete is pressed.
            m_confirmString->setString(fillConfirmation(m_confirmTemplate, m_selectScreen->getSelectedUserName()));
        }
        m_screenToPush = m_deleteScreen;
        m_pushAsPopup = false;
    } else if (action == "deleteUserYes") {
        // The pop is scheduled and the deletion happens at once. If nothing is then selected, the
        // entry is scheduled to be pushed after that pop in the same update.
        m_screenToPop = m_deleteScreen;
        if (m_selectScreen) {
            m_selectScreen->deleteSelected();
        }
        openEntryIfNoUser();
    } else if (action == "deleteUserNo") {
        m_screenToPop = m_deleteScreen;
    } else if (action == "userSelectCancel") {
        // Cancel ends selection without calling selectCurrent.
        selectDone.emit();
    } else if (action == "userSelectDone") {
        if (m_selectScreen) {
            m_selectScreen->selectCurrent();
        }
        selectDone.emit();
    }
}

void VelmarisUserManager::onListDoubleClick(int) {
    if (m_host) {
        m_host->playSound("menuclick");
    }
    // A double-click acts as Done, with the click sound played first.
    onButton("userSelectDone");
}

void VelmarisUserManager::openEntryIfNoUser() {
    // Does nothing while a name is selected or when there is no select screen.
    if (!m_selectScreen || !m_selectScreen->getSelectedUserName().empty()) {
        return;
    }
    // The select screen stops taking input while the entry lies over it.
    m_selectScreen->setInteractive(false);
    prepareEntry();
    m_screenToPush = m_entryScreen;
    m_pushAsPopup = false;
}

void VelmarisUserManager::update() {
    // The pop runs before the push, so in one update the delete screen can leave and the entry
    // arrive. The local Ref keeps the screen alive after the member is cleared.
    if (m_screenToPop) {
        const engine::Ref<GenericScreen> screen = m_screenToPop;
        m_screenToPop = nullptr;
        if (m_host) {
            m_host->popScreen(screen.get());
        }
    }
    if (m_screenToPush) {
        const engine::Ref<GenericScreen> screen = m_screenToPush;
        m_screenToPush = nullptr;
        if (m_host) {
            m_host->pushScreen(screen.get(), m_pushAsPopup);
        }
    }
    if (!m_selectScreen) {
        return;
    }
    const std::string selected = m_selectScreen->getSelectedUserName();
    // A selection change made in the select screen is made current and reported once; a name
    // already reported is not reported again.
    if (!selected.empty() && selected != m_lastReported) {
        m_selectScreen->selectCurrent();
        m_lastReported = selected;
        userChanged.emit(selected);
    }
}
