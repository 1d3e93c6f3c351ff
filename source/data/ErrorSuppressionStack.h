// ErrorSuppressionStack: lets a caller probe for items that may be missing without a fatal report.
#pragma once

// Each thread has its own stack, so a loading thread's probes never silence the main thread's
// look-ups or the other way round. Only the top flag counts.
class ErrorSuppressionStack {
public:
    static void push(int flag);
    // Nothing when the stack is empty.
    static void pop();
    // True when the top flag is non-zero.
    static bool isSuppressing();
};

// Pushes a flag for one scope, so the pop is never forgotten on the way out of an error.
class ErrorSuppressionScope {
public:
    explicit ErrorSuppressionScope(int flag = 1) { ErrorSuppressionStack::push(flag); }
    ~ErrorSuppressionScope() { ErrorSuppressionStack::pop(); }
    ErrorSuppressionScope(const ErrorSuppressionScope&) = delete;
    ErrorSuppressionScope& operator=(const ErrorSuppressionScope&) = delete;
};
