// VelmarisGameMgr: the tooltip queue. Objects of the level, the board and the HUD ask for tooltips by name; the
// manager checks each, queues it and shows one at a time while the camera rests on the land and the chapter allows
// it, pausing the game while it is on screen.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/classes/SceneClasses.h"
#include "engine/Container.h"
#include "game/hud/CoinScale.h"
#include "game/hud/VelmarisHUD.h"
#include "game/progression/IGameFrameHost.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/shell/VelmarisTooltip.h"
#include "game/shell/VelmarisUserData.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The camera counts as resting on the playing field within this distance of it.
constexpr float kLandDistance = 0.01f;

// Two tooltip names match when the parts before their first "/" are equal.
bool sameTooltip(const std::string& a, const std::string& b) {
    return a.substr(0, a.find('/')) == b.substr(0, b.find('/'));
}

// The layers of the land's menu stack, under, normal and popup.
constexpr std::array<const char*, 3> kLandMenuLayers = {"menu_under", "menu", "menupopup"};

// A popped screen stays in its layer while it fades out, hiding: it is closed already, and a tip put over it would
// stay over the menus that open later while the tip waits.
bool isOpenMenu(engine::Component* child) {
    auto* const screen = dynamic_cast<GenericScreen*>(child);
    if (!screen) {
        return true;
    }
    const int state = screen->getState();
    return state != GenericScreen::kHideDelay && state != GenericScreen::kHiding && state != GenericScreen::kHidden;
}

// A tooltip lies under the land's menus, which may open over it and hold it. One shown while a land menu is open
// (the quit question, under which the HUD's coins go on landing) pauses the game and takes the input: under the
// menu it would wait unseen, so it lies over it.
engine::Container* tooltipLayer() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (!scene) {
        return nullptr;
    }
    const bool menuOpen = std::any_of(kLandMenuLayers.begin(), kLandMenuLayers.end(), [scene](const char* name) {
        engine::Container* const layer = scene->getLayer(name);
        if (!layer) {
            return false;
        }
        for (int i = 0; i < layer->getChildCount(); ++i) {
            if (isOpenMenu(layer->getChild(i))) {
                return true;
            }
        }
        return false;
    });
    return scene->getLayer(menuOpen ? "tooltip_over" : "tooltip");
}

} // namespace

bool VelmarisGameMgr::canShowTooltip(const std::string& name) {
    if (CoinScale* const scale = m_hud ? m_hud->getCoinScale() : nullptr) {
        if (std::floor(scale->getLandedCoins()) >= scale->getGoal()) {
            return false;
        }
    }
    if (!getDataClass()->tooltipsAllowed) {
        return false;
    }
    if (VelmarisUserData* const user = VelmarisUserData::getCurrent(); user && !user->shouldShowTooltip(name)) {
        return false;
    }
    return !(m_chapter && m_chapter->wasTooltipShown(name));
}

VelmarisTooltip* VelmarisGameMgr::queueTooltipFor(const std::string& name, const std::string& corner,
                                                  ITooltipFocus* focus) {
    if (!canShowTooltip(name)) {
        return nullptr;
    }
    const std::string classPath = classNameOf<VelmarisTooltipClass>() + " / " + name;
    const engine::Ref<VelmarisTooltip> tooltip(checkInstanceType<VelmarisTooltip>(
        DataAccess::instance()->createInstance(nullptr, classPath, nullptr), classPath));
    if (!tooltip) {
        return nullptr;
    }
    tooltip->setFocus(focus);
    if (focus) {
        focus->attachTooltip(tooltip.get());
    }
    tooltip->setAnchor(engine::Vector2<float>(0.0f, 0.0f));
    tooltip->setCorner(corner);
    m_tooltipQueue.push_back(tooltip);
    return tooltip.get();
}

