// engine::Ref: the counted reference through which objects are owned.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_ptr(object) { acquire(m_ptr); }
    Ref(T& object) : Ref(&object) {}
    Ref(const Ref& other) : Ref(other.m_ptr) {}
    Ref(Ref&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    ~Ref() { drop(m_ptr); }

    // The new object is referenced before the old one is released, so assigning a reference
    // its own object (directly or through another path) never destroys it.
    Ref& operator=(T* object) {
        acquire(object);
        T* old = std::exchange(m_ptr, object);
        drop(old);
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.m_ptr; } // NOLINT(bugprone-unhandled-self-assignment)
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_ptr, std::exchange(other.m_ptr, nullptr));
            drop(old);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    void reset() { *this = nullptr; }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_ptr == b.m_ptr; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.m_ptr == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.m_ptr == b; }

private:
    static void acquire(T* object) {
        if (object) {
            object->addRef();
        }
    }
    static void drop(T* object) {
        if (object) {
            object->release();
        }
    }

    T* m_ptr = nullptr;
};

} // namespace engine
