// The engine's construction, command line and the operations that only answer from its members.
#include "dxdriver/EngineImpl.h"

#include "engine/ErrorReport.h"
#include "engine/ScratchBuffer.h"

namespace dxdriver {

// Records the constructing thread as the main thread and, until setUtcSource is called, uses the
// system UTC clock.
EngineImpl::EngineImpl() : m_mainThread(std::this_thread::get_id()), m_utc(currentUtcTime) {
    quitRequestSignal.connect(this, &EngineImpl::onQuitRequested);
    engine::errorSignal.connect(this, &EngineImpl::onErrorReported);
}

EngineImpl::~EngineImpl() {
    // debugPrintf writes only while logging is on, so this line appears only in logged runs.
    debugPrintf("\nHIGH WATER MARK FOR STRING TEMP BUFFERS: %d\n", engine::scratchBufferHighWater());
}

void EngineImpl::parseCommandLine(const std::string& commandLine) {
    m_commandLine.parse(commandLine.c_str());
    // The command line decides logging on its own: either option turns it on, and with neither it
    // is turned off, even though it was on from construction.
    setLogging(m_commandLine.findOption("log") != nullptr || m_commandLine.findOption("tornquil") != nullptr);
}

void EngineImpl::setContentRoot(const std::string& root) {
    m_contentRoot = root;
}

void EngineImpl::setUtcSource(UtcSource source) {
    // source is assigned to m_utc before it is moved into the log file; the other order would
    // leave m_utc holding a moved-from value.
    m_utc = source;
    m_logFile.setUtcSource(std::move(source));
}

bool EngineImpl::getFullScreenSetting() {
    return m_descriptor.fullScreen;
}

void EngineImpl::setDetailLevel(int level) {
    m_detailLevel = level;
}

int EngineImpl::getDetailLevel() {
    return m_detailLevel;
}

int EngineImpl::getScreenWidth() {
    return m_descriptor.screenWidth;
}

int EngineImpl::getScreenHeight() {
    return m_descriptor.screenHeight;
}

const engine::CmdLineParser* EngineImpl::getCommandLine() {
    return &m_commandLine;
}

bool EngineImpl::isMainThread() {
    // True only on the thread that constructed the engine.
    return std::this_thread::get_id() == m_mainThread;
}

} // namespace dxdriver
