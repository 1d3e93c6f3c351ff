// The one entry from the engine into the game: the factory of its application, and the end of what the game keeps
// for the whole process.
#pragma once

#include "engine/AppDescriptor.h"
#include "engine/Application.h"

// Makes the game's application, with no reference taken, and sets the descriptor's registry path.
engine::Application* createGameApplication(engine::AppDescriptor* descriptor);

// Ends what the game keeps beyond its application, in an order that touches nothing freed: the data sets and the
// persist roots first (a theme's sound pools hold handles of the sound object), then the sound object. For the way
// out of the process, whichever way the run ended: an application that was never deleted keeps what it holds.
void releaseGameData();
