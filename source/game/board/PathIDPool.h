// PathIDPool: a named, stateful source of path ids: it walks the entries of its pool class in turn, each giving a
// shape and a rotation, fixed or random.
#pragma once

#include "data/ParamSequenceClass.h"
#include "data/PathId.h"

class PathIDPool : public ParamSequenceInstance<PathIDPoolClass> {
public:
    explicit PathIDPool(PathIDPoolClass* poolClass);
    ~PathIDPool() override;

    // The next entry's shape turned by its rotation; "0" when the entry names no shape or the pool has no entries
    // (the latter logged once per pool).
    PathId nextPathId();

private:
    bool m_emptyLogged = false;
};
