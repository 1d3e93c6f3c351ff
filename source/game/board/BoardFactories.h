// registerBoardFactories: the instance factories of the board's data classes (boards, cells, path segments and the
// pools), registered once at start-up so that the data system can make their runtime objects.
#pragma once

void registerBoardFactories();
