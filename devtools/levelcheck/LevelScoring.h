// LevelScoring: the running game's scoring events on the stand-in game manager, so that a level played headless is
// paid as the game pays it: a named scoring event credits its amount (its value, or its own points, times the active
// multipliers) and the points of the events it fires in turn, and throws its coins; any other name pays its value into
// the score (in the game a splat or a sound carries it there).
#pragma once

namespace testsupport {
class FakeGameMgr;
} // namespace testsupport

namespace levelcheck {

// From now on manager pays every scoring event it is asked to fire. The events' effects, sounds, messages and stars are
// the screen's and are left out, and nothing of an event draws on the random numbers: the player's board is the same
// whatever the events show, and only what they pay is counted.
void payScoringEvents(testsupport::FakeGameMgr& manager);

} // namespace levelcheck
