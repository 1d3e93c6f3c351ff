// The reference-counted object: the one implementation of the counting behind engine::Interface.
#pragma once

#include "engine/Interface.h"

#include <atomic>
#include <cstdint>

namespace engine {

// A new object has count 0; whoever keeps it holds an engine::Ref. A release that brings the
// count to 0 or below destroys the object through its virtual destructor.
class Object : public virtual Interface {
public:
    Object() = default;
    // A copy is a new object: it copies the derived data only and its count starts at 0. Neither throws,
    // so a derived class's implicit move is noexcept too and a growing vector of records moves them.
    Object(const Object&) noexcept : Interface() {}
    Object& operator=(const Object&) noexcept { return *this; }
    virtual ~Object() = default;

    int32_t addRef() final;
    int32_t release() final;
    int32_t getRefCount() const final;

private:
    std::atomic<int32_t> m_refCount{0};
};

} // namespace engine
