// ScoreAmounts: the HUD's scoreboard rolls up to the score raised to the next multiple of 10, so the game must pay
// its score in tens: one amount that is not a multiple of 10 leaves the scoreboard resting above the score the game
// keeps, which is what earns the continues at the game's thresholds (a scoreboard at 10,000 over a kept 9,995 has not
// earned the continue at 10,000). The time count after a timed level pays its rate for the time left to the fraction
// of a second (10 a second and 12.34 s left pay 124), so no rate but 0 keeps it in tens.
#pragma once

#include "devtools/contentlint/ContentRules.h"
#include "devtools/contentlint/XmlOutline.h"

namespace contentlint {

// Every amount one file pays into the score, as written, is a multiple of 10:
// - a scoring event's "points", which it pays when its caller gives no value;
// - a "popcoin" reward action's "points", which its path's tally adds up (1 when it gives none);
// - an unlock processor's "endpointbonus" and "tagevent" "points";
// - a path-length meter tier's "bonuspoints";
// - a statistics page's "pointsperscoreunit", paid for each whole unit its score counts, which may be any number;
// - a level's "pointspersecond", which must be 0; a level without a base that gives none pays 1.
void checkScoreAmounts(const XmlOutline& outline, const RuleReport& report);

} // namespace contentlint
