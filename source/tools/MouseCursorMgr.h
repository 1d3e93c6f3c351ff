// MouseCursorMgr: picks the cursor from the view modes game objects announce (over a button, over a cell,
// a button held down...) and keeps one cursor of its own on the engine's cursor stack.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Object.h"

#include <map>
#include <set>
#include <string>

class IBaseDataClass;

class MouseCursorMgr : public engine::Object, public VelmarisClassInstance<MouseCursorMgrClass> {
public:
    explicit MouseCursorMgr(MouseCursorMgrClass* dataClass);
    ~MouseCursorMgr() override;

    // requester is only an identity: a mode stays active while any requester holds it.
    void setViewMode(const std::string& name, const void* requester, bool on);
    void setCustomCursorEnabled(bool on);
    // Shows the last cursor of the class whose view modes all match; none matching keeps the cursor.
    void refreshCursor();
    void applyCursor(const MouseCursorDef* entry);

    const std::set<std::string>& getActiveViewModes() const { return m_activeViewModes; }
    const MouseCursorDef* getCurrentEntry() const { return m_currentEntry; }
    bool isCustomCursorEnabled() const { return m_customCursorsEnabled; }

    // Every view-mode name of entry occurs within some active name ("buttonname:" matches
    // "buttonname:play").
    static bool matches(const MouseCursorDef& entry, const std::set<std::string>& active);

    // The instance factory of MouseCursorMgrClass: a new manager (count 0), or null for another class.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

private:
    // Pops the cursor this manager pushed, and only that one.
    void popOwnCursor();

    std::map<std::string, std::set<const void*>> m_requesters;
    std::set<std::string> m_activeViewModes;
    const MouseCursorDef* m_currentEntry = nullptr;
    bool m_customCursorsEnabled = false;
    bool m_pushedCursor = false;
};
