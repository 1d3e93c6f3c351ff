// MenuStack: the popup, normal and under menu screens open in one UI region of the game scene. Only
// the top screen of the highest non-empty stack takes input; the stack darkens the layers beneath
// open menus and takes input away from its menus while the camera is away from its region.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

#include <map>
#include <string>
#include <vector>

class GenericScreen;
class VelmarisScene;

namespace engine {
class Container;
}

class MenuStack : public engine::Object {
public:
    MenuStack(const std::string& normalLayer, const std::string& underLayer, const std::string& underDarkenLayer,
              const std::string& popupLayer, const std::string& popupDarkenLayer);
    ~MenuStack() override;

    // Always true. The screen joins the scene layer of its kind and the top input layer.
    bool push(GenericScreen* screen, bool under, bool popup, bool newInputLayer);
    // false, changing nothing, for a screen that is not on the stack.
    bool pop(GenericScreen* screen);
    const std::string& getLayerName(bool popup, bool under) const;
    void refresh();
    void setMenusAllowed(bool allowed);
    // Once per frame: menus are allowed while the camera rests at the stack's region.
    void update();

    // Whether the screen is on this stack, in any of its lists.
    bool holds(GenericScreen* screen) const { return m_screens.count(screen) != 0; }
    bool isEmpty() const { return m_popups.empty() && m_normal.empty() && m_under.empty(); }
    bool areMenusAllowed() const { return m_menusAllowed; }

    // The scene UI region the stack belongs to; empty = none. Set by the owner.
    std::string menuRegion;
    // true when the stack stops being empty, false when it becomes empty.
    sigslot::signal1<bool> activeSignal;
    sigslot::signal1<GenericScreen*> poppedSignal;

private:
    using ScreenList = std::vector<engine::Ref<GenericScreen>>;
    struct Entry {
        engine::Ref<GenericScreen> screen;
        ScreenList* list;
    };

    // The application's scene; a missing one is a fatal error naming what needed it.
    VelmarisScene* requireScene(const std::string& layerName);
    // A layer that is missing or is a darkening overlay cannot hold menus: a fatal error naming it.
    engine::Container* requireLayer(const std::string& layerName);

    ScreenList m_popups;
    ScreenList m_normal;
    ScreenList m_under;
    std::map<GenericScreen*, Entry> m_screens;
    bool m_wasEmpty = true;
    bool m_menusAllowed = true;
    std::string m_normalLayer;
    std::string m_underLayer;
    std::string m_underDarkenLayer;
    std::string m_popupDarkenLayer;
    std::string m_popupLayer;
};
