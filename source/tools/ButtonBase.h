// ButtonBase: the clickable widget whose clicked signal screens turn into actions. Only the signal
// and the click are here, so that layouts can hold and bind buttons; the mouse states, looks,
// sounds and scale animation come with the widgets.
#pragma once

#include "engine/Container.h"
#include "engine/sigslot.h"

#include <string>

class ButtonBase : public engine::Container {
public:
    ButtonBase();
    ~ButtonBase() override;

    std::string getClassName() override { return "ButtonBase"; }

    // Emits the clicked signal with this button.
    virtual void click();

    sigslot::signal1<ButtonBase*> clickedSignal;
};
