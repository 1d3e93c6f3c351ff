// Counted objects, references through several interfaces, and class names from type names.
#include "engine/Object.h"

#include "engine/Ref.h"
#include "engine/TypeName.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Virtual inheritance gives Tile a single engine::Interface base even though it takes in two
// interfaces, so references through either interface see one count.
class IShape : public virtual engine::Interface {
public:
    virtual int sides() const = 0;
};

class IColoured : public virtual engine::Interface {
public:
    virtual int colour() const = 0;
};

// Counts its own destructions so tests can see exactly when an object dies.
class Tile : public engine::Object, public IShape, public IColoured {
public:
    // The counter belongs to the test and must outlive the tile.
    explicit Tile(int* destroyed) : m_destroyed(destroyed) {}
    ~Tile() override { ++*m_destroyed; }
    int sides() const override { return 6; }
    int colour() const override { return 3; }

private:
    int* m_destroyed;
};

// Only the count decides the lifetime: the inner copy raises it to 2 and gives it back on leaving
// its scope, and the tile dies only when the outer reference ends.
TEST(ObjectTest, ReferencesKeepTheObjectAliveUntilTheLastOneGoes) {
    int destroyed = 0;
    {
        engine::Ref<Tile> first(new Tile(&destroyed));
        EXPECT_EQ(first->getRefCount(), 1);
        {
            engine::Ref<Tile> second = first; // NOLINT(performance-unnecessary-copy-initialization)
            EXPECT_EQ(first->getRefCount(), 2);
        }
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

// Three references of different static types point at one object; because the count is shared,
// releasing two of them leaves it alive for the third.
TEST(ObjectTest, InterfacesShareOneCount) {
    int destroyed = 0;
    engine::Ref<Tile> tile(new Tile(&destroyed));
    engine::Ref<IShape> shape(tile.get());
    engine::Ref<IColoured> coloured(tile.get());
    EXPECT_EQ(tile->getRefCount(), 3);
    EXPECT_EQ(shape->getRefCount(), 3);

    tile.reset();
    shape.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(coloured->colour(), 3);
    coloured.reset();
    EXPECT_EQ(destroyed, 1);
}

// Assigning a reference to itself, and to its own raw pointer, must leave the count at 1;
// releasing the old object before taking the new one would destroy the tile here.
TEST(ObjectTest, SelfAssignmentKeepsTheObject) {
    int destroyed = 0;
    engine::Ref<Tile> tile(new Tile(&destroyed));
    engine::Ref<Tile>& alias = tile;
    tile = alias;
    tile = tile.get();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(tile->getRefCount(), 1);
}

TEST(ObjectTest, AssigningNullReleasesAndNullReferencesDoNothing) {
    int destroyed = 0;
    engine::Ref<Tile> tile(new Tile(&destroyed));
    // Dropping the only reference destroys the tile at once and leaves the reference empty.
    tile = nullptr;
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(tile);
    EXPECT_EQ(tile, nullptr);
    engine::Ref<Tile> empty;
    // Resetting an empty reference touches no object, so the destruction count stays 1.
    empty.reset();
    EXPECT_EQ(destroyed, 1);
}

// A freshly made object has count 0 until some reference takes it, so release drops the count to
// -1, returns that value and destroys the object.
TEST(ObjectTest, ReleasingAnUnreferencedObjectDestroysIt) {
    int destroyed = 0;
    Tile* tile = new Tile(&destroyed);
    EXPECT_EQ(tile->release(), -1);
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTest, ACopyIsANewObjectWithCountZero) {
    int destroyed = 0;
    engine::Ref<Tile> original(new Tile(&destroyed));
    engine::Ref<Tile> other(new Tile(&destroyed));
    original->addRef();
    // Copying copies the tile's data but not its count; a count of 1 here would keep a stack
    // object alive through references that never existed.
    Tile copy(*original);
    EXPECT_EQ(copy.getRefCount(), 0);
    *other = *original; // assignment leaves the target's own count alone
    EXPECT_EQ(other->getRefCount(), 1);
    // This balances the manual addRef above, so the Ref's release can still destroy the original.
    original->release();
}

TEST(ObjectTest, MovedReferenceLeavesTheSourceEmpty) {
    int destroyed = 0;
    engine::Ref<Tile> a(new Tile(&destroyed));
    engine::Ref<Tile> b(std::move(a));
    EXPECT_FALSE(a); // NOLINT(bugprone-use-after-move): a moved reference is empty
    EXPECT_EQ(b->getRefCount(), 1);
    engine::Ref<Tile> c(new Tile(&destroyed));
    // Move assignment releases c's old tile, which is why one destruction is seen, and takes b's
    // reference without changing its count.
    c = std::move(b);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(c->getRefCount(), 1);
}

struct TypeNameCase {
    const char* raw;
    const char* name;
};

// GoogleTest names a failing parameter through this printer, showing its raw text in quotes.
void PrintTo(const TypeNameCase& c, std::ostream* os) {
    *os << '"' << c.raw << '"';
}

class TypeNameTest : public testing::TestWithParam<TypeNameCase> {};

TEST_P(TypeNameTest, ConvertsRawNames) {
    EXPECT_EQ(engine::typeNameOf(GetParam().raw), GetParam().name);
    EXPECT_EQ(engine::typeNameOf(GetParam().raw), GetParam().name); // served from the cache
}

// As the cases show, the name is lower-cased, leading struct and class words and surrounding
// spaces go, and template brackets become underscores. Commas stay but the space after one goes,
// and "classic" is kept whole because only the separate word is removed.
INSTANTIATE_TEST_SUITE_P(Names, TypeNameTest,
                         testing::Values(TypeNameCase{"struct VelmarisAppClass", "velmarisappclass"},
                                         TypeNameCase{"struct engine::Vector2<int>", "engine::vector2_int"},
                                         TypeNameCase{"class A<class B<int> >", "a_b_int"},
                                         TypeNameCase{"  class Spaced  ", "spaced"},
                                         TypeNameCase{"Pair<int, float>", "pair_int,float"},
                                         TypeNameCase{"classic", "classic"}));

struct GameCellClass {};
template <typename T>
struct Holder {};

TEST(TypeNameTest, DemangledNamesFollowTheSameRules) {
    // A type in an anonymous namespace keeps that part of its demangled name, spaces removed;
    // demangledName itself returns the name unchanged, case and spaces included.
    EXPECT_EQ(engine::typeNameOf<GameCellClass>(), "(anonymousnamespace)::gamecellclass");
    EXPECT_EQ(engine::typeNameOf<engine::Object>(), "engine::object");
    EXPECT_EQ(engine::demangledName(typeid(Holder<int>)), "(anonymous namespace)::Holder<int>");
}

} // namespace
