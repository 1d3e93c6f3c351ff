// The select screen's list box and buttons over the user list.
#include "game/shell/GenericUserSelectScreen.h"

#include "engine/DrawContext.h"
#include "game/shell/UserList.h"
#include "tools/ButtonBase.h"

GenericUserSelectScreen::GenericUserSelectScreen(const std::string& layoutFile, Theme* theme, UserList& list)
    : GenericScreen(layoutFile, theme), m_list(list) {}

GenericUserSelectScreen::~GenericUserSelectScreen() = default;

void GenericUserSelectScreen::init() {
    // The list box is looked up by name and may be absent; every method below checks m_listBox
    // first, and m_visibleRows then keeps its default of 1.
    m_listBox = dynamic_cast<engine::ListBox*>(getComponent("userList", true));
    actionSignal.connect(this, &GenericUserSelectScreen::onButtonHook);
    if (m_listBox) {
        m_listBox->setModel(new UserListModel(m_list));
        m_listBox->selectedRow = m_list.getCurrentIndex();
        // Counts the whole rows that fit, truncated: a box 250 high with rows 40 high gives 6.
        m_visibleRows = static_cast<int>(m_listBox->height / static_cast<float>(m_listBox->rowHeight()));
    }
    refreshButtons();
}

void GenericUserSelectScreen::setInteractive(bool on) {
    GenericScreen::setInteractive(on);
    // When the screen becomes interactive again, the selection and the buttons are taken afresh
    // from the list, which may have changed in the meantime.
    if (on) {
        if (m_listBox) {
            m_listBox->selectedRow = m_list.getCurrentIndex();
        }
        refreshButtons();
    }
}

void GenericUserSelectScreen::enableButton(const char* name, bool enabled) {
    ButtonBase* const button = getButton(name, true);
    if (!button) {
        return;
    }
    button->setInteractive(enabled);
    // A disabled button is darkened with an additive colour of -0.2 per channel; enabling it
    // resets the colour mode.
    if (enabled) {
        button->setColorMode(engine::kColorModeNone);
    } else {
        button->setColorMode(engine::kColorModeAdd);
        button->setColor(-0.2f, -0.2f, -0.2f);
    }
}

void GenericUserSelectScreen::refreshButtons() {
    const int count = m_list.getCount();
    // New is offered only while the list holds fewer profiles than there are visible rows, the
    // same limit that isListFull reports.
    enableButton("new", count < m_visibleRows);
    enableButton("delete", count > 0);
    enableButton("select", count > 0);
}

bool GenericUserSelectScreen::isListFull() {
    return m_list.getCount() >= m_visibleRows;
}

void GenericUserSelectScreen::selectCurrent() {
    if (m_listBox) {
        m_list.setCurrentUser(m_listBox->selectedRow);
    }
}

void GenericUserSelectScreen::deleteSelected() {
    if (m_listBox) {
        m_list.deleteUser(m_listBox->selectedRow);
        // After a delete, the selection moves to the list's current profile instead of staying on
        // the removed row.
        m_listBox->selectedRow = m_list.getCurrentIndex();
    }
    refreshButtons();
}

// Empty here; init connects it to actionSignal, and subclasses can override it.
void GenericUserSelectScreen::onButtonHook(const std::string&) {}

std::string GenericUserSelectScreen::getSelectedUserName() {
    const UserInfo* const info = m_listBox ? m_list.getUser(m_listBox->selectedRow) : nullptr;
    return info ? info->name : std::string();
}
