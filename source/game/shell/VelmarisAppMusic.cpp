// The application's music: a stack of music names whose top plays, each name resolved to one clip per run, and
// the fade of the music volume.
#include "game/shell/VelmarisApp.h"
#include "tools/BassMusicPlayer.h"
#include "tools/GameMusicClip.h"
#include "tools/Theme.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFadePerSecond = 2.5f;

} // namespace

void VelmarisApp::setMusicPlayer(BassMusicPlayer* player) {
    m_musicPlayer = player;
}

void VelmarisApp::setMusic(const std::string& name) {
    m_musicStack.clear();
    m_musicStack.push_back(name);
    playTopMusic();
}

void VelmarisApp::pushMusic(const std::string& name) {
    m_musicStack.push_back(name);
    playTopMusic();
}

void VelmarisApp::popMusic() {
    if (m_musicStack.empty()) {
        return;
    }
    m_musicStack.pop_back();
    playTopMusic();
}

void VelmarisApp::playTopMusic() {
    if (m_musicStack.empty()) {
        return;
    }
    const std::string top = m_musicStack.back();
    if (top == m_currentMusicName) {
        return;
    }
    m_currentMusicName = top;
    if (top.empty()) {
        stopMusic();
        return;
    }
    Theme* const theme = m_musicPlayer ? getTheme() : nullptr;
    if (!theme) {
        return;
    }
    GameMusicClip* clip = nullptr;
    if (top == "__rand") {
        clip = theme->getRandomMusic();
    } else if (const auto chosen = m_chosenMusicClips.find(top); chosen != m_chosenMusicClips.end()) {
        std::string resolved;
        clip = theme->getMusic(chosen->second, resolved);
    } else {
        std::string resolved;
        clip = theme->getMusic(top, resolved);
        if (clip) {
            m_chosenMusicClips[top] = resolved.empty() ? top : resolved;
        }
    }
    stopMusic();
    if (clip) {
        m_musicPlayer->play(clip);
    }
}

int VelmarisApp::stopMusic() {
    if (!m_musicPlayer || !m_musicPlayer->getCurrentState()) {
        return 0;
    }
    // Through the player, which holds its lock while the current state stops: a theme may be opening a module.
    m_musicPlayer->stop();
    return 1;
}

void VelmarisApp::stepMusicVolume(float dt) {
    if (m_focused == m_lastFocus && m_musicTargetVolume == m_musicCurrentVolume) {
        return;
    }
    const float distance = std::fabs(m_musicTargetVolume - m_musicCurrentVolume);
    const float step = std::min(dt * kFadePerSecond, distance);
    m_musicCurrentVolume += m_musicTargetVolume > m_musicCurrentVolume ? step : -step;
    if (m_musicPlayer) {
        m_musicPlayer->setVolume(m_focused ? m_musicCurrentVolume : 0.0f);
    }
}
