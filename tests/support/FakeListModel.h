// A list model for tests: rows are "row N" texts of a count the test sets, and every row asked for is
// recorded, so a test sees which rows a list drew.
#pragma once

#include "engine/ListModel.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeListModel : public engine::ListModel {
public:
    explicit FakeListModel(int count = 0) : count(count) {}

    int getCount() override { return count; }
    std::string getItemText(int row) override {
        asked.push_back(row);
        return "row " + std::to_string(row);
    }
    // Changes the count and tells the listeners.
    void setCount(int rows) {
        count = rows;
        changedSignal.emit();
    }

    int count;
    std::vector<int> asked;
};

} // namespace testsupport
