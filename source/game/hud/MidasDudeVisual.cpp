// The character's visuals: the shared show, hide and effect handling, and the timing of each kind.
#include "game/hud/MidasDudeVisual.h"

#include "data/MessageMap.h"
#include "data/classes/CharacterClasses.h"
#include "engine/AnimatedImage.h"
#include "engine/AnimationData.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "game/IGameAppServices.h"
#include "game/hud/MidasDude.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"
#include "tools/ThemedImage.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

Theme* currentTheme() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    return app ? app->getTheme() : nullptr;
}

} // namespace

MidasDudeVisual::MidasDudeVisual(MidasDudeVisualClass* definition, MidasDude* character)
    : m_definition(definition), m_character(character) {}

MidasDudeVisual::~MidasDudeVisual() = default;

// The group is looked up by the definition's layout element with the flag set to true; without a
// character screen the result is null, and callers must handle that.
engine::Container* MidasDudeVisual::getElementGroup() const {
    GenericScreen* const screen = m_character->getScreen();
    return screen ? screen->getGroup(m_definition->layoutElement, true) : nullptr;
}

// Tries the definition's effect attach component, then the one named by the character's data
// class, then the element's group; the result is null when there is no screen or none of the three
// exists.
engine::Component* MidasDudeVisual::findEffectStart() const {
    GenericScreen* const screen = m_character->getScreen();
    if (!screen) {
        return nullptr;
    }
    if (engine::Component* const start = screen->getComponent(m_definition->effectAttach, true)) {
        return start;
    }
    if (engine::Component* const start = screen->getComponent(m_character->getDataClass()->effectAttach, true)) {
        return start;
    }
    return getElementGroup();
}

// The layout element is shown before any effect starts, so it appears even when no effect can be
// started or the definition lists none.
void MidasDudeVisual::show() {
    if (GenericScreen* const screen = m_character->getScreen()) {
        engine::setShown(screen->getComponent(m_definition->layoutElement, true), true);
    }
    if (m_definition->effects.empty()) {
        return;
    }
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (!services) {
        return;
    }
    // The start is looked up once for all effects; with no start each effect screen is shown by
    // the services with no position given.
    engine::Component* const start = findEffectStart();
    for (const std::string& name : m_definition->effects) {
        // getOffsetTo(nullptr) gives the start's offset from the root, which becomes the effect's
        // position.
        engine::Component* const effect = start ? showFxScreenAt(*services, nullptr, name, start->getOffsetTo(nullptr))
                                                : services->showFxScreen(name, nullptr);
        // Only effects that actually started are kept, so hide stops exactly those.
        if (effect) {
            m_effects.emplace_back(effect);
        }
    }
}

void MidasDudeVisual::hide() {
    if (GenericScreen* const screen = m_character->getScreen()) {
        engine::setShown(screen->getComponent(m_definition->layoutElement, true), false);
    }
    // Without "instakillfx" the effects stop emitting and fade out by themselves.
    for (const engine::Ref<engine::Component>& effect : m_effects) {
        if (m_definition->instantEffectKill) {
            effect->setFlags(engine::kFlagRemovePending);
        }
        effect->stop();
    }
    // Dropping the references means the next show starts a fresh set of effect screens.
    m_effects.clear();
}

void MidasDudeVisual::restart() {
    // Only the timer is reset here; the subclasses call this first and then add their own
    // rewinding.
    m_timeLeft = m_definition->lifetime;
}

// ---- Image ----

void MidasDudeVisualImage::show() {
    // The base show runs first, so the element and the effects appear even when no image can be
    // made.
    MidasDudeVisual::show();
    engine::Container* const group = getElementGroup();
    if (!group) {
        return;
    }
    // The image is built on the first show that has a source and is reused by later shows.
    if (!m_image && !m_definition->source.empty()) {
        // A frame of -1 means the source is a plain themed image; any other value selects one
        // frame of a theme animation.
        if (m_definition->animationFrame == -1) {
            m_image = engine::Ref<engine::Image>(new ThemedImage(m_definition->source));
        } else if (Theme* const theme = currentTheme()) {
            engine::AnimationData* const data = theme->getAnimationData(m_definition->source);
            if (data && data->getFrameCount() > 0) {
                // A sequence name the data does not know gives a negative index, which falls back
                // to the first animation.
                int index = data->getAnimationIndex(m_definition->animationSequence);
                if (index < 0) {
                    index = 0;
                }
                const engine::AnimationData::Animation* const animation = data->getAnimation(index);
                // Data may name any frame, also one below the first.
                const int64_t frame =
                    std::clamp<int64_t>(int64_t{m_definition->animationFrame} + (animation ? animation->startFrame : 0),
                                        0, data->getFrameCount() - 1);
                m_image = engine::Ref<engine::Image>(new engine::Image(data->getFrame(static_cast<int>(frame))));
            }
        }
    }
    if (m_image) {
        group->addChild(m_image.get());
        engine::setShown(m_image.get(), true);
    }
}

void MidasDudeVisualImage::hide() {
    // The visual's own image is hidden, then the base hides the element and stops the effects.
    engine::setShown(m_image.get(), false);
    MidasDudeVisual::hide();
}

void MidasDudeVisualImage::update(float dt) {
    // Nothing here resets the time left, so once it falls below zero finishedSignal fires on every
    // later update. With a lifetime of 2 and dt 0.5, the fifth update leaves -0.5 and emits.
    m_timeLeft -= dt;
    if (m_timeLeft < 0.0f) {
        finishedSignal.emit();
    }
}

// ---- Animation ----

MidasDudeVisualAnim::MidasDudeVisualAnim(MidasDudeVisualClass* definition, MidasDude* character)
    : MidasDudeVisual(definition, character), m_playsLeft(definition->repeatCount) {}

