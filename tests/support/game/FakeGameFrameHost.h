// A recording stand-in for the application as the running game sees it: camera slides that arrive after a set
// number of frames, a high-score rule by threshold (or the test's own), and the returns to the title and quits it is
// asked for. It is the global instance for its lifetime.
#pragma once

#include "game/progression/IGameFrameHost.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakeGameFrameHost : public IGameFrameHost {
public:
    struct HighScore {
        std::string user;
        int score;
        bool untimed;
    };

    FakeGameFrameHost() : m_previous(IGameFrameHost::getInstance()) { IGameFrameHost::setInstance(this); }
    ~FakeGameFrameHost() { IGameFrameHost::setInstance(m_previous); }
    FakeGameFrameHost(const FakeGameFrameHost&) = delete;
    FakeGameFrameHost& operator=(const FakeGameFrameHost&) = delete;

    void slideToRegion(float, const std::string& name) override {
        target = name;
        framesLeft = slideFrames;
        slides.push_back(name);
        if (framesLeft == 0) {
            region = target;
        }
    }
    float getRegionDistance(const std::string& name) override { return framesLeft == 0 && region == name ? 0 : 1; }
    std::string getTargetRegion() override { return target; }
    void finishRegionSlide() override {
        framesLeft = 0;
        region = target;
    }
    bool isScreenShown(GenericScreen* screen) override { return shownScreens.count(screen) > 0; }
    void returnToTitle(bool showHighScores) override {
        titles.push_back(showHighScores);
        if (onTitle) {
            onTitle(showHighScores);
        }
    }
    bool isHighScore(int score, bool timed) override {
        return highScoreRule ? highScoreRule(score, timed) : score >= highScoreFrom;
    }
    void addHighScore(const std::string& user, int score, bool untimed) override {
        highScores.push_back({user, score, untimed});
        if (onHighScore) {
            onHighScore(score);
        }
    }
    std::string getCurrentUserName() override { return userName; }
    void quit(int exitCode) override {
        quits.push_back(exitCode);
        if (onQuit) {
            onQuit(exitCode);
        }
    }
    void removeTitleMenu() override { ++titleMenuRemovals; }
    void cancelQuit() override { ++quitCancels; }
    bool unlockHeroMode() override {
        const bool wasLocked = !heroModeUnlocked;
        heroModeUnlocked = true;
        return wasLocked;
    }
    bool showOptionsScreen() override {
        ++optionsScreens;
        return true;
    }
    std::string getVersionText() const override { return versionText; }

    // One frame of the camera.
    void tick() {
        if (framesLeft > 0 && --framesLeft == 0) {
            region = target;
        }
    }

    int slideFrames = 2;
    std::string region = "sky";
    std::string target = "sky";
    int framesLeft = 0;
    int highScoreFrom = 1;
    std::string userName = "Ada";
    std::set<GenericScreen*> shownScreens;
    std::vector<std::string> slides;
    std::vector<bool> titles;
    std::vector<HighScore> highScores;
    std::vector<int> quits;
    // When set, it answers isHighScore in place of the threshold.
    std::function<bool(int, bool)> highScoreRule;
    std::function<void(bool)> onTitle;
    std::function<void(int)> onHighScore;
    std::function<void(int)> onQuit;
    int titleMenuRemovals = 0;
    int quitCancels = 0;
    bool heroModeUnlocked = false;
    int optionsScreens = 0;
    std::string versionText = "Game Version: 1.0.0.7";

private:
    IGameFrameHost* m_previous;
};

} // namespace testsupport
