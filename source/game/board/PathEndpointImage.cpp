// PathEndpointImage: layers and their order, connections with the partner, the per-frame effects and the clash.
#include "game/board/PathEndpointImage.h"

#include "data/DataAccess.h"
#include "data/classes/BoardClasses.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/IVelmarisApp.h"
#include "tools/ParticleSystem.h"
#include "tools/ScenePlaces.h"
#include "tools/Theme.h"
#include "tools/ThemedImage.h"
#include "tools/VelmarisScene.h"

#include <algorithm>

namespace {

constexpr float kEndpointDistance = 15.0f;
// The clash effect sits 27 units out from the image's scene position along its side, further out
// than the 15 used for endpoint effects and the pop event.
constexpr float kClashDistance = 27.0f;

// Null when the side has no entry or an empty string, so callers can treat null as "this class
// draws nothing on that side"; addImageClass uses it to reject a class with no endpoint image for
// m_direction.
const std::string* findSide(const std::map<Direction, std::string>& table, const Direction& side) {
    const auto found = table.find(side);
    return found == table.end() || found->second.empty() ? nullptr : &found->second;
}

} // namespace

// The offset is the side's unit vector scaled by kEndpointDistance, e.g. a unit of (1, 0) gives
// (15, 0). The picture is only built when the class has an image for this side; otherwise it stays
// null.
PathEndpointImage::EndpointImage::EndpointImage(const std::string& layerName, PathImageClass* cls,
                                                const Direction& side)
    : name(layerName), imageClass(cls) {
    const engine::Vector2<float> unit = side.toVector();
    offset = engine::Vector2<float>(unit.x * kEndpointDistance, unit.y * kEndpointDistance);
    armFx(side);
    if (const std::string* const image = findSide(cls->endpointImages, side)) {
        picture = new ThemedImage(*image);
    }
}

PathEndpointImage::EndpointImage::~EndpointImage() = default;

// pendingFx is cleared first, so re-arming a reused spare layer replaces any leftover effect. It
// stays null without an app, a theme or an fx entry for the side.
void PathEndpointImage::EndpointImage::armFx(const Direction& side) {
    pendingFx = nullptr;
    if (const std::string* const fx = findSide(imageClass->endpointFx, side)) {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        Theme* const theme = app ? app->getTheme() : nullptr;
        pendingFx = theme ? theme->createParticleSystem(*fx) : nullptr;
    }
}

void PathEndpointImage::EndpointImage::playFx() {
    // The pending effect is taken and cleared before the checks, so each arming plays at most
    // once; if the picture is not in the scene or there is no "fx" layer, that effect is dropped.
    const engine::Ref<engine::Component> fx = pendingFx;
    pendingFx = nullptr;
    if (!fx || !picture || !picture->isInScene()) {
        return;
    }
    engine::Container* const layer = sceneLayer("fx");
    if (!layer) {
        return;
    }
    fx->setFlags(engine::kFlagRemoveWhenFinished);
    fx->play();
    layer->addChild(fx.get());
    // Positioned after being added to the layer, at the picture's absolute position plus the side
    // offset.
    fx->setPosition(picture->getAbsolutePosition() + offset);
}

PathEndpointImage::PathEndpointImage(const Direction& side) : m_direction(side) {}

PathEndpointImage::~PathEndpointImage() {
    // Set first so that nothing during teardown marks this image's host dirty.
    m_destroying = true;
    stopClashEffect(m_fadeSource);
    if (PathEndpointImage* const partner = m_partner) {
        // The partner forgets this image without marking its host dirty: the host may be going too.
        m_partner = nullptr;
        partner->m_partner = nullptr;
        // The partner's own flag is saved and restored, so a partner that is itself being
        // destroyed stays flagged.
        const bool wasDestroying = partner->m_destroying;
        partner->m_destroying = true;
        partner->hideConnection();
        partner->refreshImage();
        partner->m_destroying = wasDestroying;
    }
}

PathImageClass* PathEndpointImage::getTopClass() const {
    EndpointImage* const top = topLayer();
    return top ? top->imageClass.get() : nullptr;
}

bool PathEndpointImage::hasImageClass(const std::string& name) const {
    for (const auto& layer : m_layers) {
        if (layer->name == name) {
            return true;
        }
    }
    return false;
}

