// MessageMap: named messages through which data and code signal each other without a direct link.
#pragma once

#include "engine/sigslot.h"

#include <map>
#include <string>
#include <vector>

// Names are compared byte by byte, so letter case matters. An entry is made the first time a name
// is asked for and lives as long as the map. Main thread only.
class MessageMap {
public:
    // The signal of name, made empty when there is none.
    sigslot::signal0& getSignal(const std::string& name) { return m_signals[name]; }
    bool hasSignal(const std::string& name) const { return m_signals.count(name) != 0; }

private:
    std::map<std::string, sigslot::signal0> m_signals;
};

// The signal of name in map, for subscribers and senders alike.
sigslot::signal0& messageSignal(const std::string& name, MessageMap& map);
// Logs the message and emits its signal (leaving an empty entry when nobody listens).
void dispatchMessage(const std::string& name, MessageMap& map);

// The messages the game's code listens for; data that sends any other (a character's "animevent") is heard by nobody.
namespace messages {
inline constexpr const char* kLevelCoolingDown = "levelcoolingdown";
inline constexpr const char* kThawTimer = "thawtimer";
inline constexpr const char* kShow2xCrown = "show2xcrown";
inline constexpr const char* kChestTapped = "chesttapped";

const std::vector<std::string>& handled();
} // namespace messages
