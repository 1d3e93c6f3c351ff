// The shell's screens, built once the initial data set has loaded: window overlay, title menu, the credits
// journal, the user screens, options, the quit question and the high-score journal with its two tables; with
// their buttons and the user switch.
#include "data/DataAccess.h"
#include "data/classes/HighScoreClasses.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PersistKey.h"
#include "game/progression/VelmarisJournal.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisOptionScreen.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisUserData.h"
#include "plat/Desktop.h"
#include "tools/BassMusicPlayer.h"
#include "tools/HighScoreScreen.h"
#include "tools/LayoutSource.h"
#include "tools/MouseCursorMgr.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"
#include "tools/Transition.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The same fade is given as both the entering and the leaving transition; the local Ref holds it
// only for the length of this call.
void setFadeTransitions(GenericScreen& screen, float seconds) {
    const engine::Ref<Transition> fade(new FadeTransition(seconds));
    screen.setTransitions(fade.get(), fade.get());
}

// A layout without the named item is left unchanged, so each version label is optional per layout.
void setTextIfPresent(GenericScreen& screen, const std::string& name, const std::string& text) {
    if (TextItem* const item = screen.getTextItem(name, true)) {
        item->setString(text);
    }
}

// The shell's screens are the player's only ways through the title, and one built from no layout opens as an empty
// screen that nothing closes: a missing one ends the program, naming the file and the application key it was read
// from.
void requireShellLayout(const VelmarisAppClass& appClass, const ScreenLayout* screen, const char* key,
                        const std::string& file) {
    // Only a screen that was built is checked; the layout's source key is made from the
    // APPLICATION section, the application class's name and the given layout key.
    if (screen) {
        checkLayout(*screen, LayoutSource::key("APPLICATION", appClass.name, key), file);
    }
}

} // namespace

