// The data-class records' default instance factory.
#include "data/DataClassRecord.h"

#include "data/InstanceFactoryRegistry.h"
#include "engine/TypeName.h"

#include <typeinfo>

// The registry chooses the factory by the class name that getDataClassName gives, and gets this
// record's item name and the record itself along with the key.
AbstractClassInstance* DataClassRecord::createInstance(engine::PersistKey* key) {
    return InstanceFactoryRegistry::instance().createInstance(getDataClassName(), name, *this, key);
}

// typeid on *this gives the dynamic type, so each derived record yields the name of its own class.
std::string DataClassRecord::getDataClassName() const {
    return engine::typeNameOf(engine::demangledName(typeid(*this)));
}

std::string DataClassRecord::sourceFileLine() const {
    return sourceFile.empty() ? std::string() : "\nXML File: " + sourceFile;
}

void DataClassRecord::writeFields(FieldWriter&) const {}
