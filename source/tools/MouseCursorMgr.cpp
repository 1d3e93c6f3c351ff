// The cursor manager. It pops only a cursor it pushed itself, so switching custom cursors off, or
// applying the first cursor, never takes away a cursor someone else put on the engine's stack.
#include "tools/MouseCursorMgr.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"

MouseCursorMgr::MouseCursorMgr(MouseCursorMgrClass* dataClass) : VelmarisClassInstance(dataClass) {}

MouseCursorMgr::~MouseCursorMgr() = default;

void MouseCursorMgr::setViewMode(const std::string& name, const void* requester, bool on) {
    // operator[] creates an empty set even when switching off; the check below erases it again.
    std::set<const void*>& holders = m_requesters[name];
    if (on) {
        holders.insert(requester);
    } else {
        holders.erase(requester);
    }
    // Requesters form a set, so one requester turning a mode on twice needs only one off call to
    // release it.
    if (holders.empty()) {
        m_requesters.erase(name);
        m_activeViewModes.erase(name);
    } else {
        m_activeViewModes.insert(name);
    }
    refreshCursor();
}

void MouseCursorMgr::setCustomCursorEnabled(bool on) {
    // Repeated calls with the same value make no engine calls.
    if (on == m_customCursorsEnabled) {
        return;
    }
    if (engine::gEngine) {
        engine::gEngine->setOwnCursor(on);
    }
    m_customCursorsEnabled = on;
    if (on) {
        refreshCursor();
    } else {
        // Clearing the entry lets a later enable reapply the same cursor; otherwise applyCursor
        // would skip it as already current.
        m_currentEntry = nullptr;
        popOwnCursor();
    }
}

bool MouseCursorMgr::matches(const MouseCursorDef& entry, const std::set<std::string>& active) {
    // An entry with no view modes matches any set of active modes, including an empty one.
    for (const std::string& wanted : entry.viewModes) {
        bool found = false;
        for (const std::string& name : active) {
            if (name.find(wanted) != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

void MouseCursorMgr::refreshCursor() {
    const std::vector<MouseCursorDef>& cursors = getDataClass()->cursors;
    // Searched from the end, so a later entry in the class wins over an earlier one that also
    // matches.
    for (auto entry = cursors.rbegin(); entry != cursors.rend(); ++entry) {
        if (matches(*entry, m_activeViewModes)) {
            applyCursor(&*entry);
            return;
        }
    }
}

void MouseCursorMgr::applyCursor(const MouseCursorDef* entry) {
    if (!m_customCursorsEnabled || entry == m_currentEntry || !entry) {
        return;
    }
    // The pushed cursor is popped before the new one is pushed. Without an engine, the entry is
    // still recorded as current, but nothing is pushed.
    m_currentEntry = nullptr;
    popOwnCursor();
    m_currentEntry = entry;
    if (!engine::gEngine) {
        return;
    }
    // A nonzero resource id selects an engine cursor; otherwise the cursor is the theme image,
    // with its transparent colour passed as four floats.
    if (entry->resourceId != 0) {
        engine::gEngine->pushCursor(static_cast<unsigned>(entry->resourceId));
        m_pushedCursor = true;
        return;
    }
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    Theme* const theme = app ? app->getTheme() : nullptr;
    engine::Surface* const image = theme ? theme->getSurface(entry->hardwareCursorImage, true) : nullptr;
    if (!image) {
        fatalErrorf("COULD NOT GET SURFACE \"%s\" FOR MOUSE CURSOR", entry->hardwareCursorImage.c_str());
    }
    const engine::Color& key = entry->transparentColor;
    const float colour[4] = {key.r, key.g, key.b, key.a};
    engine::gEngine->pushImageCursor(image, colour);
    m_pushedCursor = true;
}

void MouseCursorMgr::popOwnCursor() {
    if (m_pushedCursor && engine::gEngine) {
        engine::gEngine->popCursor();
    }
    // Cleared even without an engine, so a later pop never removes a cursor this manager did not
    // push.
    m_pushedCursor = false;
}

AbstractClassInstance* MouseCursorMgr::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    // The cast fails for any other data class, and the factory then answers null.
    auto* const mgrClass = dynamic_cast<MouseCursorMgrClass*>(&dataClass);
    return mgrClass ? new MouseCursorMgr(mgrClass) : nullptr;
}

void MouseCursorMgr::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<MouseCursorMgrClass>(), &MouseCursorMgr::create);
}