// Runs once, from the loading state after the data set has been pushed. The order matters: the
// title menu must exist before its user-name text is looked up, each screen is checked right after
// it is built, and the title state is entered before the user manager may open name entry over it.
void VelmarisApp::createScreens() {
    const VelmarisAppClass& c = *getDataClass();
    Theme* const theme = getTheme();
    setViewMode("normal", true);

    m_windowOverlay = new GenericScreen(c.windowOverlayLayout, theme);
    requireShellLayout(c, m_windowOverlay.get(), "windowoverlayout", c.windowOverlayLayout);
    m_windowOverlay->setInputFocus(true, false, true, false);
    m_windowOverlay->actionSignal.connect(this, &VelmarisApp::onWindowOverlayButton);
    // The overlay is built and wired even when the scene has no windowoverlay layer; it is only
    // added to the scene when that layer exists.
    if (engine::Container* const layer = m_scene->getLayer("windowoverlay")) {
        layer->addChild(m_windowOverlay.get());
    }
    updateRestoreButton();

    m_mainMenu = new GenericScreen(c.mainMenuLayout, theme);
    requireShellLayout(c, m_mainMenu.get(), "mainmenulayout", c.mainMenuLayout);
    m_mainMenu->actionSignal.connect(this, &VelmarisApp::onTitleButton);
    setFadeTransitions(*m_mainMenu, 1.0f);

    // The journal can come back null; then there is no credits page, and showCredits pushes
    // nothing.
    m_creditsJournal = createNakedJournal(&VelmarisApp::onCreditsButton);
    if (m_creditsJournal) {
        const engine::Ref<GenericScreen> credits(new GenericScreen(kCreditsLayout, theme));
        // Unlike the shell layouts, the credits layout is checked unconditionally, against the
        // credits source key for this application class.
        checkLayout(*credits, layouts::kCredits.source(c.name), kCreditsLayout);
        m_creditsJournal->addPage(credits.get(), false);
    }

    // This may be null when the menu layout has no such item; setUser checks for that before
    // writing the name.
    m_currentUserNameText = m_mainMenu->getTextItem("currentUserName", true);
    // Without options, the custom cursor and full-screen setting keep whatever state they had.
    if (m_options) {
        m_cursorMgr->setCustomCursorEnabled(m_options->getUseCustomCursor());
        updateFullScreenOption(m_options->getFullScreen());
    }
    setTextIfPresent(*m_mainMenu, "dbgbuild", getVersionText());

    m_userManager = new VelmarisUserManager();
    // The three user screens are made inside init, so they can only be checked after it.
    m_userManager->init(this, c.userSelectLayout, c.userDeleteLayout, c.userEntryLayout);
    requireShellLayout(c, m_userManager->getSelectScreen(), "userselectlayout", c.userSelectLayout);
    requireShellLayout(c, m_userManager->getDeleteScreen(), "userdeletelayout", c.userDeleteLayout);
    requireShellLayout(c, m_userManager->getEntryScreen(), "userentrylayout", c.userEntryLayout);
    // Picking a user reloads that user's data through setUser, and finishing the selection closes
    // the select screen.
    m_userManager->userChanged.connect(this, &VelmarisApp::setUser);
    m_userManager->selectDone.connect(this, &VelmarisApp::popUserScreen);

    m_optionScreen = new VelmarisOptionScreen();
    m_optionScreen->loadLayout(c.optionsMenuLayout, theme);
    requireShellLayout(c, m_optionScreen.get(), "optionsmenulayout", c.optionsMenuLayout);
    // The app and options are set before refresh so that refresh reads the current values; setUser
    // repeats the same three calls after a switch.
    m_optionScreen->setApp(this);
    m_optionScreen->setOptions(m_options.get());
    m_optionScreen->refresh();
    setFadeTransitions(*m_optionScreen, 0.25f);
    m_optionScreen->actionSignal.connect(this, &VelmarisApp::onOptionsButton);
    setTextIfPresent(*m_optionScreen, "revNumber", getVersionText());

    m_musicPlayer = BassMusicPlayer::getInstance();
    if (m_options) {
        setSoundEnabled(m_options->getSoundEnabled());
        setMusicEnabled(m_options->getMusicEnabled());
        m_musicCurrentVolume = m_options->getMusicEnabled() ? 0.0f : 1.0f;
    }

    m_quitConfirm = new GenericScreen(c.quitConfirmDialog, theme);
    requireShellLayout(c, m_quitConfirm.get(), "quitconfirmdialog", c.quitConfirmDialog);
    m_quitConfirm->actionSignal.connect(this, &VelmarisApp::onQuitConfirmButton);
    setFadeTransitions(*m_quitConfirm, 0.25f);

    // The journal is kept in a local Ref until it is stored in the member below. Only the untimed
    // table is a page from the start; the timed table is added by updateHeroModeButtons once hero
    // mode is unlocked.
    const engine::Ref<VelmarisJournal> highScoreJournal(createNakedJournal(&VelmarisApp::onHighScoresButton));
    m_timedHighScores = restoreHighScores("timedhighscoresrestore", "timed");
    m_untimedHighScores = restoreHighScores("untimedhighscoresrestore", "untimed");
    // This runs after both restores, so the digest covers the table names they have just written
    // back.
    if (engine::PersistKey* const key = getPersistKey()) {
        key->updateVerifyDigest();
    }
    if (highScoreJournal && m_untimedHighScores) {
        highScoreJournal->addPage(m_untimedHighScores.get(), false);
    }
    m_highScoreJournal = highScoreJournal;

    // Entering the title state pushes the main menu, updates the hero-mode buttons and sets the
    // title music.
    setState(&titleState);
    recordGameVersion();
    m_userManager->openEntryIfNoUser();
}

// Builds a journal from the "naked" class; the handler is connected only when one was made.
// Otherwise the caller gets null.
VelmarisJournal* VelmarisApp::createNakedJournal(void (VelmarisApp::*handler)(const std::string&)) {
    VelmarisJournal* const journal = instantiate<VelmarisJournal, VelmarisJournalClass>("naked", nullptr);
    if (journal) {
        journal->actionSignal.connect(this, handler);
    }
    return journal;
}

