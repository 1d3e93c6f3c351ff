// The per-thread error-suppression flags.
#include "data/ErrorSuppressionStack.h"

#include <vector>

namespace {

// A thread_local inside the function gives each thread its own stack the first time that thread
// calls it.
std::vector<int>& flags() {
    thread_local std::vector<int> stack;
    return stack;
}

} // namespace

void ErrorSuppressionStack::push(int flag) {
    flags().push_back(flag);
}

// A pop on an empty stack is ignored rather than failing.
void ErrorSuppressionStack::pop() {
    if (!flags().empty()) {
        flags().pop_back();
    }
}

// An empty stack suppresses nothing, and a pushed 0 switches suppression off inside an outer
// suppressing scope.
bool ErrorSuppressionStack::isSuppressing() {
    return !flags().empty() && flags().back() != 0;
}
