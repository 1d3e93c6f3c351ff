// The three kinds of picture the commenting character shows in the elements of his screen: a still image, an
// animation and a slide show, each with the effect screens its definition starts while it is shown.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class AnimatedImage;
class Component;
class Container;
class Image;
} // namespace engine

class MidasDude;
class MidasDudeVisualClass;
class ThemedImage;

class MidasDudeVisual : public engine::Object {
public:
    // The character is not counted: he owns his visuals.
    MidasDudeVisual(MidasDudeVisualClass* definition, MidasDude* character);
    ~MidasDudeVisual() override;

    // Clears the hidden bit of the layout element and starts the definition's effect screens.
    virtual void show();
    // Hides the layout element and stops the effects (removing them at once with "instakillfx").
    virtual void hide();
    // The time left becomes the definition's lifetime.
    virtual void restart();
    virtual void update(float dt) = 0;

    MidasDudeVisualClass* getDefinition() const { return m_definition.get(); }
    float getTimeLeft() const { return m_timeLeft; }
    // The effect screens started by the last show and not yet stopped.
    const std::vector<engine::Ref<engine::Component>>& getEffects() const { return m_effects; }

    // Emitted by the update once the visual has finished, in every update from then on.
    sigslot::signal0 finishedSignal;

protected:
    // The character screen's group named by the definition's layout element, or null.
    engine::Container* getElementGroup() const;

    engine::Ref<MidasDudeVisualClass> m_definition;
    MidasDude* m_character;
    float m_timeLeft = 1000.0f;

private:
    // Where an effect starts: "fxattach", else the class's "defaultfxattach", else the element's group.
    engine::Component* findEffectStart() const;

    std::vector<engine::Ref<engine::Component>> m_effects;
};

// A theme image, or one frame of a theme animation, shown for the lifetime.
class MidasDudeVisualImage : public MidasDudeVisual {
public:
    using MidasDudeVisual::MidasDudeVisual;

    void show() override;
    void hide() override;
    void update(float dt) override;

    engine::Image* getImage() const { return m_image.get(); }

private:
    engine::Ref<engine::Image> m_image;
};

// A theme animation played once per play, "repeatcount" plays at least and until the lifetime has passed.
class MidasDudeVisualAnim : public MidasDudeVisual, public sigslot::HasSlots {
public:
    MidasDudeVisualAnim(MidasDudeVisualClass* definition, MidasDude* character);

    void show() override;
    void hide() override;
    // Rewinds the animation to its first frame and plays it: one play of the count.
    void restart() override;
    void update(float dt) override;
    // The animation stopped at its end: finished when no plays and no time are left, else it plays again.
    void onAnimEnded(unsigned int animation);

    engine::AnimatedImage* getAnimation() const { return m_animation.get(); }
    float getPlaysLeft() const { return m_playsLeft; }
    bool hasEnded() const { return m_ended; }

private:
    engine::Ref<engine::AnimatedImage> m_animation;
    float m_playsLeft;
    bool m_ended = false;
    bool m_eventSent = false;
};

// Theme images one after another, "frametime" seconds each, for "repeatcount" passes.
class MidasDudeVisualSlideShow : public MidasDudeVisual {
public:
    MidasDudeVisualSlideShow(MidasDudeVisualClass* definition, MidasDude* character);

    void hide() override;
    // Back to the first slide: one pass of the count.
    void restart() override;
    void update(float dt) override;

    engine::Image* getShownImage() const { return m_shownImage.get(); }
    size_t getSlidePosition() const { return m_position; }

private:
    // The slide of that name, made once.
    engine::Image* slideImage(const std::string& name);

    size_t m_position = 0;
    float m_slideTimer = 0.0f;
    engine::Ref<engine::Image> m_shownImage;
    std::map<std::string, engine::Ref<ThemedImage>> m_slides;
    float m_passesLeft;
};
