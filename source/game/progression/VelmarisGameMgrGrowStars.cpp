// The game manager's grow stars, which swell where stars are won and fly into the click-frenzy meter.
#include "engine/Container.h"
#include "game/IGameAppServices.h"
#include "game/hud/VelmarisHUD.h"
#include "game/progression/SoundShortcuts.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/ThemedImage.h"

// Plays the sound and fires the effect when services, a container and an effect name exist. It
// then parents the new star image to the container if that is a Container. Without a parent, the
// star still joins m_growStars.
void VelmarisGameMgr::spawnGrowStar(engine::Component* container, bool hold, float baseScale) {
    const VelmarisGameMgrClass& gameClass = *getDataClass();
    playSound(gameClass.growStarSound);
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (services && container && !gameClass.growStarEffect.empty()) {
        fireEventAtComponent(container, *services, gameClass.growStarEffect);
    }
    const engine::Ref<ThemedImage> image(new ThemedImage(gameClass.growStarImage));
    image->setScale(GrowStar::kStartScale);
    if (auto* parent = dynamic_cast<engine::Container*>(container)) {
        parent->addChild(image.get());
    }
    m_growStars.emplace_back(image.get(), hold, baseScale);
    logEvent("grow star " + gameClass.growStarImage);
}

// Releases every star, then advances the list with dt 0. Each star that reports done right after
// release is credited and removed now.
void VelmarisGameMgr::updateGrowStars() {
    for (GrowStar& star : m_growStars) {
        star.release();
    }
    updateGrowStarList(0.0f);
}

void VelmarisGameMgr::updateGrowStarList(float dt) {
    const float speed = getDataClass()->growStarSpeedMult;
    for (auto it = m_growStars.begin(); it != m_growStars.end();) {
        // When advance reports done, the image's position below the coordinate root and the star's
        // base scale become a frenzy star.
        if (!it->advance(dt, speed)) {
            ++it;
            continue;
        }
        engine::Component* const image = it->getImage();
        addStar(it->getBaseScale(), 0.0f, positionBelowCoordinateRoot(image));
        if (engine::Container* parent = image->getParent()) {
            parent->removeChild(image);
        }
        // erase returns the next star, so ++it is skipped here.
        it = m_growStars.erase(it);
    }
}