engine::Component* PathEndpointImage::getShownPicture() const {
    return container->getChildCount() > 0 ? container->getChild(0) : nullptr;
}

void PathEndpointImage::addImageClass(const std::string& name) {
    addImageClass(name, nullptr);
}

// When the name is already present this only refreshes. A spare layer with the same class pointer
// and name is reused and re-armed so its effect plays again; otherwise a new layer is built.
void PathEndpointImage::addImageClass(const std::string& name, PathImageClass* resolved) {
    if (!hasImageClass(name)) {
        PathImageClass* const cls = resolved ? resolved : getDataClass<PathImageClass>(name);
        if (!cls || !findSide(cls->endpointImages, m_direction)) {
            return;
        }
        const auto spare = std::find_if(m_spareLayers.begin(), m_spareLayers.end(), [&](const auto& layer) {
            return layer->imageClass.get() == cls && layer->name == name;
        });
        if (spare != m_spareLayers.end()) {
            m_layers.push_back(std::move(*spare));
            m_spareLayers.erase(spare);
            m_layers.back()->armFx(m_direction);
        } else {
            m_layers.emplace_back(new EndpointImage(name, cls, m_direction));
        }
    }
    refreshImage();
}

// Only the first layer with that name is moved to the spares; an unknown name changes nothing and
// skips the refresh.
void PathEndpointImage::removeImageClass(const std::string& name) {
    constexpr size_t kMaxSpares = 4;
    for (auto it = m_layers.begin(); it != m_layers.end(); ++it) {
        if ((*it)->name == name) {
            // At most four spares are kept, oldest first out: with four already held, spare 0 is
            // erased before this one is appended.
            if (m_spareLayers.size() >= kMaxSpares) {
                m_spareLayers.erase(m_spareLayers.begin());
            }
            m_spareLayers.push_back(std::move(*it));
            m_layers.erase(it);
            refreshImage();
            return;
        }
    }
}

void PathEndpointImage::clearImageClasses() {
    // Drops pictures, layers and spares and stops the clash effect against the level it was
    // connected to. The partner link itself is left as it is.
    container->removeAllChildren();
    m_layers.clear();
    m_spareLayers.clear();
    m_showingConnection = false;
    stopClashEffect(m_fadeSource);
    m_clashEffectName.clear();
}

// A stable insertion sort: a handful of layers, of which usually only the last is out of place.
void PathEndpointImage::sortLayers() {
    // Strict ">" keeps equal priorities in their order. Example: priorities [1, 3, 2]; at i = 2, j
    // stops at 1 because 1 is not above 2, so the last layer moves before the 3, giving [1, 2, 3].
    for (size_t i = 1; i < m_layers.size(); ++i) {
        const float priority = m_layers[i]->imageClass->overlayPriority;
        size_t j = i;
        while (j > 0 && m_layers[j - 1]->imageClass->overlayPriority > priority) {
            --j;
        }
        if (j != i) {
            engine::Ref<EndpointImage> moved = std::move(m_layers[i]);
            m_layers.erase(m_layers.begin() + static_cast<std::ptrdiff_t>(i));
            m_layers.insert(m_layers.begin() + static_cast<std::ptrdiff_t>(j), std::move(moved));
        }
    }
}

void PathEndpointImage::refreshImage() {
    // Sorting comes first so that the top layer and the connection search see priority order. The
    // connection is chosen before the top picture, because a shown connection takes the place of
    // that picture.
    sortLayers();
    chooseConnection();
    EndpointImage* const top = topLayer();
    if (!m_showingConnection && top) {
        showPicture(top->picture.get());
    }
    if (!m_destroying) {
        markHostDirty();
    }
}

// The two top classes are tried first. Failing that, both layer lists are scanned from the back,
// so the first compatible pair in that order wins. With no partner or no compatible pair, the
// connection is hidden.
void PathEndpointImage::chooseConnection() {
    if (!m_partner) {
        hideConnection();
        return;
    }
    PathImageClass* const own = getTopClass();
    PathImageClass* const other = m_partner->getTopClass();
    if (own && other && own->isCompatibleWith(*other)) {
        showConnection(own);
        return;
    }
    for (auto mine = m_layers.rbegin(); mine != m_layers.rend(); ++mine) {
        for (auto theirs = m_partner->m_layers.rbegin(); theirs != m_partner->m_layers.rend(); ++theirs) {
            if ((*mine)->imageClass->isCompatibleWith(*(*theirs)->imageClass)) {
                showConnection((*mine)->imageClass.get());
                return;
            }
        }
    }
    hideConnection();
}

