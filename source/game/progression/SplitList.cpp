// splitList and the sound shortcuts.
#include "game/progression/SplitList.h"

#include "tools/IVelmarisApp.h"

// Splits on commas only; for example, "A,,b," with lower set adds "a" and "b".
int splitList(bool lower, std::set<std::string>& names, const std::string& text) {
    const size_t before = names.size();
    std::string name;
    for (const char c : text) {
        if (c == ',') {
            // Consecutive or trailing commas leave an empty name, which is skipped.
            if (!name.empty()) {
                names.insert(name);
                name.clear();
            }
            continue;
        }
        // Only ASCII A–Z are lowered. Spaces and other bytes are kept, so " a" and "a" stay
        // distinct.
        name.push_back(lower && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (!name.empty()) {
        names.insert(name);
    }
    // Counts only names not already present: "x,x" into an empty set answers 1.
    return static_cast<int>(names.size() - before);
}

void playSound(const std::string& name) {
    playSoundEx(name, 1.0f, 1.0f);
}

void playSoundEx(const std::string& name, float volume, float pitch) {
    if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
        app->playSound(name, volume, pitch);
    }
}
