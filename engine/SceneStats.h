// engine::SceneStats: the debug statistics that a component tree gathers about its own shape.
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace engine {

class Component;

struct SceneStats {
    struct Entry {
        int childCount = 0;
        int depth = 0;
        bool isContainer = false;
    };

    int64_t depthSum = 0;
    int maxDepth = 0;
    int containerCount = 0;
    int visibleChildren = 0;
    std::map<const Component*, Entry> entries;
    std::map<int, std::set<const Component*>> byDepth;
};

} // namespace engine