VelmarisTooltip* VelmarisGameMgr::queueTooltipAt(const engine::Vector2<float>& point, const std::string& name,
                                                 const std::string& corner) {
    VelmarisTooltip* const tooltip = queueTooltipFor(name, corner, nullptr);
    if (tooltip) {
        tooltip->setAnchor(point);
    }
    return tooltip;
}

bool VelmarisGameMgr::triggerTooltipsFor(const std::string& names, ITooltipFocus* focus) {
    if (!getDataClass()->tooltipsAllowed) {
        return false;
    }
    std::vector<std::pair<std::string, std::string>> list;
    parseTooltipList(names, list);
    bool queued = false;
    for (const auto& [name, corner] : list) {
        queued = queueTooltipFor(name, corner, focus) != nullptr || queued;
    }
    return queued;
}

bool VelmarisGameMgr::triggerTooltipsAt(const std::string& names, const engine::Vector2<float>& point) {
    if (!getDataClass()->tooltipsAllowed) {
        return false;
    }
    std::vector<std::pair<std::string, std::string>> list;
    parseTooltipList(names, list);
    bool queued = false;
    for (const auto& [name, corner] : list) {
        queued = queueTooltipAt(point, name, corner) != nullptr || queued;
    }
    return queued;
}

// Dismissed queued tooltips stay in the queue until the next update drops them.
void VelmarisGameMgr::triggerTooltip(const std::string& name) {
    if (m_shownTooltip && sameTooltip(m_shownTooltip->getName(), name)) {
        const engine::Ref<VelmarisTooltip> held(m_shownTooltip);
        held->dismiss();
    }
    for (const engine::Ref<VelmarisTooltip>& queued : std::deque<engine::Ref<VelmarisTooltip>>(m_tooltipQueue)) {
        if (sameTooltip(queued->getName(), name)) {
            queued->dismiss();
        }
    }
}

void VelmarisGameMgr::dismissAllTooltips() {
    if (m_shownTooltip) {
        const engine::Ref<VelmarisTooltip> held(m_shownTooltip);
        held->dismiss();
    }
    for (const engine::Ref<VelmarisTooltip>& queued : std::deque<engine::Ref<VelmarisTooltip>>(m_tooltipQueue)) {
        queued->dismiss();
    }
}

void VelmarisGameMgr::updateTooltips(float dt) {
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    if (host && host->getRegionDistance("land") > kLandDistance) {
        return;
    }
    // A stand-in for the finished tooltip's pause while its own handle closes, so the pause does not end and
    // begin again when the next tooltip follows at once.
    const void* const bridge = &m_shownTooltip;
    bool finished = false;
    if (m_shownTooltip && m_shownTooltip->update(dt)) {
        showScreen(bridge);
        closeScreen(m_shownTooltip.get());
        m_shownTooltip = nullptr;
        finished = true;
    }
    const bool chapterAllows = !m_chapter || m_chapter->canShowTooltips();
    bool restart = true;
    while (!m_shownTooltip && chapterAllows && restart) {
        restart = false;
        for (auto it = m_tooltipQueue.begin(); it != m_tooltipQueue.end();) {
            const engine::Ref<VelmarisTooltip> tooltip(*it);
            if (!canShowTooltip(tooltip->getName()) || (tooltip->isClosed() && !tooltip->isShown())) {
                tooltip->dismiss();
                tooltip->update(0.0f);
                it = m_tooltipQueue.erase(it);
                continue;
            }
            ITooltipFocus* const focus = tooltip->getFocus();
            if (focus && !focus->isReadyForTooltip(tooltip.get())) {
                ++it;
                continue;
            }
            m_tooltipQueue.erase(it);
            if (engine::Container* const layer = tooltipLayer()) {
                layer->addChild(tooltip->getComponent());
            }
            if (!tooltip->show() || tooltip->update(0.0f)) {
                restart = true;
                break;
            }
            tooltip->markSeen();
            m_shownTooltip = tooltip;
            showScreen(tooltip.get());
            break;
        }
    }
    if (finished) {
        closeScreen(bridge);
    }
}
