// The chapter map's states, the player's actions on it and the figure's walk along the path.
#include "data/classes/ProgressionClasses.h"
#include "engine/AnimatedImage.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Path.h"
#include "game/IGameAppServices.h"
#include "game/progression/IGameMode.h"
#include "game/progression/MapKeypoint.h"
#include "game/progression/VelmarisMap.h"
#include "simplesound/SoundHandle.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kClosingSpeedUp = 10.0f;
constexpr float kWalkingSoundFadeOut = 0.5f;
constexpr float kSecondClickWindow = 0.5f;
constexpr const char* kSelectSuffix = "_select";
constexpr const char* kReturnButton = "returntomainmenubutton";
// The button that plays the lit site's chapter, as a second click on its ring would; it shows once a site is lit.
constexpr const char* kPlayButton = "playbutton";
// A site's picture "<keypoint>_lit" marks the site picked on the chapter select, which "playbutton" plays: the
// ring's own hover look follows the pointer, so it cannot tell which site is picked.
constexpr const char* kLitSuffix = "_lit";

// The fraction of a fade after elapsed seconds; a fade of no length is over at once.
float fadeFraction(float elapsed, float fadeTime) {
    // Example: 0.25 s of a 0.5 s fade gives 0.5; a zero or negative fadeTime returns 1 at once.
    return fadeTime > 0.0f ? std::clamp(elapsed / fadeTime, 0.0f, 1.0f) : 1.0f;
}

// Moves value towards target by at most step, stopping exactly on it.
float approach(float value, float target, float step) {
    const float distance = target - value;
    // Written as a negated test so that a NaN distance also lands on the target. Example: 0.2
    // towards 0.5 by 0.1 gives 0.3, while a step of 0.4 gives 0.5 exactly.
    if (!(step < std::fabs(distance))) {
        return target;
    }
    return distance > 0.0f ? value + step : value - step;
}

} // namespace

void VelmarisMap::showPlayButton(bool shown) {
    if (engine::Component* const play = screen->getComponent(kPlayButton, true)) {
        // The button's interactivity follows its visibility, so a hidden play button takes no
        // clicks.
        engine::setShown(play, shown);
        play->setInteractive(shown);
    }
}

void VelmarisMap::showLitSite(const std::string& keypoint) {
    for (const auto& [name, site] : keypoints) {
        // Every keypoint's "<name>_lit" picture is set; an empty name matches none, so every one
        // is hidden.
        engine::setShown(screen->getComponent(name + kLitSuffix, true), name == keypoint);
    }
}

void VelmarisMap::show() {
    showPlayButton(false);
    // Each showing starts with no site lit and the play button hidden.
    showLitSite(std::string());
    screen->setInputFocus(true, true, false, false);
    closeRequested = false;
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        // The music pushed here is popped in MapFadingOutState::enter.
        services->pushMusic(getDataClass()->music);
    }
    setState(&fadingInState);
}

void VelmarisMap::onButton(const std::string& action) {
    std::string name = action;
    if (name == "escapekey") {
        engine::Component* const back = screen->getComponent(kReturnButton, true);
        const bool canReturn =
            back && (back->getOwnFlags() & ~back->suppressedFlags & engine::kFlagVisible) && back->getOpacity() != 0;
        name = canReturn ? "returntomain" : "ok";
    }
    if (name == "ok") {
        closeRequested = true;
        return;
    }
    if (name == "returntomain") {
        // An empty chapter tells listeners that nothing was picked; clearing the target also makes
        // getSelectedChapter return empty.
        chapterSelectedSignal.emit(std::string());
        targetKeypoint.clear();
        showLitSite(std::string());
        closeRequested = true;
        // MapShowingState sees closeRequested on its next update and moves on to fading out.
        setState(&showingState);
        return;
    }
    const size_t suffix = std::char_traits<char>::length(kSelectSuffix);
    // Actions without the "_select" suffix, including names shorter than it, are ignored.
    if (name.size() < suffix || name.compare(name.size() - suffix, suffix, kSelectSuffix) != 0) {
        return;
    }
    const std::string keypoint = name.substr(0, name.size() - suffix);
    // chapterForKeypoint is fatal for a name that is not a keypoint, so each "<name>_select"
    // action must name a keypoint.
    chapterSelectedSignal.emit(chapterForKeypoint(keypoint));
    // selectionTimer starts at -1, so the first click never counts as a second click. Example: a
    // click sets 0.5, and a repeat 0.3 s later finds 0.2 and closes the map.
    if (keypoint == targetKeypoint && !targetKeypoint.empty() && selectionTimer >= 0.0f) {
        closeRequested = true;
    } else {
        // While the jump image plays, MapMovingState holds the figure in place; the walk to the
        // new target starts after the jump ends.
        jumpImage->reset();
        jumpImage->play();
        jumpOnNextTarget = false;
        setTarget(keypoint);
        nextState = &showingState;
        // After the walk, the map returns to showing rather than to the post-move delay used by
        // advance.
        setState(&movingState);
        showPlayButton(true);
        showLitSite(targetKeypoint);
    }
    // Every select click restarts the window, including the one that closes the map.
    selectionTimer = kSecondClickWindow;
}

