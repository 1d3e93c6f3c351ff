// VelmarisSound: what a "sound" item of the data files makes. The item carries only its name; the sound
// itself is played through the theme, so the instance has no behaviour of its own.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Object.h"
#include "engine/sigslot.h"

class IBaseDataClass;

class VelmarisSound : public engine::Object,
                      public VelmarisClassInstance<VelmarisSoundClass>,
                      public sigslot::HasSlots {
public:
    explicit VelmarisSound(VelmarisSoundClass* dataClass);
    ~VelmarisSound() override;

    // The instance factory of VelmarisSoundClass: a new instance (count 0), or null when dataClass is
    // not a sound class or the instance could not be made.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    // Registers create in the data system's instance-factory registry.
    static void registerFactory();
};
