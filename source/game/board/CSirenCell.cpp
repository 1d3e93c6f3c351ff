// The siren cell: its song per turn, ended by its time or by anything that forbids singing.
#include "game/board/CSirenCell.h"

#include "data/PathId.h"
#include "data/classes/CellClass.h"
#include "game/IGameAppServices.h"
#include "game/board/IPot.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "simplesound/SoundHandle.h"

CSirenCell::CSirenCell(CellClass* cellClass)
    : CNormalCell(cellClass), m_songTime(cellClass->classAttributes.getFloat("songtime", 2.0f)),
      m_songSound(cellClass->classAttributes.getString("songsound", "")),
      m_spawnSickness(cellClass->classAttributes.getInt("spawnsicknessturns", 0)) {
    // Like an energy cell: the class's explicit path, or "0"; the level may still give it a path id.
    CPathedCell::setPath(PathId::makeInvalid(), "normal");
}

CSirenCell::~CSirenCell() {
    // The song plays out; only the level's singing set must forget the cell.
    INormalGameLevel* level = m_level;
    if (!level && m_host) {
        level = m_host->getLevel();
    }
    if (level) {
        level->removeMeterCell(this);
    }
}

void CSirenCell::onTurn() {
    const int sickness = m_spawnSickness--;
    if (sickness >= 1) {
        return;
    }
    startSong();
}

void CSirenCell::startSong() {
    if (m_songTimer > 0.0f) {
        stopSong();
    }
    if (!canSing()) {
        return;
    }
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        m_songHandle = services->playSoundHandle(m_songSound, 1.0f, 1.0f);
    }
    setViewMode("singing", true);
    if (INormalGameLevel* const level = getLevel()) {
        level->addMeterCell(this);
    }
    m_songTimer = m_songTime;
    logGameEvent("siren sings");
}

bool CSirenCell::canSing() {
    if (m_current == &m_rewardState || m_spawnSickness > 0) {
        return false;
    }
    INormalGameLevel* const level = getLevel();
    if (!level) {
        return false;
    }
    IGameLevel* const game = level->asGameLevel();
    return !level->isClickFrenzy() && !(game && game->isDone());
}

void CSirenCell::stopSong() {
    m_songTimer = 0.0f;
    setViewMode("singing", false);
    if (INormalGameLevel* const level = getLevel()) {
        level->removeMeterCell(this);
    }
    if (m_songHandle) {
        m_songHandle->stop();
        m_songHandle = nullptr;
    }
}

void CSirenCell::update(float dt) {
    if (m_songTimer > 0.0f) {
        m_songTimer -= dt;
        if (m_songTimer <= 0.0f || !canSing()) {
            stopSong();
            // Busy for two more frames, so the board does not count as quiet the moment the song ends.
            m_settleCounter = 2;
        }
    }
    CNormalCell::update(dt);
}

void CSirenCell::onPotClick(int button) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (button == 0 && services && services->isDebugMode() && services->isCtrlHeld()) {
        onRemoved();
        return;
    }
    CNormalCell::onPotClick(button);
}
