// Reference counting with atomic operations, so references may move between threads.
#include "engine/Object.h"

namespace engine {

int32_t Object::addRef() {
    return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t Object::release() {
    const int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count <= 0) {
        delete this;
    }
    return count;
}

int32_t Object::getRefCount() const {
    // Acquire pairs with release()'s decrement: a pool that sees a count of 1 takes the object over, and must
    // see everything the thread that let it go did with it first.
    return m_refCount.load(std::memory_order_acquire);
}

} // namespace engine
