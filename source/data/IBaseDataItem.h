// IBaseDataItem and IBaseDataClass: what a data set stores, and the items among them that make
// runtime objects.
#pragma once

#include "engine/Interface.h"

namespace engine {
class PersistKey;
}

class AbstractClassInstance;

class IBaseDataItem : public virtual engine::Interface {
protected:
    IBaseDataItem() = default;
    IBaseDataItem(const IBaseDataItem&) = default;
    IBaseDataItem& operator=(const IBaseDataItem&) = default;
    // Items are destroyed through engine::Object's virtual destructor, never through this.
    ~IBaseDataItem() = default;
};

class IBaseDataClass : public IBaseDataItem {
public:
    // A new instance with a reference count of 0, or null. key is the persisted key of the
    // instance when it keeps its state between runs, else null.
    virtual AbstractClassInstance* createInstance(engine::PersistKey* key) = 0;

protected:
    IBaseDataClass() = default;
    IBaseDataClass(const IBaseDataClass&) = default;
    IBaseDataClass& operator=(const IBaseDataClass&) = default;
    ~IBaseDataClass() = default;
};
