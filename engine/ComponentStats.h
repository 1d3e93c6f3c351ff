// engine::ComponentStats: the shape of a component tree as gatherStats finds it, for a developer who
// wants to know how deep and how wide the visible part of a scene has grown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace engine {

class Component;

struct ComponentStats {
    struct Entry {
        int childCount = 0;
        int depth = 0;
        bool container = false;
    };

    int64_t depthSum = 0;
    int maxDepth = 0;
    int containerCount = 0;
    // The visible children that the containers passed on to, summed over all of them.
    int64_t visibleChildren = 0;
    std::map<const Component*, Entry> entries;
    std::map<int, std::set<const Component*>> byDepth;

    // What every component adds for itself; a container also counts itself as one.
    void add(const Component* component, int depth, int childCount, bool container) {
        depthSum += depth;
        maxDepth = std::max(maxDepth, depth);
        entries[component] = Entry{childCount, depth, container};
        byDepth[depth].insert(component);
        if (container) {
            ++containerCount;
        }
    }
};

} // namespace engine
