// The one abstract base of every counted engine and game object.
#pragma once

#include <cstdint>

namespace engine {

// Every engine class and every game interface reaches this as a virtual base, so an object has
// exactly one count however many interfaces it implements.
class Interface {
public:
    virtual int32_t addRef() = 0;
    virtual int32_t release() = 0;
    virtual int32_t getRefCount() const = 0;

protected:
    Interface() = default;
    Interface(const Interface&) = default;
    Interface& operator=(const Interface&) = default;
    // Objects are destroyed through engine::Object's virtual destructor, never through this.
    ~Interface() = default;
};

} // namespace engine
