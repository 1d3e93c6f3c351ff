// The board's own order of its cells and their path segments: place by place as the board visits its pots (row by
// row from the lowest, column by column within a row), then by path id, with whatever is off the board last. Work
// whose outcome shows depends on the order it runs in (the last endpoint image refreshed at a joint is the one that
// draws the lit connection), so it runs in this order, never in the order of the objects' addresses, which the
// allocator and the build decide.
#pragma once

#include "engine/Ref.h"

#include <algorithm>
#include <compare>
#include <set>
#include <string>
#include <vector>

class ICellPathSegment;
class IGameCell;

struct BoardOrderKey {
    bool offBoard = true;
    int row = 0;
    int column = 0;
    std::string pathDigits;

    auto operator<=>(const BoardOrderKey&) const = default;
};

BoardOrderKey boardOrderKey(IGameCell* cell);
// The segment's host cell's place, then its path id.
BoardOrderKey boardOrderKey(ICellPathSegment* segment);
template <typename T>
BoardOrderKey boardOrderKey(const engine::Ref<T>& item) {
    return boardOrderKey(item.get());
}

// Sorts cells or segments (or counted references to them) into the board's order; those with equal keys keep the
// order they had.
template <typename Item>
void sortInBoardOrder(std::vector<Item>& items) {
    std::vector<std::pair<BoardOrderKey, Item>> keyed;
    keyed.reserve(items.size());
    for (Item& item : items) {
        keyed.emplace_back(boardOrderKey(item), std::move(item));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        items[i] = std::move(keyed[i].second);
    }
}

// A set's cells in the board's order: a copy, so the set may change while the caller goes through them.
std::vector<IGameCell*> inBoardOrder(const std::set<IGameCell*>& cells);
