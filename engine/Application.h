// engine::Application: the interface through which the engine drives the game.
#pragma once

#include "engine/AppDescriptor.h"
#include "engine/Object.h"

namespace engine {

class Engine;

// Opaque platform handles: the instance given to the process and the game window.
using InstanceHandle = void*;
using WindowHandle = void*;

class Application : public Object {
public:
    // Fills title, folders, icon, frame rate, screen size and the two flags.
    virtual void describe(AppDescriptor& descriptor) = 0;
    // Creates and loads the user's options and writes their full-screen flag.
    virtual void createOptions(AppDescriptor& descriptor) = 0;
    // Declares folders to migrate into the data folder.
    virtual void registerMigrations(Engine* engine) = 0;
    // The normal start, once the window exists; creates the display.
    virtual void init(Engine* engine) = 0;
    virtual void runScreenSaver(Engine* engine) = 0;
    virtual void configure(InstanceHandle instance, WindowHandle parent) = 0;
    // Called once after the main loop ends.
    virtual void shutdown() = 0;
};

} // namespace engine
