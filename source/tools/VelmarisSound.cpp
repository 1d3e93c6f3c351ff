// VelmarisSound: the sound item's instance and its factory.
#include "tools/VelmarisSound.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Ref.h"

VelmarisSound::VelmarisSound(VelmarisSoundClass* dataClass) : VelmarisClassInstance(dataClass) {}

VelmarisSound::~VelmarisSound() = default;

// Null comes back when the data class is not a VelmarisSoundClass, or when the new instance is not
// ok.
AbstractClassInstance* VelmarisSound::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const soundClass = dynamic_cast<VelmarisSoundClass*>(&dataClass);
    if (!soundClass) {
        return nullptr;
    }
    auto* const made = new VelmarisSound(soundClass);
    if (!made->isOk()) {
        // The Ref adopts the not-ok instance and releases it as it goes out of scope.
        const engine::Ref<VelmarisSound> discarded(made);
        return nullptr;
    }
    return made;
}

// Maps the VelmarisSoundClass name to create, so the data system builds sounds through it.
void VelmarisSound::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisSoundClass>(), &VelmarisSound::create);
}