void PathEndpointImage::showConnection(PathImageClass* cls) {
    // m_connecting stops the mutual recursion. If this side has no connection image, the partner
    // is asked; if the partner has none either, its call back here returns at once and nothing is
    // shown.
    if (m_connecting || !m_partner) {
        return;
    }
    m_connecting = true;
    if (const std::string* const image = findSide(cls->connectionImages, m_direction)) {
        if (m_connectionClass != cls || !m_connectionPicture) {
            m_connectionPicture = new ThemedImage(*image);
            m_connectionClass = cls;
        }
        // One side draws the connection image while the partner shows nothing, and both are
        // flagged as showing a connection.
        m_partner->showPicture(nullptr);
        m_partner->m_showingConnection = true;
        showPicture(m_connectionPicture.get());
        m_showingConnection = true;
    } else {
        m_partner->showConnection(cls);
    }
    m_connecting = false;
}

void PathEndpointImage::hideConnection() {
    if (!m_showingConnection) {
        return;
    }
    // The flag is cleared before calling the partner, so the partner's call back returns
    // immediately; each side then restores its own top picture.
    m_showingConnection = false;
    if (m_partner) {
        m_partner->hideConnection();
    }
    if (EndpointImage* const top = topLayer()) {
        showPicture(top->picture.get());
    }
}

void PathEndpointImage::showPicture(engine::Component* picture) {
    const int count = container->getChildCount();
    // Nothing is done when the container already holds exactly that picture, or nothing when
    // picture is null, which avoids removing and re-adding it.
    if (picture ? count == 1 && container->getChild(0) == picture : count == 0) {
        return;
    }
    container->removeAllChildren();
    if (picture) {
        container->addChild(picture);
    }
}

void PathEndpointImage::markHostDirty() {
    if (IPathHost* const host = m_owner ? m_owner->getHost() : nullptr) {
        host->setPathDirty();
    }
}

IGameCell* PathEndpointImage::ownerCell() const {
    IPathHost* const host = m_owner ? m_owner->getHost() : nullptr;
    return host ? host->asGameCell() : nullptr;
}

// Links are kept mutual. Example: A.linkTo(B) while B is linked to C sets A's partner to B, then
// B.linkTo(A) unlinks C, sets B's partner to A and refreshes B; A's nested call returns because
// m_linking is set or the partner already matches.
void PathEndpointImage::linkTo(PathEndpointImage* other) {
    if (other == m_partner || m_linking) {
        return;
    }
    m_linking = true;
    if (!m_destroying) {
        markHostDirty();
    }
    if (PathEndpointImage* const old = m_partner) {
        old->linkTo(nullptr);
    }
    m_partner = other;
    if (other) {
        other->linkTo(this);
    }
    refreshImage();
    m_linking = false;
}

// Fires the top class's pop event 15 units along the side from the container; it does nothing
// without a layer or services.
void PathEndpointImage::playPopEffect() {
    EndpointImage* const top = topLayer();
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (!top || !services) {
        return;
    }
    const engine::Vector2<float> unit = m_direction.toVector();
    const engine::Vector2<float> at = container->getAbsolutePosition();
    services->fireEvent(top->imageClass->popFx,
                        engine::Vector2<float>(at.x + unit.x * kEndpointDistance, at.y + unit.y * kEndpointDistance));
}

