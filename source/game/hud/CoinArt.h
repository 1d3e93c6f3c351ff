// The coin pictures of the theme, looked up without the theme's fatal report for a missing animation: a coin
// whose picture the content lacks still flies and still counts.
#pragma once

#include "engine/AnimationData.h"

#include <string>

class Theme;

struct CoinAnimation {
    engine::AnimationData* data = nullptr;
    // The animation's index in data, and its record.
    int index = -1;
    const engine::AnimationData::Animation* animation = nullptr;
};

// The application's theme, or null without an application.
Theme* currentTheme();

// The theme's animation of that name (an animation entry, or animation data of that name whose first animation
// plays), with at least one frame; false when there is none.
bool findCoinAnimation(Theme* theme, const std::string& name, CoinAnimation& out);
