// Signals: connection order, disconnection and destruction at any moment, copies.
#include "engine/sigslot.h"

#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A receiver that records its calls and can run an action from inside its slot.
class Receiver : public sigslot::HasSlots {
public:
    Receiver(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    void onValue(int value) {
        m_log.push_back(m_name + std::to_string(value));
        if (action) {
            auto run = action; // the action may destroy this receiver
            run();
        }
    }
    void onNothing() { m_log.push_back(m_name); }

    std::function<void()> action;

private:
    std::string m_name;
    Log& m_log;
};

TEST(SigslotTest, SlotsRunInConnectionOrderWithTheArguments) {
    Log log;
    Receiver a("a", log), b("b", log), c("c", log);
    sigslot::signal1<int> signal;
    signal.connect(&a, &Receiver::onValue);
    signal.connect(&b, &Receiver::onValue);
    signal.connect(&c, &Receiver::onValue);
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(log, (Log{"a1", "b1", "c1", "a2", "b2", "c2"}));

    sigslot::signal0 empty;
    empty.emit();
}

TEST(SigslotTest, ArgumentsOfEveryArityArrive) {
    struct Sink : sigslot::HasSlots {
        std::string got;
        void four(const char* file, unsigned int line, unsigned int action, const std::string& text) {
            got = std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(action) + ":" + text;
        }
        void byReference(std::vector<int>& list) { list.push_back(7); }
    } sink;
    sigslot::signal4<const char*, unsigned int, unsigned int, const std::string&> signal;
    signal.connect(&sink, &Sink::four);
    signal.emit("f.cpp", 12, 0x1f, "boom");
    EXPECT_EQ(sink.got, "f.cpp:12:31:boom");

    sigslot::signal1<std::vector<int>&> refSignal;
    refSignal.connect(&sink, &Sink::byReference);
    std::vector<int> list;
    refSignal.emit(list);
    EXPECT_EQ(list, std::vector<int>{7});
}

TEST(SigslotTest, DisconnectingDuringEmissionSkipsOnlyTheRemovedSlots) {
    Log log;
    Receiver a("a", log), b("b", log), c("c", log);
    sigslot::signal1<int> signal;
    signal.connect(&a, &Receiver::onValue);
    signal.connect(&b, &Receiver::onValue);
    signal.connect(&c, &Receiver::onValue);

    // a removes itself and c, a slot later in the same emission.
    a.action = [&] {
        signal.disconnect(&a);
        signal.disconnect(&c);
    };
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(log, (Log{"a1", "b1", "b2"}));
}

TEST(SigslotTest, ReceiverDestroyedDuringEmission) {
    Log log;
    Receiver a("a", log), c("c", log);
    auto b = std::make_unique<Receiver>("b", log);
    auto d = std::make_unique<Receiver>("d", log);
    sigslot::signal1<int> signal;
    signal.connect(&a, &Receiver::onValue);
    signal.connect(b.get(), &Receiver::onValue);
    signal.connect(&c, &Receiver::onValue);
    signal.connect(d.get(), &Receiver::onValue);

    b->action = [&] { b.reset(); }; // destroys itself inside its own slot
    c.action = [&] { d.reset(); };  // destroys a receiver still waiting in this emission
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(log, (Log{"a1", "b1", "c1", "a2", "c2"}));
}

TEST(SigslotTest, SignalDestroyedByItsOwnSlot) {
    Log log;
    Receiver a("a", log), b("b", log);
    auto signal = std::make_unique<sigslot::signal1<int>>();
    signal->connect(&a, &Receiver::onValue);
    signal->connect(&b, &Receiver::onValue);
    a.action = [&] { signal.reset(); };
    signal->emit(1);
    EXPECT_EQ(log, (Log{"a1"}));
    a.action = nullptr;
    // Both receivers forgot the signal; destroying them later touches nothing of it.
}

// Overwrites the stack below the caller, where finished calls kept their locals, so that a
// pointer still aimed there leads nowhere valid.
[[gnu::noinline]] void scribbleStack() {
    volatile unsigned char junk[64 * 1024];
    for (size_t i = 0; i < sizeof junk; ++i) {
        junk[i] = 0xa5;
    }
}

TEST(SigslotTest, SlotThrowingLeavesTheSignalUsable) {
    Log log;
    Receiver a("a", log), b("b", log);
    auto signal = std::make_unique<sigslot::signal1<int>>();
    signal->connect(&a, &Receiver::onValue);
    signal->connect(&b, &Receiver::onValue);

    // The throw leaves from a nested emission, through the outer one.
    a.action = [&] {
        if (log.size() == 1) {
            signal->emit(2);
        } else {
            throw std::runtime_error("slot failed");
        }
    };
    EXPECT_THROW(signal->emit(1), std::runtime_error);
    a.action = nullptr;
    scribbleStack();

    signal->disconnect(&a);
    signal->emit(3);
    signal->connect(&a, &Receiver::onValue);
    signal->emit(4);
    signal.reset();
    EXPECT_EQ(log, (Log{"a1", "a2", "b3", "b4", "a4"}));
}

TEST(SigslotTest, NestedEmissionAndConnectionsMadeDuringEmission) {
    Log log;
    Receiver a("a", log), b("b", log), late("late", log);
    sigslot::signal1<int> signal;
    signal.connect(&a, &Receiver::onValue);
    signal.connect(&b, &Receiver::onValue);

    int depth = 0;
    a.action = [&] {
        if (depth++ == 0) {
            signal.connect(&late, &Receiver::onValue);
            signal.disconnect(&b);
            signal.emit(9);
        }
    };
    signal.emit(1);
    // The nested emission already saw late; the outer one did not, and b was gone for both.
    EXPECT_EQ(log, (Log{"a1", "a9", "late9"}));
    log.clear();
    signal.emit(2);
    EXPECT_EQ(log, (Log{"a2", "late2"}));
}

TEST(SigslotTest, DestructionOnEitherSideCutsTheConnection) {
    Log log;
    auto a = std::make_unique<Receiver>("a", log);
    Receiver b("b", log);
    {
        sigslot::signal1<int> shortLived;
        shortLived.connect(a.get(), &Receiver::onValue);
        shortLived.connect(&b, &Receiver::onValue);
    }
    // The receivers no longer know the destroyed signal: destroying one is safe under ASan.
    a.reset();

    sigslot::signal1<int> signal;
    auto c = std::make_unique<Receiver>("c", log);
    signal.connect(c.get(), &Receiver::onValue);
    signal.connect(&b, &Receiver::onValue);
    c.reset();
    signal.emit(3);
    EXPECT_EQ(log, (Log{"b3"}));

    Receiver stranger("s", log);
    signal.disconnect(&stranger); // not connected: nothing happens
    signal.emit(4);
    EXPECT_EQ(log, (Log{"b3", "b4"}));
}

TEST(SigslotTest, DoubleConnectionStaysSafeAfterOneDisconnect) {
    Log log;
    auto a = std::make_unique<Receiver>("a", log);
    sigslot::signal0 signal;
    signal.connect(a.get(), &Receiver::onNothing);
    signal.connect(a.get(), &Receiver::onNothing);
    signal.emit();
    EXPECT_EQ(log, (Log{"a", "a"}));

    signal.disconnect(a.get());
    signal.emit();
    EXPECT_EQ(log, (Log{"a", "a", "a"}));

    // The receiver still knows the signal, so its destruction removes the second connection.
    a.reset();
    signal.emit();
    EXPECT_EQ(log.size(), 3u);
}

TEST(SigslotTest, CopyCallsTheSameReceiversAndLeavesTheOriginalIntact) {
    Log log;
    Receiver a("a", log), b("b", log);
    sigslot::signal1<int> signal;
    signal.connect(&a, &Receiver::onValue);
    signal.connect(&b, &Receiver::onValue);
    {
        sigslot::signal1<int> copy(signal);
        copy.emit(1);
    }
    signal.emit(2);
    EXPECT_EQ(log, (Log{"a1", "b1", "a2", "b2"}));

    // A receiver destroyed while a copy exists leaves neither signal calling it.
    auto c = std::make_unique<Receiver>("c", log);
    signal.connect(c.get(), &Receiver::onValue);
    sigslot::signal1<int> copy(signal);
    c.reset();
    log.clear();
    copy.emit(3);
    signal.emit(4);
    EXPECT_EQ(log, (Log{"a3", "b3", "a4", "b4"}));
}

TEST(SigslotTest, DuplicateBindsTheSameSlotsToAnotherReceiver) {
    Log log;
    Receiver a("a", log), twin("t", log);
    sigslot::signal1<int> signal;
    signal.connect(&a, &Receiver::onValue);
    signal.slotDuplicate(&a, &twin);
    signal.emit(5);
    EXPECT_EQ(log, (Log{"a5", "t5"}));
}

TEST(SigslotTest, DisconnectAllFromEitherSide) {
    Log log;
    Receiver a("a", log), b("b", log);
    sigslot::signal1<int> first, second;
    first.connect(&a, &Receiver::onValue);
    second.connect(&a, &Receiver::onValue);
    first.connect(&b, &Receiver::onValue);

    a.disconnectAll();
    first.emit(1);
    second.emit(2);
    EXPECT_EQ(log, (Log{"b1"}));

    first.disconnectAll();
    first.emit(3);
    EXPECT_EQ(log, (Log{"b1"}));
}

} // namespace