void MidasDudeVisualAnim::show() {
    MidasDudeVisual::show();
    // The animated image is created and wired only once. When the theme cannot make it, show
    // returns with only the element and the effects shown.
    if (!m_animation) {
        if (Theme* const theme = currentTheme()) {
            m_animation = engine::Ref<engine::AnimatedImage>(theme->createAnimatedImage(m_definition->source));
        }
        if (!m_animation) {
            return;
        }
        // Playing once makes the animation stop at its end, and that stop reaches onAnimEnded,
        // which decides whether it plays again.
        m_animation->endMode = engine::AnimatedImage::kEndOnce;
        m_animation->stoppedSignal.connect(this, &MidasDudeVisualAnim::onAnimEnded);
    }
    // Without a group the animation stays unparented, and update then advances its clock.
    if (engine::Container* const group = getElementGroup()) {
        group->addChild(m_animation.get());
    }
    engine::setShown(m_animation.get(), true);
}

void MidasDudeVisualAnim::hide() {
    engine::setShown(m_animation.get(), false);
    MidasDudeVisual::hide();
}

void MidasDudeVisualAnim::restart() {
    MidasDudeVisual::restart();
    // Clearing both flags lets the new play end again and send its event again.
    m_ended = false;
    m_eventSent = false;
    // Each restart uses up one play.
    m_playsLeft -= 1.0f;
    if (m_animation) {
        // The current animation is kept and rewound to frame 0.
        m_animation->setAnimation(m_animation->getAnimationIndex(), 0);
        m_animation->play();
    }
}

void MidasDudeVisualAnim::onAnimEnded(unsigned int) {
    // The visual ends only when both the plays and the lifetime are used up. Example: with 2 plays
    // left and 3 seconds left, an end replays the animation with 1 play left and the same 3
    // seconds.
    if (m_playsLeft <= 0.0f && m_timeLeft <= 0.0f) {
        m_ended = true;
        return;
    }
    // The time left is saved because restart resets it to the full lifetime; restoring it makes
    // the lifetime run across all plays instead of per play.
    const float timeLeft = m_timeLeft;
    restart();
    m_timeLeft = timeLeft;
}

void MidasDudeVisualAnim::update(float dt) {
    // An animation that no element shows is not in the scene, which would run its clock: the visual keeps
    // its timing by running the clock itself.
    if (m_animation && !m_animation->getParent() && m_animation->isPlaying()) {
        m_animation->advance(dt);
    }
    // The timer runs even while the animation is missing or hidden.
    m_timeLeft -= dt;
    // The event goes out at most once per play: when the animation reaches the event frame, or
    // when it has ended if that frame was never seen. It needs an event name and an animation.
    if (!m_definition->animationEvent.empty() && !m_eventSent && m_animation &&
        (m_animation->getAnimationFrame() == m_definition->animationEventFrame || m_ended)) {
        m_eventSent = true;
        logGameEvent("animation " + m_definition->source + " sends " + m_definition->animationEvent);
        if (IGameAppServices* const services = IGameAppServices::getInstance()) {
            dispatchMessage(m_definition->animationEvent, services->getMessageMap());
        }
    }
    // m_ended stays set until restart, so finishedSignal fires on every update after the end.
    if (m_ended) {
        finishedSignal.emit();
    }
}

// ---- Slide show ----

MidasDudeVisualSlideShow::MidasDudeVisualSlideShow(MidasDudeVisualClass* definition, MidasDude* character)
    : MidasDudeVisual(definition, character), m_passesLeft(definition->repeatCount) {}

void MidasDudeVisualSlideShow::hide() {
    // Only the slide being shown is hidden; the made slides stay in m_slides for later passes.
    engine::setShown(m_shownImage.get(), false);
    MidasDudeVisual::hide();
}

void MidasDudeVisualSlideShow::restart() {
    MidasDudeVisual::restart();
    // Setting the timer to zero makes the next update show the first slide at once.
    m_position = 0;
    m_slideTimer = 0.0f;
    m_passesLeft -= 1.0f;
}

engine::Image* MidasDudeVisualSlideShow::slideImage(const std::string& name) {
    // operator[] inserts an empty reference for a new name, which is filled here, so each name
    // gets one image that is reused across passes.
    engine::Ref<ThemedImage>& slide = m_slides[name];
    if (!slide) {
        slide = engine::Ref<ThemedImage>(new ThemedImage(name));
    }
    return slide.get();
}

void MidasDudeVisualSlideShow::update(float dt) {
    m_slideTimer -= dt;
    if (m_slideTimer < 0.0f) {
        const std::vector<std::string>& slides = m_definition->slideShow;
        // Past the last slide, the show finishes when no passes are left and otherwise starts
        // another pass. Starting from a count of 2 with no other restart, the passes left go 2, 1,
        // 0, so three passes play before the finish. The position then stays past the end, and the
        // signal fires on every update.
        if (m_position >= slides.size()) {
            if (m_passesLeft <= 0.0f) {
                finishedSignal.emit();
            } else {
                restart();
            }
        } else {
            // Without the element the slides still advance, so the show keeps its timing.
            m_slideTimer = m_definition->lifetime;
            if (engine::Container* const group = getElementGroup()) {
                // The previous slide is taken out first, so only one slide is in the group at a
                // time.
                if (m_shownImage) {
                    group->removeChild(m_shownImage.get());
                }
                m_shownImage = slideImage(slides[m_position]);
                group->addChild(m_shownImage.get());
                logGameEvent("slide show shows " + slides[m_position]);
            }
            ++m_position;
        }
    }
    // This runs on every update, also after the finish.
    engine::setShown(m_shownImage.get(), true);
}
