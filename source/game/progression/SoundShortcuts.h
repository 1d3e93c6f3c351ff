// The sound shortcuts: a named sound through the application. (The comma-list splitter the game uses is the data
// system's splitList, data/ElementReaders.h.)
#pragma once

#include <string>

// A named sound at volume and pitch 1, or the given ones, through the application; nothing without one.
void playSound(const std::string& name);
void playSoundEx(const std::string& name, float volume, float pitch);