void VelmarisMap::MapDormantState::enter() {
    owner->screen->setInteractive(false);
    owner->setKeypointsSelectable(false);
}

void VelmarisMap::MapFadingInState::enter() {
    owner->closeRequested = false;
    owner->refreshWorldCompletion();
    elapsed = 0.0f;
}

// Turning every frame keeps the figure facing the target while the map fades in.
void VelmarisMap::MapFadingInState::update(float dt) {
    VelmarisMap& map = *owner;
    map.faceTargetKeypoint();
    elapsed += dt;
    const float fadeTime = map.getDataClass()->fadeTime;
    map.container->setOpacity(fadeFraction(elapsed, fadeTime));
    // The fade ends once elapsed passes fadeTime. Example: with fadeTime 0.5 and dt 0.2, opacity
    // goes 0.4, 0.8, then 1, and the state switches on that frame.
    if (!(elapsed <= fadeTime)) {
        map.setState(&map.showingState);
    }
}

void VelmarisMap::MapFadingInState::exit() {
    VelmarisMap& map = *owner;
    // Opacity is forced to exactly 1 whichever state follows.
    map.container->setOpacity(1.0f);
    map.screen->setInteractive(true);
    map.setKeypointsSelectable(map.getDataClass()->allowBuildingSelect);
}

void VelmarisMap::MapShowingState::enter() {
    VelmarisMap& map = *owner;
    map.screen->setInteractive(true);
    map.setKeypointsSelectable(map.getDataClass()->allowBuildingSelect);
    // The showing state is entered both after fading in and from "returntomain", so shownSignal
    // can fire more than once per showing.
    map.shownSignal.emit();
}

void VelmarisMap::MapShowingState::update(float) {
    VelmarisMap& map = *owner;
    map.faceTargetKeypoint();
    if (map.closeRequested) {
        map.setState(&map.fadingOutState);
    }
}

// The walk is chained as reveal, then pre-move delay, then moving, then nextState, here the
// post-move delay.
void VelmarisMap::MapShowingState::advance() {
    VelmarisMap& map = *owner;
    map.nextState = &map.postMoveDelayState;
    map.setState(&map.revealBuildingState);
}

void VelmarisMap::MapRevealBuildingState::enter() {
    VelmarisMap& map = *owner;
    map.showOnlyFigureImage(map.doubleJumpImage.get());
    map.doubleJumpImage->play();
    MapKeypoint* const target = map.findKeypoint(map.targetKeypoint);
    if (!target) {
        fatalErrorf("CAN'T BUILD NON EXISTENT KEYPOINT IN MAP %s", map.targetKeypoint.c_str());
    }
    // Building starts from the pre-build delay; the update below waits until the keypoint's state
    // reports it is done.
    target->setState(&target->preBuildDelayState);
}

void VelmarisMap::MapRevealBuildingState::update(float) {
    VelmarisMap& map = *owner;
    map.faceTargetKeypoint();
    MapKeypoint* const target = map.findKeypoint(map.targetKeypoint);
    if (target && target->getState() && target->getState()->isDone()) {
        map.setState(&map.preMoveDelayState);
    }
}

void VelmarisMap::MapRevealBuildingState::exit() {
    VelmarisMap& map = *owner;
    map.showOnlyFigureImage(map.walkImage.get());
    map.doubleJumpImage->reset();
    if (map.soundsAllowed) {
        // An instant build clears soundsAllowed, which silences this sound.
        playAppSound(map.getDataClass()->buildingRevealedSound);
    }
    map.revealedSignal.emit();
}

