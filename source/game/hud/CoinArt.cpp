// Theme look-ups of coin pictures.
#include "game/hud/CoinArt.h"

#include "engine/Text.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"

// Null when there is no application, so findCoinAnimation then gets a null theme and reports no
// animation.
Theme* currentTheme() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    return app ? app->getTheme() : nullptr;
}

bool findCoinAnimation(Theme* theme, const std::string& name, CoinAnimation& out) {
    // out is reset first, so on every false return the caller sees null pointers and index -1.
    out = CoinAnimation();
    if (!theme || name.empty()) {
        return false;
    }
    Theme::AnimationEntry entry;
    if (!theme->findAnimation(name, entry)) {
        // A name with no animation entry is read as the lower-cased name of animation data; its
        // empty sequence picks index 0.
        entry = Theme::AnimationEntry{engine::toLowerCopy(name), std::string()};
    }
    engine::AnimationData* const data = theme->getAnimationData(entry.animData);
    if (!data) {
        return false;
    }
    const int index = entry.sequence.empty() ? 0 : data->getAnimationIndex(entry.sequence);
    const engine::AnimationData::Animation* const animation = data->getAnimation(index);
    if (!animation || animation->endFrame <= animation->startFrame || !data->getFrame(animation->startFrame)) {
        return false;
    }
    out.data = data;
    out.index = index;
    out.animation = animation;
    return true;
}
