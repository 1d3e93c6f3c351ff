// ContentRules: the game's rules that one content file can break on its own, read from the file's outline, so
// that a level, a path picture class or a character is caught before the game meets it.
#pragma once

#include "devtools/contentlint/XmlOutline.h"

#include <functional>
#include <string>

namespace contentlint {

// Called with the line of the element at fault and what is wrong.
using RuleReport = std::function<void(int line, const std::string& message)>;

// Every rule below on one file's outline:
// - a path image class (without a base to inherit from) shows an endpoint picture on all six sides;
// - each tier of a path-length meter names the endpoint class it spawns ("spawnclass");
// - a character quote has text ("string" of a "quote", "quotestrid" where it is given);
// - the building costs of a level, and the world points of a building tier's ranks, rise from rank to rank;
// - every column of a board has a refill road: its top pot stays empty and names a "spawningpoolid", and so does any
//   other pot that stays empty above pots of its column;
// - a board's pot or span is not placed by a number beyond the places a board has (its "pos");
// - a kraken class (without a base) sets its coins' damping, "velocitydampmult" (a warning);
// - a glob class (without a base) hides its path layer, "pathvisible" false (a warning);
// - an energizer path class does not spread the class of its own arms (unless the name is a "preview" or "sparkle"
//   one), which would strip the energy cell of its arms.
void checkContentRules(const XmlOutline& outline, const RuleReport& report);

// A flag's text as the game reads it: "true", "1" or "yes".
bool isTrue(const std::string& text);

} // namespace contentlint