void VelmarisMap::MapPreMoveDelayState::enter() {
    delay = owner->getDataClass()->preMoveDelay;
}

void VelmarisMap::MapPreMoveDelayState::update(float dt) {
    VelmarisMap& map = *owner;
    // A close request skips the rest of the delay.
    if (map.closeRequested) {
        map.setState(&map.movingState);
        return;
    }
    delay -= dt;
    // A delay that is not a number ends at once rather than never.
    if (!(delay >= 0.0f)) {
        map.setState(&map.movingState);
    }
}

void VelmarisMap::MapMovingState::enter() {
    VelmarisMap& map = *owner;
    // The earlier handle is kept, not released, so update replays it instead of asking for a new
    // one.
    if (map.walkingSound) {
        map.walkingSound->stop();
    }
    map.walkImage->play();
}

void VelmarisMap::MapMovingState::update(float dt) {
    VelmarisMap& map = *owner;
    const VelmarisMapClass& mapClass = *map.getDataClass();
    if (map.closeRequested) {
        // While closing, time runs ten times faster, so the figure reaches its target quickly; no
        // walking sound starts.
        dt *= kClosingSpeedUp;
    } else if (map.figurePosition != map.targetPosition && !map.isJumping()) {
        if (!map.walkingSound && map.soundsAllowed && !mapClass.walkingSound.empty()) {
            if (IGameAppServices* const services = IGameAppServices::getInstance()) {
                map.walkingSound = services->playSoundHandle(mapClass.walkingSound, 1.0f, 1.0f);
            }
        } else if (map.walkingSound && !map.walkingSound->isPlaying()) {
            map.walkingSound->play();
        }
    }
    if (!map.isJumping()) {
        const float length = mapClass.path->getLength();
        // No speed, or no path to walk, puts the figure on its target at once.
        const bool walks = mapClass.moveSpeed > 0.0f && length > 0.0f;
        // The step is the distance walked divided by the path length. Example: speed 200, length
        // 1000 and dt 0.05 give 0.01; while closing, 0.1.
        const float step = walks ? std::fabs(mapClass.moveSpeed * dt / length) : 0.0f;
        map.figurePosition =
            walks && std::isfinite(step) ? approach(map.figurePosition, map.targetPosition, step) : map.targetPosition;
    }
    map.positionFigure();
    if (!map.isJumping() && map.figurePosition == map.targetPosition) {
        // A null nextState leaves the map with no state.
        map.setState(map.nextState);
    }
}

void VelmarisMap::MapMovingState::exit() {
    VelmarisMap& map = *owner;
    if (map.walkingSound && map.walkingSound->isPlaying()) {
        // The sound fades over 0.5 s before stopping, so the walk does not end abruptly.
        map.walkingSound->setFadeOut(kWalkingSoundFadeOut);
        map.walkingSound->stop();
    }
    IGameMode* const mode = IGameMode::getInstance();
    if (!map.targetKeypoint.empty() && mode) {
        // The reached keypoint's chapter becomes the game mode's last chapter played.
        mode->setLastChapterPlayed(map.chapterForKeypoint(map.targetKeypoint));
    }
    map.moveContainer->setSmoothType(0);
    map.walkImage->reset();
}

void VelmarisMap::MapPostMoveDelayState::update(float) {
    VelmarisMap& map = *owner;
    if (map.closeRequested) {
        map.setState(&map.fadingOutState);
    }
}

void VelmarisMap::MapFadingOutState::enter() {
    VelmarisMap& map = *owner;
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->popMusic();
    }
    // A close request is consumed here, so it does not carry over into the next showing.
    map.closeRequested = false;
    elapsed = 0.0f;
    finished = false;
    map.screen->setInteractive(false);
    map.setKeypointsSelectable(false);
    map.closingSignal.emit();
}

void VelmarisMap::MapFadingOutState::update(float dt) {
    VelmarisMap& map = *owner;
    elapsed += dt;
    const float fadeTime = map.getDataClass()->fadeTime;
    map.container->setOpacity(1.0f - fadeFraction(elapsed, fadeTime));
    // The finished flag makes closedSignal fire and input focus drop only once, even though
    // updates keep coming.
    if (!finished && !(elapsed <= fadeTime)) {
        finished = true;
        map.closedSignal.emit();
        map.screen->setInputFocus(false, false, false, false);
    }
}
