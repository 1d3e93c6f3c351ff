// Moves the X keyboard focus between the game's window and a small window of its own, over a connection of
// its own, so that the game sees the focus come and go as it would when the player clicks elsewhere.
#pragma once

#include <cstdint>
#include <string>

struct _XDisplay;

namespace titlebench {

class FocusThief {
public:
    // Opens the connection and maps the other window. ok() tells whether that worked, error() why not.
    FocusThief();
    ~FocusThief();
    FocusThief(const FocusThief&) = delete;
    FocusThief& operator=(const FocusThief&) = delete;

    bool ok() const { return m_display != nullptr && m_other != 0; }
    const std::string& error() const { return m_error; }

    void focusWindow(unsigned long window);
    void focusOther() { focusWindow(m_other); }

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_other = 0;
    std::string m_error;
};

} // namespace titlebench
