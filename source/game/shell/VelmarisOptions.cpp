// Loading and saving the settings. A value that is missing or stored in another form gives its default (with a
// log line for the latter); a stored number that is out of range is brought into it, as the settings' rules say.
#include "game/shell/VelmarisOptions.h"

#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/PersistSave.h"
#include "plat/Cp1252.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

bool gToldOnce = false;

// The names of the key's values, folded, to tell a value of the wrong type from a missing one.
std::set<std::string> storedNames(engine::PersistKey* key) {
    std::vector<std::string> names;
    key->listValues(names);
    std::set<std::string> folded;
    for (const std::string& name : names) {
        folded.insert(plat::foldCp1252(name));
    }
    return folded;
}

// The text as the C library's decimal conversion reads it: the longest leading number, 0 when there is none. A
// value no float can hold (infinity, NaN, out of range) is no version either, and reads as 0 too.
float parseVersion(const std::string& text) {
    const double parsed = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(parsed) || std::fabs(parsed) > static_cast<double>(FLT_MAX)) {
        return 0.0f;
    }
    return static_cast<float>(parsed);
}

std::string hexId(uint64_t id) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id));
    return text;
}

} // namespace

VelmarisOptions::VelmarisOptions() {
    if (engine::gEngine != nullptr) {
        m_key = engine::gEngine->openAppPersistKey();
    }
}

VelmarisOptions::~VelmarisOptions() = default;

void VelmarisOptions::resetToldOnce() {
    gToldOnce = false;
}

void VelmarisOptions::reportUnavailableStore() {
    printLog("The application key could not be opened; the settings live in memory with their defaults\n");
    if (gToldOnce) {
        return;
    }
    gToldOnce = true;
    if (engine::gEngine != nullptr) {
        engine::gEngine->messageBox(kStoreUnavailableCaption, "%s", kStoreUnavailableText);
    }
}

void VelmarisOptions::loadDefaults() {
    m_fullScreen = engine::gEngine != nullptr && engine::gEngine->getFullScreenSetting();
    m_musicEnabled = true;
    m_soundEnabled = true;
    m_useCustomCursor = false;
    m_showTimerText = false;
    m_mouseSpeed = 1;
    m_gameDetail = 2;
    m_iLink.clear();
    m_visitUrl = kDefaultVisitUrl;
    m_crashNoDmpMsg.clear();
    m_crashDmpMsg.clear();
    m_elapsedTime = 0;
    m_lastVersion = 0.1f;
    m_uid = hexId(engine::gEngine != nullptr ? engine::gEngine->newUniqueId() : 0);
}

int VelmarisOptions::readInt(const std::string& name, int defaultValue) {
    const int first = m_key->getInt(name, INT_MIN);
    if (first == INT_MIN && m_key->getInt(name, INT_MAX) == INT_MAX) {
        if (storedNames(m_key.get()).count(plat::foldCp1252(name)) != 0) {
            printLog("Setting \"%s\" is not stored as a number; using %d\n", name.c_str(), defaultValue);
        }
        return defaultValue;
    }
    return first;
}

int VelmarisOptions::readClamped(const std::string& name, int defaultValue, int low, int high) {
    return std::clamp(readInt(name, defaultValue), low, high);
}

bool VelmarisOptions::readBool(const std::string& name, bool defaultValue) {
    return readInt(name, defaultValue ? 1 : 0) != 0;
}

std::string VelmarisOptions::readString(const std::string& name, const std::string& defaultValue) {
    static const std::string kProbeA = "\x01"
                                       "a";
    static const std::string kProbeB = "\x01"
                                       "b";
    const std::string first = m_key->getString(name, kProbeA);
    if (first == kProbeA && m_key->getString(name, kProbeB) == kProbeB) {
        if (storedNames(m_key.get()).count(plat::foldCp1252(name)) != 0) {
            printLog("Setting \"%s\" is not stored as text; using its default\n", name.c_str());
        }
        return defaultValue;
    }
    return first;
}

void VelmarisOptions::load() {
    loadDefaults();
    if (!m_key) {
        reportUnavailableStore();
        return;
    }
    m_fullScreen = readBool("FullScreen", m_fullScreen);
    m_musicEnabled = readBool("MusicEnabled", true);
    m_soundEnabled = readBool("SoundEnabled", true);
    m_useCustomCursor = readBool("UseCustomCursor", false);
    m_showTimerText = readBool("showtimertext", false);
    m_mouseSpeed = readClamped("MouseSpeed", 1, 0, 3);
    m_gameDetail = readClamped("GameDetail", 2, 0, 2);
    m_iLink = readString("ILink", "");
    m_visitUrl = readString("VisitURL", kDefaultVisitUrl);
    m_crashNoDmpMsg = readString("CrashNoDmpMsg", "");
    m_crashDmpMsg = readString("CrashDmpMsg", m_crashNoDmpMsg);
    m_elapsedTime = readInt("ElapsedTime", 0);
    m_lastVersion = parseVersion(readString("lastversion", "0.1"));
    m_uid = readString("uid", m_uid);
}

void VelmarisOptions::save() {
    if (!m_key) {
        return;
    }
    // Each write's failure is logged by the key; the save scope keeps a failed save from landing half.
    engine::PersistSave scope(m_key.get());
    m_key->setInt("showtimertext", m_showTimerText ? 1 : 0);
    m_key->setInt("UseCustomCursor", m_useCustomCursor ? 1 : 0);
    m_key->setInt("FullScreen", m_fullScreen ? 1 : 0);
    m_key->setInt("MusicEnabled", m_musicEnabled ? 1 : 0);
    m_key->setInt("SoundEnabled", m_soundEnabled ? 1 : 0);
    m_key->setInt("MouseSpeed", m_mouseSpeed);
    m_key->setInt("GameDetail", m_gameDetail);
    m_key->setString("ILink", m_iLink);
    m_key->setString("VisitURL", m_visitUrl);
    m_key->setInt("ElapsedTime", m_elapsedTime);
    char version[64];
    std::snprintf(version, sizeof version, "%f", static_cast<double>(m_lastVersion));
    m_key->setString("lastversion", version);
    m_key->setString("uid", m_uid);
    if (!scope.commit()) {
        printLog("The settings could not be saved\n");
    }
}

float VelmarisOptions::getMouseSpeedFactor() {
    static constexpr float kFactors[] = {0.8f, 1.0f, 1.15f, 1.3f};
    const int index = getMouseSpeed();
    if (index < 0) {
        return kFactors[0];
    }
    return kFactors[index > 3 ? 3 : index];
}