void PathEndpointImage::update() {
    // The level is looked up lazily and cached. Until a current level exists, the image does
    // nothing each frame.
    if (!m_level) {
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        m_level = manager ? manager->getCurrentLevel() : nullptr;
        if (!m_level) {
            return;
        }
    }
    if (EndpointImage* const top = topLayer(); top && top->pendingFx) {
        top->playFx();
    }
    ICellPathSegment* const partnerSegment = m_partner ? m_partner->m_owner : nullptr;
    if (partnerSegment && m_owner) {
        const int ownRank = m_owner->getEnergizeRank();
        const int partnerRank = partnerSegment->getEnergizeRank();
        // A clash is checked in both directions and copied to the partner, so both images agree.
        const bool clash = partnerSegment->clashesWith(ownRank) || m_owner->clashesWith(partnerRank);
        const bool changed = clash != m_clashing;
        m_clashing = clash;
        m_partner->m_clashing = clash;
        // Cells are only told when the state changes. The low flag goes to the lower rank, and to
        // the partner's cell on equal ranks: ranks 2 and 5 give this cell true and the partner's
        // cell false.
        if (changed) {
            if (IGameCell* const cell = ownerCell()) {
                cell->setClashState(clash, ownRank < partnerRank);
            }
            if (IGameCell* const cell = m_partner->ownerCell()) {
                cell->setClashState(clash, ownRank >= partnerRank);
            }
        }
    } else if (m_clashing) {
        m_clashing = false;
        if (IGameCell* const cell = ownerCell()) {
            cell->setClashState(false, false);
        }
    }
    // -1 means "read the fade from the level". As a fadeSignal slot, this method also receives the
    // real fade value.
    updateClashEffect(m_level, -1.0f);
}

void PathEndpointImage::updateClashEffect(IGameLevel* level, float fade) {
    PathImageClass* const top = getTopClass();
    if (fade == -1.0f && m_clashing && top && level) {
        fade = level->getFadeLevel();
    }
    // The effect runs only at full fade (1 or more) while clashing with a partner, a top class and
    // a level.
    const bool wanted = m_clashing && top && level && m_partner && fade >= 1.0f;
    if (!wanted) {
        stopClashEffect(level);
        m_clashEffectName.clear();
        return;
    }
    const engine::Vector2<float> unit = m_direction.toVector();
    const engine::Vector2<float> at =
        getScenePosition() + engine::Vector2<float>(unit.x * kClashDistance, unit.y * kClashDistance);
    engine::Container* const layer = sceneLayer("underfx");
    if (top->clashFx != m_clashEffectName || !m_clashEffect) {
        m_clashEffectName = top->clashFx;
        // A class with no clash effect name clears the clash flag and shows nothing.
        if (m_clashEffectName.empty()) {
            m_clashing = false;
            return;
        }
        if (m_clashEffect) {
            if (engine::Container* const parent = m_clashEffect->getParent()) {
                parent->removeChild(m_clashEffect.get());
            }
        }
        // Connected again, so that a later fade change calls this with the new fade.
        level->fadeSignal.disconnect(this);
        level->fadeSignal.connect(this, &PathEndpointImage::updateClashEffect);
        m_fadeSource = level;
        IGameAppServices* const services = IGameAppServices::getInstance();
        m_clashEffect = services ? services->showFxScreen(m_clashEffectName, layer) : nullptr;
        if (m_clashEffect) {
            logGameEvent("tracks clash, " + m_clashEffectName + " shown");
            // A new effect starts advanced by 0.5 plus half the scaled random value.
            m_clashEffect->advance(0.5f + 0.5f * static_cast<float>(engine::rand()) / 32767.0f);
            m_clashEffect->setPosition(at);
        }
        return;
    }
    // An existing effect is moved back into "underfx" if it was moved out, and repositioned on
    // every call.
    if (layer && m_clashEffect->getParent() != layer) {
        if (engine::Container* const parent = m_clashEffect->getParent()) {
            parent->removeChild(m_clashEffect.get());
        }
        layer->addChild(m_clashEffect.get());
    }
    m_clashEffect->setPosition(at);
}

void PathEndpointImage::stopClashEffect(IGameLevel* level) {
    if (!m_clashEffect) {
        return;
    }
    // Disconnects from the given level's fade signal. m_fadeSource is only cleared when it is that
    // same level.
    if (level) {
        level->fadeSignal.disconnect(this);
        if (level == m_fadeSource) {
            m_fadeSource = nullptr;
        }
    }
    // A local reference keeps the effect alive while it is flagged for removal and detached from
    // its parent.
    const engine::Ref<engine::Component> effect = m_clashEffect;
    m_clashEffect = nullptr;
    effect->setFlags(engine::kFlagRemovePending);
    if (engine::Container* const parent = effect->getParent()) {
        parent->removeChild(effect.get());
    }
}
