// The building's composite picture: its main group drawn in capture mode, where only the pieces of the composite
// set draw, then scaled to fit; and a rank's picture, with that rank's main pieces shown for the one drawing.
#include "game/progression/VelmarisBuildingComposite.h"

#include "data/PrintLog.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/Surface.h"
#include "game/progression/VelmarisBuilding.h"
#include "tools/GenericScreen.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The same four bits that hide building pieces. renderComposite clears them from the main group
// for one drawing, so a hidden main group still draws.
constexpr uint32_t kCompositeHiddenBits =
    engine::kFlagVisible | engine::kFlagNeedsUpdate | engine::kFlagBoundsDirty | engine::kFlagChildrenChanged;

} // namespace

namespace buildingcomposite {

// The offset is truncated toward zero before subtracting: an offset of 120.7 leaves a width of 800
// - 120 = 680. An offset of 800 or more gives 0 or less, and renderComposite then makes no
// picture.
int pictureWidth(float offsetX) {
    return kScreenWidth - static_cast<int>(offsetX);
}

int pictureHeight(float offsetY) {
    return kScreenHeight - static_cast<int>(offsetY);
}

// Takes the smaller ratio so both sides fit with the aspect kept, and enlarges small pictures too.
// A 680 by 450 picture into 175 by 175 gives min(0.389, 0.257) = 0.257, and a 100 by 50 picture
// gives min(3.5, 1.75) = 1.75.
float fitScale(int width, int height, int maxWidth, int maxHeight) {
    if (width == 0 || height == 0) {
        return 1.0f;
    }
    return std::min(static_cast<float>(maxHeight) / static_cast<float>(height),
                    static_cast<float>(maxWidth) / static_cast<float>(width));
}

// Sets the capture bit in the component's own flags. unmarkForCapture clears it from its own flags
// whether or not this call set it.
void markForCapture(engine::Component* component) {
    component->setFlags(engine::kFlagRestrictedDraw);
}

void unmarkForCapture(engine::Component* component) {
    component->clearOwnFlags(engine::kFlagRestrictedDraw);
}

} // namespace buildingcomposite

// Answers null when the size is not positive or no surface is made, and a transparent picture when
// there is no draw context or no main group. Otherwise it marks the composite set, draws the main
// group into the picture, then undoes each change in reverse.
engine::Ref<engine::Surface> VelmarisBuilding::renderComposite() {
    engine::Container* const main = m_mainGroup.get();
    const engine::Vector2<float> offset = main ? main->getPosition() : engine::Vector2<float>(0.0f, 0.0f);
    const int width = buildingcomposite::pictureWidth(offset.x);
    const int height = buildingcomposite::pictureHeight(offset.y);
    engine::Ref<engine::Surface> picture(width > 0 && height > 0 ? engine::gEngine->createSurface(width, height)
                                                                 : nullptr);
    if (!picture) {
        return picture;
    }
    picture->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    picture->setPixelKind(engine::kPixelAlphaBlend, 0);
    const engine::Ref<engine::DrawContext> ctx(engine::gEngine->createDrawContext(picture.get()));
    if (!ctx || !main) {
        return picture;
    }
    ctx->setRestrictedMode(true);
    for (engine::Component* component : m_compositeSet) {
        buildingcomposite::markForCapture(component);
    }
    // The picture starts at the main group's place.
    ctx->setTranslation(-offset.x, -offset.y);
    // Only a fully transparent main group is raised to 1 for the capture and set back to 0
    // afterwards; any other opacity draws as it is.
    const bool transparent = main->getOpacity() == 0.0f;
    if (transparent) {
        main->setOpacity(1.0f);
    }
    // The whole suppression mask is saved and put back, so bits set before the call survive the
    // capture.
    const uint32_t suppressed = main->suppressedFlags;
    main->suppressedFlags &= ~kCompositeHiddenBits;
    // prepareDraw and draw run inside a pushed state, so what they change on the context ends with
    // the drawing.
    ctx->pushState();
    main->prepareDraw(ctx.get());
    main->draw(ctx.get());
    ctx->popState();
    main->suppressedFlags = suppressed;
    if (transparent) {
        main->setOpacity(0.0f);
    }
    for (engine::Component* component : m_compositeSet) {
        buildingcomposite::unmarkForCapture(component);
    }
    return picture;
}

// Scales the captured picture in place by fitScale; a null or empty picture is returned unchanged.
engine::Ref<engine::Surface> VelmarisBuilding::makeComposite(int width, int height) {
    engine::Ref<engine::Surface> picture = renderComposite();
    if (picture && picture->getWidth() != 0 && picture->getHeight() != 0) {
        picture->scale(buildingcomposite::fitScale(picture->getWidth(), picture->getHeight(), width, height));
    }
    return picture;
}

// Shows the rank's main pieces and adds them to the composite set for one makeComposite only.
// Afterwards it hides them and restores the set from the copy taken first. An unknown tier returns
// an empty reference before anything changes.
engine::Ref<engine::Surface> VelmarisBuilding::makeRankComposite(const std::string& tierName,
                                                                 const std::string& rankName, int width, int height) {
    const std::set<engine::Component*> kept = m_compositeSet;
    const VelmarisBuildingTierClass* const tier = findTier(tierName);
    if (!tier) {
        return engine::Ref<engine::Surface>();
    }
    const auto rankIt = tier->ranks.find(rankName);
    const VelmarisBuildingTierRankClass* const rank = rankIt == tier->ranks.end() ? nullptr : rankIt->second.get();
    std::vector<engine::Component*> shown;
    // A rank the tier lacks shows nothing more than the building as it stands.
    if (rank) {
        // Each named main component is included unless the layout lacks it (logged and skipped) or
        // the rank describes it with composite false. A name the rank does not describe at all is
        // included.
        for (const std::string& name : rank->mainComponents) {
            engine::Component* const component = findComponent(name);
            if (!component) {
                printLog("MAINCOMPONENTS REFERENCING NON-EXISTENT COMPONENT \"%s\" IN TIER/PIECE \"%s\"/\"%s\"\n",
                         name.c_str(), tierName.c_str(), rankName.c_str());
                continue;
            }
            const auto described = std::find_if(
                rank->components.begin(), rank->components.end(),
                [&name](const engine::Ref<VelmarisBuildingComponentDesc>& d) { return d->componentName == name; });
            if (described != rank->components.end() && !(*described)->composite) {
                continue;
            }
            // Shown at full opacity with its bounds updated before the drawing, so the capture
            // sees it even if it was hidden.
            showComponent(component);
            component->setOpacity(1.0f);
            m_compositeSet.insert(component);
            shown.push_back(component);
            component->updateBounds();
        }
    }
    engine::Ref<engine::Surface> picture = makeComposite(width, height);
    // Every piece this call showed is hidden and unmarked afterwards, whatever its state was
    // before the call.
    for (engine::Component* component : shown) {
        hideComponent(component);
        buildingcomposite::unmarkForCapture(component);
    }
    m_compositeSet = kept;
    return picture;
}