// The stored string, or an empty one when there is no key or nothing stored, goes to
// restoreInstance with defaultClass under the application root. The table's own key name is
// written back under valueName, so the next start finds the same table.
HighScoreScreen* VelmarisApp::restoreHighScores(const std::string& valueName, const std::string& defaultClass) {
    engine::PersistKey* const key = getPersistKey();
    const std::string stored = key ? key->getString(valueName, "") : std::string();
    HighScoreScreen* const table =
        restoreInstance<HighScoreScreen, HighScoreScreenClass>(stored, defaultClass, DataAccess::kApplicationRoot);
    if (!table) {
        return nullptr;
    }
    table->actionSignal.connect(this, &VelmarisApp::onHighScoresButton);
    if (key && table->getPersistKey()) {
        key->setString(valueName, table->getPersistKey()->getName());
    }
    return table;
}

// Closes every shell screen that can stand over the title before a game starts. The main menu
// itself is left in place.
void VelmarisApp::popShellScreens() {
    popScreen(m_optionScreen.get());
    popScreen(m_highScoreJournal.get());
    if (m_userManager) {
        popScreen(m_userManager->getSelectScreen());
    }
    popScreen(m_creditsJournal.get());
    popScreen(m_quitConfirm.get());
}

void VelmarisApp::onTitleButton(const std::string& action) {
    // The title menu is on screen again while the game slides back to it; until the game mode is dropped its
    // buttons would start a second game or open screens over the one that is ending.
    if (m_gameMode) {
        return;
    }
    // Only "startheromode" passes true to startGameMode; story mode passes false.
    if (action == "startstorymode" || action == "startheromode") {
        // A game is kept under its player: on the first start the name entry opens a frame after the title, and a
        // Play pressed in between waits for a player rather than start a game that has nowhere to be kept.
        if (!m_userData) {
            if (m_userManager) {
                m_userManager->openEntryIfNoUser();
            }
            return;
        }
        popShellScreens();
        startGameMode(action == "startheromode");
    } else if (action == "optionsmenu") {
        // Opening options, high scores, credits or the user screens cancels a pending quit and
        // drops the quit question first.
        m_quitRequested = false;
        popScreen(m_quitConfirm.get());
        // The options screen is refreshed and its full-screen controls are updated before the
        // push, so it opens showing the current values.
        m_optionScreen->refresh();
        m_optionScreen->updateFullScreenControls();
        pushScreen(m_optionScreen.get(), true, false, true);
    } else if (action == "highscores") {
        m_quitRequested = false;
        popScreen(m_quitConfirm.get());
        openHighScores();
    } else if (action == "moregames") {
        visitUrl();
    } else if (action == "credits") {
        m_quitRequested = false;
        popScreen(m_quitConfirm.get());
        showCredits();
    } else if (action == "creditsdone") {
        popScreen(m_creditsJournal.get());
    } else if (action == "quit") {
        requestClose();
    } else if (action == "heromodelocked") {
        showHeroModeLockedHint();
    } else if (action == "manageusers") {
        m_quitRequested = false;
        popScreen(m_quitConfirm.get());
        if (m_userManager) {
            pushScreen(m_userManager->getSelectScreen(), true, false, true);
        }
    }
}

// The URL comes from the options, or is empty without them. An injected opener is used before the
// system one. The callback handed to ::visitUrl emits the engine's minimize signal when called.
// Only a BadUrl outcome is shown to the player.
void VelmarisApp::visitUrl() {
    const std::string url = m_options ? m_options->getVisitURL() : std::string();
    const UrlOpener opener = m_urlOpener ? m_urlOpener : systemUrlOpener();
    const VisitUrlOutcome outcome = ::visitUrl(url, opener, [this] {
        if (m_engine) {
            m_engine->minimizeSignal.emit();
        }
    });
    if (outcome == VisitUrlOutcome::BadUrl) {
        plat::messageBox("Bad URL", "Bad URL");
    }
}

