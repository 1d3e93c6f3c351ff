// ButtonBase: a button takes part in hit tests from its construction on.
#include "tools/ButtonBase.h"

#include "engine/Ref.h"

ButtonBase::ButtonBase() {
    setFlags(engine::kFlagInteractive);
}

ButtonBase::~ButtonBase() {
    clickedSignal.disconnectAll();
}

void ButtonBase::click() {
    // A listener may drop the last reference to the button while it is told.
    const engine::Ref<ButtonBase> hold(getRefCount() > 0 ? this : nullptr);
    clickedSignal.emit(this);
}
