// LevelScoring: the running game's scoring events on the stand-in game manager, so that a level played headless is
// paid as the game pays it: a named scoring event fires and credits its amount, any other name pays its value into the
// score at once (in the game a splat, an effect or a sound carries it there).
#pragma once

namespace testsupport {
class FakeGameMgr;
} // namespace testsupport

namespace levelcheck {

// From now on manager fires every scoring event it is asked for as the game's manager does. An event that still has
// work pending holds itself on the engine's update signal and credits its amount when it lets go.
void payScoringEvents(testsupport::FakeGameMgr& manager);

} // namespace levelcheck