// The old user's data is saved first, because afterwards the user root points at the new user's
// key, for example "users\\Ann". The new user's "data" instance is then restored from there. The
// menu text, welcome, options screen and hero buttons are refreshed to match.
void VelmarisApp::setUser(std::string name) {
    if (m_userData) {
        m_userData->persist();
    }
    if (m_engine) {
        const engine::Ref<engine::PersistKey> key(m_engine->openAppSubPersistKey(("users\\" + name).c_str()));
        DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, key.get());
    }
    m_userData = restoreInstance<VelmarisUserData, VelmarisUserDataFactory>(
        "data", VelmarisUserDataFactory::kDefaultItemName, DataAccess::kUserRoot);
    if (m_currentUserNameText) {
        m_currentUserNameText->setString(name);
    }
    updateWelcomeText();
    if (m_optionScreen) {
        m_optionScreen->setApp(this);
        m_optionScreen->setOptions(m_options.get());
        m_optionScreen->refresh();
    }
    updateHeroModeButtons();
}

void VelmarisApp::popUserScreen() {
    if (m_userManager) {
        popScreen(m_userManager->getSelectScreen());
    }
}

// Whenever there is user data this always shows "welcome" and hides "welcomeback". Without a menu
// or user data it changes nothing.
void VelmarisApp::updateWelcomeText() {
    if (!m_mainMenu || !m_userData) {
        return;
    }
    engine::setShown(m_mainMenu->getComponent("welcome", true), true);
    engine::setShown(m_mainMenu->getComponent("welcomeback", true), false);
}

// When unlocked, the enabled button is shown and interactive, the disabled one and the hint are
// hidden, and the timed table joins the journal. This runs on each title entry and each user
// switch, so the hasPage test keeps that page from being added twice. When locked, only the button
// swap happens.
void VelmarisApp::updateHeroModeButtons() {
    if (!m_mainMenu || !m_userData) {
        return;
    }
    engine::Component* const enabled = m_mainMenu->getComponent("heromodeenabled", true);
    engine::Component* const disabled = m_mainMenu->getComponent("heromodedisabled", true);
    const bool unlocked = m_userData->heroModeUnlocked;
    engine::setShown(enabled, unlocked);
    if (enabled) {
        enabled->setInteractive(unlocked);
    }
    engine::setShown(disabled, !unlocked);
    if (unlocked) {
        m_heroModeLockedHintLeft = 0.0f;
        engine::setShown(m_mainMenu->getComponent("heromodelockedhint", true), false);
    }
    if (unlocked && m_highScoreJournal && m_timedHighScores && !m_highScoreJournal->hasPage(m_timedHighScores.get())) {
        m_highScoreJournal->addPage(m_timedHighScores.get(), false);
    }
}

// Pressing again while the hint is up restarts the full countdown.
void VelmarisApp::showHeroModeLockedHint() {
    engine::Component* const hint = m_mainMenu ? m_mainMenu->getComponent("heromodelockedhint", true) : nullptr;
    if (!hint) {
        return;
    }
    engine::setShown(hint, true);
    m_heroModeLockedHintLeft = kHeroModeLockedHintSeconds;
}

// Called each title frame. For example, with 0.02 left and dt 0.05, the value reaches -0.03, is
// clamped to 0 and the hint is hidden. The clamp makes later calls return at the first test.
void VelmarisApp::stepHeroModeLockedHint(float dt) {
    if (m_heroModeLockedHintLeft <= 0.0f) {
        return;
    }
    m_heroModeLockedHintLeft -= dt;
    if (m_heroModeLockedHintLeft <= 0.0f && m_mainMenu) {
        m_heroModeLockedHintLeft = 0.0f;
        engine::setShown(m_mainMenu->getComponent("heromodelockedhint", true), false);
    }
}

