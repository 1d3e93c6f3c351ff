// engine::ListModel: the rows a list box shows: how many, the text of each, and a signal when they change.
#pragma once

#include "engine/Object.h"
#include "engine/sigslot.h"

#include <string>

namespace engine {

class ListModel : public Object {
public:
    virtual int getCount() = 0;
    virtual std::string getItemText(int row) = 0;

    sigslot::signal0 changedSignal;
};

} // namespace engine
