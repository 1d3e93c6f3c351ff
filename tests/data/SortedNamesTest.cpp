// The comma-joined name set: order, uniqueness and look-up, whatever order the names come in.
#include "data/SortedNames.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Builds the list through the iterators, so each case checks the iteration order and the contents
// together.
std::vector<std::string> listed(const SortedNames& names) {
    return {names.begin(), names.end()};
}

struct InsertCase {
    const char* what;
    std::vector<std::string_view> inserted;
    std::vector<std::string> listed;
};

TEST(SortedNamesTest, KeepsEachNameOnceInOrderWhateverTheInsertOrder) {
    // Each case lists the names inserted, in order, and the exact order and content expected back;
    // an empty name is dropped and repeats are kept once.
    const InsertCase cases[] = {
        {"nothing", {}, {}},
        {"one name", {"__all"}, {"__all"}},
        {"an empty name is dropped", {"", "b", ""}, {"b"}},
        {"appended in order", {"a", "b", "c"}, {"a", "b", "c"}},
        {"before the first", {"m", "b"}, {"b", "m"}},
        {"between two", {"a", "z", "m"}, {"a", "m", "z"}},
        {"a prefix goes first", {"gold", "go"}, {"go", "gold"}},
        {"repeats once", {"b", "a", "b", "a"}, {"a", "b"}},
        {"long names", {"__codecontrolled", "sparkle_reward_gold"}, {"__codecontrolled", "sparkle_reward_gold"}},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set per case, so no case inherits names from the case before it.
        SortedNames names;
        for (const std::string_view name : c.inserted) {
            names.insert(name);
        }
        EXPECT_EQ(listed(names), c.listed);
        EXPECT_EQ(names.size(), c.listed.size());
        EXPECT_EQ(names.empty(), c.listed.empty());
        // Every listed name must also be found by contains, not only reached by iteration.
        for (const std::string& name : c.listed) {
            EXPECT_TRUE(names.contains(name)) << name;
        }
    }
}

TEST(SortedNamesTest, FindsWholeNamesOnlyAndComparesByContent) {
    // contains matches whole names only: not the prefix "go", not the suffix "old", not the
    // comma-joined pair, and not the empty name.
    const SortedNames names{"gold", "not_silver"};
    EXPECT_FALSE(names.contains("go"));
    EXPECT_FALSE(names.contains("old"));
    EXPECT_FALSE(names.contains("gold,not_silver"));
    EXPECT_FALSE(names.contains(""));
    // Equality ignores the order in which names were inserted and any repeats.
    EXPECT_EQ(names, (SortedNames{"not_silver", "gold", "gold"}));
    EXPECT_NE(names, (SortedNames{"gold"}));
    // Clearing a copy leaves it empty, with begin equal to end.
    SortedNames cleared = names;
    cleared.clear();
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(cleared.begin(), cleared.end());
}

} // namespace