void VelmarisApp::openHighScores() {
    VelmarisJournal* const journal = m_highScoreJournal.get();
    // An open journal is not pushed a second time.
    if (!journal || isScreenShown(journal)) {
        return;
    }
    // The tables' rows are not refreshed here: that would put out the highlight of the entry the game just added.
    // The story game's table is the top page, the hero game's the lowest.
    const int bottom = static_cast<int>(journal->contentHeight - journal->viewHeight);
    // For example, with content height 1500 and view height 600, bottom is 900: a story game opens
    // at 0, a hero game at min(900, 10000) = 900.
    const int position = std::min(bottom, m_lastGameWasStory ? 0 : 10000);
    // Target and position are set together, so the journal opens already at that place instead of
    // scrolling there.
    journal->scrollTarget = static_cast<float>(position);
    journal->scrollPosition = static_cast<float>(position);
    journal->updateScroll(0.01f);
    pushScreen(journal, true, false, true);
}

// The flag is cleared either way, so the table opens only on the first title entry after
// returnToTitle(true).
void VelmarisApp::openHighScoresIfDue() {
    if (m_showHighScoresOnTitle) {
        openHighScores();
    }
    m_showHighScoresOnTitle = false;
}

void VelmarisApp::showCredits() {
    if (m_creditsJournal && !isScreenShown(m_creditsJournal.get())) {
        pushScreen(m_creditsJournal.get(), true, false, true);
    }
}

void VelmarisApp::addHighScore(const std::string& userName, int score, bool untimed) {
    // A score within ten of the largest int has no multiple of ten above it that an int holds: it stays as it is.
    if (score > 0 && score % 10 != 0) {
        // Rounds up to the next multiple of ten: 1234 becomes 1234 + 10 - 4 = 1240. The sum is
        // done in 64 bits so it cannot overflow. Zero and negative scores are not changed.
        score = static_cast<int>(std::min<std::int64_t>(std::int64_t{score} + 10 - score % 10, INT_MAX));
    }
    // With no table of that kind, the score is dropped.
    HighScoreScreen* const table = untimed ? m_untimedHighScores.get() : m_timedHighScores.get();
    if (table) {
        table->addScore(score, userName);
    }
}

std::string VelmarisApp::getVersionText() const {
    char text[256];
    // For example, version "1.2" and build 345 give "Game Version: 1.2.345". snprintf cuts longer
    // text at 255 characters.
    std::snprintf(text, sizeof text, "Game Version: %s.%d", getDataClass()->gameVersion.c_str(),
                  getDataClass()->gameBuild);
    return text;
}

void VelmarisApp::recordGameVersion() {
    if (!m_options) {
        return;
    }
    // strtof keeps only the leading number: "1.25" gives 1.25, and "1.2.3" gives 1.2. The options
    // are saved at once.
    m_options->setLastVersion(std::strtof(getDataClass()->gameVersion.c_str(), nullptr));
    m_options->save();
}

void VelmarisApp::returnToTitle(bool showHighScores) {
    // The flag is read by openHighScoresIfDue when the title state is entered, after the slide
    // back.
    m_showHighScoresOnTitle = showHighScores;
    setState(&resettingToTitleState);
}

void VelmarisApp::onWindowOverlayButton(const std::string& action) {
    if (action == "fsclose") {
        requestClose();
    } else if (action == "fsrestore") {
        // The full-screen option is cleared before the restore signal goes out.
        updateFullScreenOption(false);
        if (m_engine) {
            m_engine->restoreSignal.emit();
        }
    }
}

void VelmarisApp::onOptionsButton(const std::string& action) {
    // Every other action is ignored.
    if (action == "optionsDone") {
        popScreen(m_optionScreen.get());
    }
}

void VelmarisApp::onCreditsButton(const std::string& action) {
    // Both the page's ok button and the journal's own close action close the credits.
    if (action == "ok" || action == "closejournal") {
        popScreen(m_creditsJournal.get());
    }
}

void VelmarisApp::onHighScoresButton(const std::string& action) {
    // Both ok and closejournal close the journal, whichever table page is open.
    if (action == "ok" || action == "closejournal") {
        popScreen(m_highScoreJournal.get());
    }
}
