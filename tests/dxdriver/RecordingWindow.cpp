// The recording window's counts.
#include "tests/dxdriver/RecordingWindow.h"

namespace dxdrivertest {

void RecordingWindow::raise() {
    // Counts before forwarding, so raises() covers every call made on this window.
    ++m_raises;
    m_window->raise();
}

std::unique_ptr<plat::Presenter> RecordingWindow::createPresenter(int width, int height, std::string& error) {
    // The size is recorded even when the real window fails to make a presenter.
    m_presenterSizes.emplace_back(width, height);
    return m_window->createPresenter(width, height, error);
}

} // namespace dxdrivertest
