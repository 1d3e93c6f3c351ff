// PotWalk: the record of a depth-first visit over pots: how deep it may still go, what it has seen,
// the pots on the way to the current one, and the tests that decide whether a pot is entered.
#pragma once

#include <functional>
#include <set>
#include <vector>

class IPot;

struct PotWalk {
    // Called with the visited pot and the current path, which already ends with that pot.
    using Predicate = std::function<bool(IPot* pot, const std::vector<IPot*>& path)>;

    int depth = 0;
    std::set<IPot*> visited;
    std::vector<IPot*> path;
    std::vector<IPot*> order;
    // Every filter must pass for the walk to go on from a pot.
    std::vector<Predicate> filters;
    // True ends the whole walk at that pot.
    Predicate callback;
};
