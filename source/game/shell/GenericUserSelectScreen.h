// GenericUserSelectScreen: the screen that lists the profiles in its "userList" box, with the buttons
// "new", "delete" and "select" enabled as the list allows.
#pragma once

#include "engine/ListBox.h"
#include "engine/Ref.h"
#include "tools/GenericScreen.h"

#include <string>

class UserList;

class GenericUserSelectScreen : public GenericScreen {
public:
    GenericUserSelectScreen(const std::string& layoutFile, Theme* theme, UserList& list);
    ~GenericUserSelectScreen() override;

    std::string getClassName() override { return "GenericUserSelectScreen"; }
    void setInteractive(bool on) override;

    // Gives the list box its model, follows the list's current profile and counts the visible rows.
    virtual void init();
    // The box's selected row becomes the current profile.
    virtual void selectCurrent();
    virtual void deleteSelected();
    virtual bool isListFull();
    virtual int getVisibleRows() { return m_visibleRows; }
    virtual void onButtonHook(const std::string& action);
    virtual void refreshButtons();

    // The name at the box's selected row, or the empty text.
    std::string getSelectedUserName();
    engine::ListBox* getListBox() const { return m_listBox.get(); }

private:
    void enableButton(const char* name, bool enabled);

    UserList& m_list;
    engine::Ref<engine::ListBox> m_listBox;
    int m_visibleRows = 1;
};
