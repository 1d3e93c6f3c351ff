// engine::SubDocHandler: the handler of one element's sub-tree, driven by a MasterDocHandler that
// keeps it on its stack from its push to the end tag of its element.
#pragma once

#include "engine/BaseDocHandler.h"

#include <string>

namespace engine {

class MasterDocHandler;
class Params;

class SubDocHandler : public BaseDocHandler {
public:
    ~SubDocHandler() override;

    // Called by the master when an element named getTag() starts while this handler is on top:
    // the element that made it, or one of the same name inside its sub-tree. The sub-tree's other
    // elements, its text and all its end tags arrive through the DocHandler events.
    virtual void begin(const Params& attributes) = 0;

    // The master that pushed this handler (null before the push; not a counted reference), and
    // the tag it was pushed under (empty before the push).
    MasterDocHandler* getMaster() const { return m_master; }
    const std::string& getTag() const { return m_tag; }

private:
    friend class MasterDocHandler;

    MasterDocHandler* m_master = nullptr;
    std::string m_tag;
};

} // namespace engine
