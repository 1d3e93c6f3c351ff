// splitList: the game's comma-list splitter, and the sound shortcuts that play a named sound through the application.
#pragma once

#include <set>
#include <string>

// Adds the names between commas to names (lower-cased, A to Z only, when lower is set) and answers how many were
// new. Nothing is trimmed; empty names are dropped.
int splitList(bool lower, std::set<std::string>& names, const std::string& text);

// A named sound at volume and pitch 1, or the given ones, through the application; nothing without one.
void playSound(const std::string& name);
void playSoundEx(const std::string& name, float volume, float pitch);
