// VelmarisOptionScreen: the options dialog: its check boxes show the options and the current user's tooltip
// switch, its buttons change and save them.
#pragma once

#include "tools/GenericScreen.h"

#include <string>

class CheckBox;
class VelmarisApp;
class VelmarisOptions;

class VelmarisOptionScreen : public GenericScreen {
public:
    VelmarisOptionScreen() = default;
    ~VelmarisOptionScreen() override;

    void setOptions(VelmarisOptions* options) { m_options = options; }
    void setApp(VelmarisApp* app) { m_app = app; }

    // Brings every check box and the version line up to date, and hides the answer of an earlier "Reset tips"
    // ("tipsResetText").
    void refresh();
    void updateFullScreenControls();
    void onButton(const std::string& action);

private:
    CheckBox* findCheckBox(const std::string& name);
    void showAvailable(const std::string& name, bool available, bool ticked);

    VelmarisOptions* m_options = nullptr;
    VelmarisApp* m_app = nullptr;
    bool m_connected = false;
};
