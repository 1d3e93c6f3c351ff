// The options dialog's refresh and its buttons.
#include "game/shell/VelmarisOptionScreen.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisUserData.h"
#include "tools/CheckBox.h"
#include "tools/TextItem.h"

namespace {

// The words that answer "Reset tips": shown once the tips are reset, until the dialog is opened again.
constexpr const char* kTipsResetText = "tipsResetText";

} // namespace

// Defaulted out of line, so the destructor is emitted with this file rather than in every place
// that includes the header.
VelmarisOptionScreen::~VelmarisOptionScreen() = default;

// Searches with getComponent(name, true); the result is null both when nothing has that name and
// when the component found is not a CheckBox, so callers test it before use.
CheckBox* VelmarisOptionScreen::findCheckBox(const std::string& name) {
    return dynamic_cast<CheckBox*>(getComponent(name, true));
}

// A box whose subsystem is unavailable takes no clicks, is drawn at 0.8 opacity and is always left
// unticked, whatever the stored option says; a missing box is skipped.
void VelmarisOptionScreen::showAvailable(const std::string& name, bool available, bool ticked) {
    CheckBox* const box = findCheckBox(name);
    if (!box) {
        return;
    }
    box->setInteractive(available);
    box->setOpacity(available ? 1.0f : 0.8f);
    box->setChecked(available && ticked);
}

void VelmarisOptionScreen::refresh() {
    // Nothing is refreshed until both setOptions and setApp have supplied their pointers.
    if (!m_options || !m_app) {
        return;
    }
    // With sound enabled in the options but the sound system not started, the box ends up unticked
    // and inert: available is false, so available && ticked is false.
    showAvailable("soundOptionCheck", m_app->isSoundStarted(), m_options->getSoundEnabled());
    showAvailable("musicOptionCheck", m_app->isMusicStarted(), m_options->getMusicEnabled());
    // A dimmed box alone does not say why it takes no click.
    engine::setShown(getComponent("noSoundText", true), !m_app->isSoundStarted() || !m_app->isMusicStarted());
    if (engine::gEngine) {
        const bool fullScreen = engine::gEngine->isFullScreen();
        if (CheckBox* const box = findCheckBox("fullScreenOptionCheck")) {
            box->setChecked(fullScreen);
        }
        // The options take the engine's actual mode, so a later save writes the window state the
        // player really has rather than a stale stored value.
        m_options->setFullScreen(fullScreen);
    }
    if (CheckBox* const box = findCheckBox("customCursorOptionCheck")) {
        box->setChecked(m_options->getUseCustomCursor());
    }
    if (CheckBox* const box = findCheckBox("timerTextOptionCheck")) {
        box->setChecked(m_options->getShowTimerText());
    }
    // The button handler is connected here rather than at construction, so clicks reach onButton
    // only after the first refresh; the flag keeps repeated refreshes from connecting it again.
    if (!m_connected) {
        actionSignal.connect(this, &VelmarisOptionScreen::onButton);
        m_connected = true;
    }
    if (TextItem* const version = getTextItem("VersionText", true); version && engine::gEngine) {
        version->setString("Version " + engine::gEngine->getVersionString());
    }
    // With no current user the tooltip box keeps whatever state it already had.
    VelmarisUserData* const user = m_app->getUserData();
    if (CheckBox* const box = findCheckBox("showTooltipCheckBox"); box && user) {
        box->setChecked(user->showTooltips);
    }
    // The answer to "Reset tips" belongs to the visit that asked for it.
    engine::setShown(getComponent(kTipsResetText, true), false);
}

// Repeats refresh's full-screen sync for callers that only need that part, then hides the whole
// full-screen group when the engine reports that windowed mode is unavailable.
void VelmarisOptionScreen::updateFullScreenControls() {
    if (!engine::gEngine) {
        return;
    }
    const bool fullScreen = engine::gEngine->isFullScreen();
    if (CheckBox* const box = findCheckBox("fullScreenOptionCheck")) {
        box->setChecked(fullScreen);
    }
    if (m_options) {
        m_options->setFullScreen(fullScreen);
    }
    if (engine::gEngine->isWindowedModeUnavailable()) {
        hideComponent("fullscreenOptionGrp");
    } else {
        showComponent("fullscreenOptionGrp");
    }
}

void VelmarisOptionScreen::onButton(const std::string& action) {
    // Every branch writes through the options or the app, so a click before both are set is
    // ignored.
    if (!m_options || !m_app) {
        return;
    }
    CheckBox* box = nullptr;
    if (action == "credits") {
        m_app->showCredits();
    } else if (action == "toggleSound") {
        // Each toggle copies the box's current tick into the options, passes the options' value on
        // to the app where there is a live effect, and saves straight away.
        if ((box = findCheckBox("soundOptionCheck"))) {
            m_options->setSoundEnabled(box->isChecked());
            m_app->setSoundEnabled(m_options->getSoundEnabled());
            m_options->save();
        }
    } else if (action == "toggleMusic") {
        if ((box = findCheckBox("musicOptionCheck"))) {
            m_options->setMusicEnabled(box->isChecked());
            m_app->setMusicEnabled(m_options->getMusicEnabled());
            m_options->save();
        }
    } else if (action == "toggleFullScreen") {
        if ((box = findCheckBox("fullScreenOptionCheck"))) {
            // The full-screen choice goes through the app instead of being set here; the save then
            // writes whatever m_options holds afterwards.
            m_app->updateFullScreenOption(box->isChecked());
            m_options->save();
        }
    } else if (action == "togglecustomCursor") {
        if ((box = findCheckBox("customCursorOptionCheck"))) {
            m_options->setUseCustomCursor(box->isChecked());
            m_options->save();
        }
    } else if (action == "toggleTimerText") {
        if ((box = findCheckBox("timerTextOptionCheck"))) {
            m_options->setShowTimerText(box->isChecked());
            m_options->save();
        }
    } else if (action == "resettooltips") {
        if (VelmarisUserData* const user = m_app->getUserData()) {
            user->resetSeenTooltips();
            if (CheckBox* const tooltips = findCheckBox("showTooltipCheckBox")) {
                tooltips->setChecked(true);
                user->showTooltips = true;
                user->persist();
            }
            // Nothing else on the dialog changes when the tips were on already: the player is told it worked.
            engine::setShown(getComponent(kTipsResetText, true), true);
        }
    }
    // Tested apart from the chain above; no earlier action has this name, so it behaves like one
    // more branch. Switching tips off also hides a visible "Reset tips" answer, so that the answer
    // is not left next to an unticked box.
    if (action == "toggleTooltips") {
        VelmarisUserData* const user = m_app->getUserData();
        if (CheckBox* const tooltips = findCheckBox("showTooltipCheckBox"); tooltips && user) {
            user->showTooltips = tooltips->isChecked();
            user->persist();
            if (!user->showTooltips) {
                engine::setShown(getComponent(kTipsResetText, true), false);
            }
        }
    }
}
