// Records what the error report writes to the log and shows in message boxes, for one test's scope.
#pragma once

#include "engine/ErrorReport.h"

#include <string>
#include <vector>

namespace testsupport {

class ErrorCapture final : public engine::IErrorOutput {
public:
    struct Box {
        std::string caption;
        std::string text;
    };

    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    void writeLog(const std::string& text) override { log += text; }
    void showMessageBox(const std::string& caption, const std::string& text) override {
        boxes.push_back({caption, text});
    }

    std::string log;
    std::vector<Box> boxes;

private:
    engine::IErrorOutput* m_previous;
};

} // namespace testsupport
