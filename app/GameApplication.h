// The one entry from the engine into the game: the factory of its application.
#pragma once

#include "engine/AppDescriptor.h"
#include "engine/Application.h"

// Makes the game's application, with no reference taken, and sets the descriptor's registry path.
engine::Application* createGameApplication(engine::AppDescriptor* descriptor);
