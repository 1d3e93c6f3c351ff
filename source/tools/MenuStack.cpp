// MenuStack: pushes and pops keep the three lists, the screens' input and the darkening in step.
#include "tools/MenuStack.h"

#include "engine/ErrorReport.h"
#include "engine/Scene.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

#include <algorithm>

namespace {

constexpr const char* kSourceFile = "source/tools/MenuStack.cpp";

// Null when there is no application instance or it has no scene. requireScene turns that into a
// fatal error, while refresh just skips the darkening.
VelmarisScene* appScene() {
    IVelmarisApp* app = IVelmarisApp::getInstance();
    return app ? app->getScene() : nullptr;
}

} // namespace

MenuStack::MenuStack(const std::string& normalLayer, const std::string& underLayer, const std::string& underDarkenLayer,
                     const std::string& popupLayer, const std::string& popupDarkenLayer)
    : m_normalLayer(normalLayer), m_underLayer(underLayer), m_underDarkenLayer(underDarkenLayer),
      m_popupDarkenLayer(popupDarkenLayer), m_popupLayer(popupLayer) {}

MenuStack::~MenuStack() = default;

VelmarisScene* MenuStack::requireScene(const std::string& layerName) {
    VelmarisScene* scene = appScene();
    if (!scene) {
        fatalErrorAt(kSourceFile, __LINE__, "MENU LAYER %s NEEDS THE GAME SCENE", layerName.c_str());
    }
    return scene;
}

engine::Container* MenuStack::requireLayer(const std::string& layerName) {
    engine::Container* layer = requireScene(layerName)->getLayer(layerName);
    if (!layer) {
        fatalErrorAt(kSourceFile, __LINE__, "MENU LAYER %s IS NOT A PLAIN SCENE LAYER IN THE LAYER ORDER",
                     layerName.c_str());
    }
    return layer;
}

const std::string& MenuStack::getLayerName(bool popup, bool under) const {
    if (popup) {
        return m_popupLayer;
    }
    return under ? m_underLayer : m_normalLayer;
}

bool MenuStack::push(GenericScreen* screen, bool under, bool popup, bool newInputLayer) {
    // hold keeps a counted reference for the rest of the call, so taking the screen out of its old
    // parent below does not leave it without an owner before the layer adopts it.
    const engine::Ref<GenericScreen> hold(screen);
    // Looked up first, so a bad layer stops before the stack changes.
    engine::Container* layer = requireLayer(getLayerName(popup, under));
    ScreenList& list = under ? m_under : (popup ? m_popups : m_normal);
    // The old top of the same list is only hidden and stays in the list; pop shows it again when
    // the screen above it leaves.
    if (!list.empty()) {
        list.back()->hide(true);
    }
    // The map keeps the owning reference and the list, so pop finds the right list without
    // searching all three. Pushing a screen twice into one list appends a second copy, and pop's
    // remove then erases every copy.
    m_screens[screen] = {hold, &list};
    list.push_back(hold);
    if (engine::Container* parent = screen->getParent()) {
        parent->removeChild(screen);
    }
    layer->addChild(screen);
    screen->show();
    screen->setInputFocus(true, newInputLayer, false, false);
    // refresh picks the one screen that takes input, so the newly pushed screen is interactive
    // only if its list is the highest non-empty one.
    refresh();
    return true;
}

bool MenuStack::pop(GenericScreen* screen) {
    const auto found = m_screens.find(screen);
    if (found == m_screens.end()) {
        return false;
    }
    ScreenList& list = *found->second.list;
    if (list.empty() || std::find(list.begin(), list.end(), found->second.screen) == list.end()) {
        return false;
    }
    // This copy keeps the screen alive after m_screens.erase drops the entry's reference, because
    // hide(false) is still called on it afterwards.
    const engine::Ref<GenericScreen> hold = found->second.screen;
    // Only popping the top screen reveals the next one down; removing a lower screen leaves what
    // is shown unchanged.
    const bool wasTop = list.back() == hold;
    list.erase(std::remove(list.begin(), list.end(), hold), list.end());
    if (wasTop && !list.empty()) {
        list.back()->show();
    }
    refresh();
    // Emitted after refresh but before the entry is erased, so listeners still see holds(screen)
    // as true.
    poppedSignal.emit(screen);
    m_screens.erase(screen);
    screen->hide(false);
    return true;
}

void MenuStack::refresh() {
    // Every screen loses input first. When menus are not allowed, the early return below leaves
    // them all inert and skips the darkening, activeSignal and the popup input block.
    for (const ScreenList* list : {&m_popups, &m_normal, &m_under}) {
        for (const auto& screen : *list) {
            screen->setInteractive(false);
        }
    }
    if (!m_menusAllowed) {
        return;
    }
    // For example, with normal and under screens open and no popup, the top normal screen takes
    // input and the under-darken layer is darkened.
    bool underDarken = false;
    bool popupDarken = false;
    if (!m_popups.empty()) {
        m_popups.back()->setInteractive(true);
        popupDarken = true;
    } else if (!m_normal.empty()) {
        m_normal.back()->setInteractive(true);
        underDarken = !m_under.empty();
    } else if (!m_under.empty()) {
        m_under.back()->setInteractive(true);
    }
    if (VelmarisScene* scene = appScene()) {
        scene->setLayerDarkened(m_underDarkenLayer, underDarken);
        scene->setLayerDarkened(m_popupDarkenLayer, popupDarken);
    }
    const bool empty = isEmpty();
    // m_wasEmpty starts true, so the first push emits true, and later only real changes between
    // empty and non-empty emit.
    if (empty != m_wasEmpty) {
        m_wasEmpty = empty;
        activeSignal.emit(!empty);
    }
    if (engine::Scene* current = engine::Scene::getCurrentScene()) {
        // An open popup blocks everything outside the input stack.
        current->setOnlyStack(!m_popups.empty());
    }
}

void MenuStack::setMenusAllowed(bool allowed) {
    m_menusAllowed = allowed;
    refresh();
    // The plain menu layers follow the same flag; a missing layer is fatal here as in push.
    for (const std::string* name : {&m_normalLayer, &m_underLayer, &m_popupLayer}) {
        requireLayer(*name)->setInteractive(allowed);
    }
}

void MenuStack::update() {
    bool allowed = true;
    // An empty region always allows menus. Otherwise only a distance of exactly 0 does, so a
    // camera still moving toward the region keeps menus off.
    if (!menuRegion.empty()) {
        VelmarisScene* scene = requireScene(menuRegion);
        allowed = scene->getRegionDistance(menuRegion) == 0.0f;
    }
    // The change is applied only when the answer differs, so refresh does not run every frame.
    if (allowed != m_menusAllowed) {
        setMenusAllowed(allowed);
    }
}
