// Another client on the game's X display: it moves the keyboard focus between the game's window and a small
// window of its own, and unmaps and maps the game's window, so that the game sees the focus go and its window
// hidden as it would when the player clicks elsewhere or minimises it. With no window manager on the display
// nothing else would.
#pragma once

#include <cstdint>
#include <string>

struct _XDisplay;

namespace titlebench {

class OtherXClient {
public:
    // Opens the connection and maps the other window. ok() tells whether that worked, error() why not.
    OtherXClient();
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    bool ok() const { return m_display != nullptr && m_other != 0; }
    const std::string& error() const { return m_error; }

    void focusWindow(unsigned long window);
    void focusOther() { focusWindow(m_other); }
    // An unmapped window is what SDL reports as minimised.
    void unmapWindow(unsigned long window);
    void mapWindow(unsigned long window);

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_other = 0;
    std::string m_error;
};

} // namespace titlebench
