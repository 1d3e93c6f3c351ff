// The user's way of writing numbers and times, as the platform reads it from the desktop's locale.
#pragma once

#include <string>

namespace engine {

// Texts are CP1252, in characters the game's fonts draw. A default-made format is that of a locale with no number
// form of its own (the C locale): numbers then keep the English form the game's texts are written in.
struct LocaleFormat {
    // Between groups of digits; empty where the locale writes none.
    std::string thousandsSeparator;
    // Digits in each group; 0 or less where the locale groups no digits.
    int grouping = 0;
    // Between hours, minutes and seconds; empty where the locale says none.
    std::string timeSeparator;
    // Whether the locale's own number form stands (the two fields above, even where they group nothing): false
    // for the C locale, for a locale that is not installed and where its separator has no character the fonts draw.
    bool ownNumberForm = false;
};

} // namespace engine
