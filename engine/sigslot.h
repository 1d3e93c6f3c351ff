// Typed signals and slots: a signal calls the connected member functions of its receivers in
// connection order; a receiver (HasSlots) cuts all of its connections when it is destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace sigslot {

class HasSlots;

// What a receiver needs of every signal it is connected to, whatever the signal's arguments.
class _signal_base {
public:
    // Deletes every connection to receiver, leaving the receiver's own bookkeeping alone.
    virtual void slotDisconnect(HasSlots* receiver) = 0;
    // Appends, for each connection to oldReceiver, a copy bound to newReceiver.
    virtual void slotDuplicate(const HasSlots* oldReceiver, HasSlots* newReceiver) = 0;

protected:
    ~_signal_base() = default;
};

// The receiver base. It remembers the signals it is connected to and disconnects from all of
// them when it is destroyed, so no signal ever calls a destroyed receiver.
class HasSlots {
public:
    HasSlots() = default;
    HasSlots(const HasSlots&) = delete;
    HasSlots& operator=(const HasSlots&) = delete;
    virtual ~HasSlots() { disconnectAll(); }

    void signalConnect(_signal_base* signal) { m_senders.insert(signal); }
    void signalDisconnect(_signal_base* signal) { m_senders.erase(signal); }

    void disconnectAll() {
        // Taken out first: a signal disconnecting us must not find a half-cleared set.
        std::set<_signal_base*> senders;
        senders.swap(m_senders);
        for (_signal_base* signal : senders) {
            signal->slotDisconnect(this);
        }
    }

private:
    std::set<_signal_base*> m_senders;
};

template <typename... Args>
class _connection_base {
public:
    virtual ~_connection_base() = default;
    virtual HasSlots* getDest() const = 0;
    virtual void emit(Args... args) = 0;
    virtual std::unique_ptr<_connection_base> clone() const = 0;
    virtual std::unique_ptr<_connection_base> duplicate(HasSlots* newReceiver) const = 0;
};

template <typename T, typename... Args>
class _connection final : public _connection_base<Args...> {
public:
    using Method = void (T::*)(Args...);

    _connection(T* receiver, Method method) : m_receiver(receiver), m_method(method) {}

    HasSlots* getDest() const override { return m_receiver; }
    void emit(Args... args) override { (m_receiver->*m_method)(std::forward<Args>(args)...); }
    std::unique_ptr<_connection_base<Args...>> clone() const override {
        return std::make_unique<_connection>(m_receiver, m_method);
    }
    std::unique_ptr<_connection_base<Args...>> duplicate(HasSlots* newReceiver) const override {
        return std::make_unique<_connection>(static_cast<T*>(newReceiver), m_method);
    }

private:
    T* m_receiver;
    Method m_method;
};

// A signal with any number of arguments; signal0 to signal4 name the forms in use.
//
// Emission is safe against any change a slot makes: a slot may disconnect itself or any other
// receiver, destroy a receiver, connect new receivers or destroy the signal itself. Connections
// removed during an emission are only marked, and swept once the outermost emission ends;
// connections made during an emission are first called by the next one.
template <typename... Args>
class signal : public _signal_base {
public:
    signal() = default;

    // The copy calls the same receivers in the same order; receivers know it as a sender of its own.
    signal(const signal& other) : _signal_base() {
        for (const Slot& slot : other.m_slots) {
            if (slot.live) {
                m_slots.push_back(Slot{slot.connection->clone(), true});
                slot.connection->getDest()->signalConnect(this);
            }
        }
    }
    signal& operator=(const signal&) = delete;

    ~signal() {
        disconnectAll();
        for (Emission* e = m_emission; e; e = e->outer) {
            e->signalAlive = false;
        }
    }

    template <typename T>
    void connect(T* receiver, void (T::*method)(Args...)) {
        m_slots.push_back(Slot{std::make_unique<_connection<T, Args...>>(receiver, method), true});
        receiver->signalConnect(this);
    }

    void emit(Args... args) {
        Emission emission{this, m_emission};
        // Only the connections present when the emission starts are called.
        const size_t count = m_slots.size();
        for (size_t i = 0; i < count; ++i) {
            if (!m_slots[i].live) {
                continue;
            }
            m_slots[i].connection->emit(args...);
            if (!emission.signalAlive) {
                return; // the signal was destroyed by the slot; touch nothing of it
            }
        }
    }

    // Removes the first connection to receiver. The receiver forgets this signal only when no
    // other connection to it remains, so a receiver connected twice is still disconnected when
    // it is destroyed.
    void disconnect(HasSlots* receiver) {
        bool removed = false;
        bool another = false;
        for (Slot& slot : m_slots) {
            if (!slot.live || slot.connection->getDest() != receiver) {
                continue;
            }
            if (!removed) {
                kill(slot);
                removed = true;
            } else {
                another = true;
                break;
            }
        }
        if (removed && !another) {
            receiver->signalDisconnect(this);
        }
        sweepWhenIdle();
    }

    void disconnectAll() {
        for (Slot& slot : m_slots) {
            if (slot.live) {
                slot.connection->getDest()->signalDisconnect(this);
                kill(slot);
            }
        }
        sweepWhenIdle();
    }

    void slotDisconnect(HasSlots* receiver) override {
        for (Slot& slot : m_slots) {
            if (slot.live && slot.connection->getDest() == receiver) {
                kill(slot);
            }
        }
        sweepWhenIdle();
    }

    void slotDuplicate(const HasSlots* oldReceiver, HasSlots* newReceiver) override {
        const size_t count = m_slots.size();
        for (size_t i = 0; i < count; ++i) {
            if (m_slots[i].live && m_slots[i].connection->getDest() == oldReceiver) {
                m_slots.push_back(Slot{m_slots[i].connection->duplicate(newReceiver), true});
                newReceiver->signalConnect(this);
            }
        }
    }

private:
    struct Slot {
        std::unique_ptr<_connection_base<Args...>> connection;
        bool live;
    };

    // One running emission, chained to the emissions it is nested in. It unchains itself on
    // every way out of emit, a throwing slot included, so the signal never keeps a pointer
    // into a finished stack frame.
    struct Emission {
        Emission(signal* owner, Emission* outerEmission) : self(owner), outer(outerEmission) {
            self->m_emission = this;
        }
        Emission(const Emission&) = delete;
        Emission& operator=(const Emission&) = delete;
        ~Emission() {
            if (!signalAlive) {
                return; // the signal was destroyed by a slot; touch nothing of it
            }
            self->m_emission = outer;
            if (!outer && sweep) {
                self->sweep();
            }
        }

        signal* self;
        Emission* outer;
        bool signalAlive = true;
        bool sweep = false;
    };

    // A connection may be running when it is removed, so it is only marked here.
    void kill(Slot& slot) {
        slot.live = false;
        for (Emission* e = m_emission; e; e = e->outer) {
            e->sweep = true;
        }
    }

    void sweepWhenIdle() {
        if (!m_emission) {
            sweep();
        }
    }

    void sweep() {
        std::erase_if(m_slots, [](const Slot& slot) { return !slot.live; });
    }

    std::vector<Slot> m_slots;
    Emission* m_emission = nullptr;
};

using signal0 = signal<>;
template <typename A1>
using signal1 = signal<A1>;
template <typename A1, typename A2>
using signal2 = signal<A1, A2>;
template <typename A1, typename A2, typename A3>
using signal3 = signal<A1, A2, A3>;
template <typename A1, typename A2, typename A3, typename A4>
using signal4 = signal<A1, A2, A3, A4>;

} // namespace sigslot
