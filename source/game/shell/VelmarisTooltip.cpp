// VelmarisTooltip: building, placing, timing, closing and dismissing the popup, and the tooltip name parsers.
#include "game/shell/VelmarisTooltip.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PrintLog.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Text.h"
#include "game/shell/VelmarisUserData.h"
#include "tools/CheckBox.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/Transition.h"

#include <utility>

namespace {

// The screen the corners are chosen on.
constexpr float kHalfWidth = 400.0f;
constexpr float kHalfHeight = 300.0f;

// Both tooltip screens take the theme from the app singleton; with no app they are built with a
// null theme.
Theme* tooltipTheme() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    return app ? app->getTheme() : nullptr;
}

// The set's key for a chosen corner, and the layout it names.
std::pair<const char*, const std::string*> cornerLayout(const VelmarisTooltipBackgroundSetClass& set,
                                                        const std::string& chosen) {
    // Any corner other than "lr", "ur" or "ll" falls to upper left, matching chooseTooltipCorner's
    // fallback. The returned pointer refers into the set and is valid only as long as the set is.
    if (chosen == "lr") {
        return {"lowerrightlayout", &set.lowerRightLayout};
    }
    if (chosen == "ur") {
        return {"upperrightlayout", &set.upperRightLayout};
    }
    if (chosen == "ll") {
        return {"lowerleftlayout", &set.lowerLeftLayout};
    }
    return {"upperleftlayout", &set.upperLeftLayout};
}

} // namespace

VelmarisTooltip::VelmarisTooltip(VelmarisTooltipClass* tooltipClass)
    : VelmarisClassInstance<VelmarisTooltipClass>(tooltipClass) {}

// m_focus is cleared before the callback, so the focus sees the tooltip already detached, and this
// path cannot notify it a second time.
VelmarisTooltip::~VelmarisTooltip() {
    if (ITooltipFocus* const focus = m_focus) {
        m_focus = nullptr;
        focus->onTooltipHidden(this);
    }
}

// The key is unused; a data class of any other type gives null instead of an instance.
AbstractClassInstance* VelmarisTooltip::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const tooltipClass = dynamic_cast<VelmarisTooltipClass*>(&dataClass);
    return tooltipClass ? new VelmarisTooltip(tooltipClass) : nullptr;
}

void VelmarisTooltip::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisTooltipClass>(), &VelmarisTooltip::create);
}

const std::string& VelmarisTooltip::getName() const {
    return getDataClass()->name;
}

// A closed tooltip is never rebuilt: once close has run, show refuses.
bool VelmarisTooltip::show() {
    if (m_closed) {
        return false;
    }
    const VelmarisTooltipClass& tooltipClass = *getDataClass();
    // The lifetime counts the fade as well: lifetime 5 and fade 0.5 give 5.5 seconds before update
    // closes it. A lifetime of 0 or less gives a timer of 0, which never runs out.
    m_lifeTimer = tooltipClass.lifetime > 0.0f ? tooltipClass.lifetime + tooltipClass.fadeTime : 0.0f;
    VelmarisTooltipBackgroundSetClass* const set = getTooltipBackgroundSet(tooltipClass.backgroundLayoutSet);
    if (!set) {
        fatalErrorf("NO BACKGROUND LAYOUT SET called (%s) FOR Tooltip", tooltipClass.backgroundLayoutSet.c_str());
    }
    // One fade object serves as both the show and the hide transition of the background.
    const engine::Ref<Transition> fade(new FadeTransition(tooltipClass.fadeTime));
    if (m_focus) {
        // An attached focus overrides any anchor set earlier, on every show.
        m_anchor = m_focus->getTooltipAnchor(this);
    }
    // Anchors are scene positions; the popup's layer stands on the land, a region below the sky, where the camera
    // rests while a tooltip is shown: the popup is placed, and its corner chosen, on the screen.
    engine::Vector2<float> onScreen = m_anchor;
    if (engine::Container* const layer = container->getParent()) {
        // Example: anchor (900, 400) on a layer offset (600, 0) gives (300, 400) on screen, which
        // picks the lower-left corner.
        onScreen -= layer->getOffsetTo(nullptr);
    }
    // A tooltip whose screens do not load is not shown (the game's queue then drops it): it only explains.
    const engine::Ref<GenericScreen> background(createTooltipScreen(*set, m_corner, onScreen));
    // The corner is chosen by the same call createTooltipScreen made, so the layout checked is the
    // one that was loaded.
    const auto [cornerKey, cornerFile] = cornerLayout(*set, chooseTooltipCorner(m_corner, onScreen));
    const engine::Ref<GenericScreen> content(new GenericScreen(tooltipClass.contentLayout, tooltipTheme()));
    if (!checkLayout(
            *background,
            LayoutSource::key("TOOLTIP BACKGROUND SET", tooltipClass.backgroundLayoutSet, cornerKey).optional(),
            *cornerFile) ||
        !checkLayout(*content, LayoutSource::key("TOOLTIP", tooltipClass.name, "contentlayout").optional(),
                     tooltipClass.contentLayout)) {
        // On failure m_background stays unset and m_shown stays false, so a later close changes no
        // user setting.
        return false;
    }
    m_background = background;
    // Both screens send their actions to close, where only "ok" has any effect.
    m_background->actionSignal.connect(this, &VelmarisTooltip::close);
    m_background->setTransitions(fade.get(), fade.get());
    m_content = content;
    m_content->actionSignal.connect(this, &VelmarisTooltip::close);
    engine::Container* const clientArea = m_background->getGroup(kClientArea, true);
    if (!clientArea) {
        fatalErrorf("NO \"%s\" IN Tooltip BACKGROUND (SET \"%s\")", kClientArea,
                    tooltipClass.backgroundLayoutSet.c_str());
    }
    clientArea->addChild(m_content.get());
    container->addChild(m_background.get());
    m_background->setFlags(engine::kFlagUpdateTransparent);
    m_background->show();
    m_background->setInputFocus(true, true, false, false);
    // The box starts ticked; close turns tooltips off for the user only when the player has
    // unticked it.
    if (auto* const box = dynamic_cast<CheckBox*>(m_background->getComponent(kCheckBox, true))) {
        box->setChecked(true);
    }
    // Set only after the popup is fully built; close and update act on the background only when
    // this is true.
    m_shown = true;
    if (m_focus) {
        m_focus->onTooltipShown(this);
    }
    if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
        app->playSound(tooltipClass.revealSound, 1.0f, 1.0f);
    }
    printLog("Showing tooltip \"%s\"\n", getName().c_str());
    return true;
}

// While the tooltip is open this only counts down and answers false; once it is closed it tears
// down and answers true.
bool VelmarisTooltip::update(float dt) {
    if (!m_closed) {
        if (m_lifeTimer > 0.0f) {
            m_lifeTimer -= dt;
            if (m_lifeTimer <= 0.0f) {
                close("ok");
            }
        }
        return false;
    }
    // Holds a reference for the rest of the call, so releases made by the focus callback cannot
    // destroy the object mid-call.
    const engine::Ref<VelmarisTooltip> self(this);
    if (m_shown && m_background) {
        // The fade-out plays on after the tooltip is gone: the background leaves its parent once hidden.
        m_background->hide(false);
        m_background->setFlags(engine::kFlagRemoveWhenFinished);
        m_background = nullptr;
        // The background is left to its remove-when-finished flag rather than being removed when
        // the tooltip is destroyed.
        removeOnDestroy = false;
    }
    if (ITooltipFocus* const focus = m_focus) {
        m_focus = nullptr;
        focus->onTooltipHidden(this);
    }
    return true;
}

// A tooltip is marked closed even if it was never shown. The user's switch is changed only when
// the popup was shown, its background still exists, a current user exists and the box is unticked.
void VelmarisTooltip::close(const std::string& result) {
    if (result != "ok") {
        return;
    }
    m_closed = true;
    VelmarisUserData* const user = VelmarisUserData::getCurrent();
    if (!m_shown || !m_background || !user) {
        return;
    }
    auto* const box = dynamic_cast<CheckBox*>(m_background->getComponent(kCheckBox, true));
    if (box && !box->isChecked()) {
        user->showTooltips = false;
        user->persist();
    }
}

// The focus is told first, so the teardown in update finds m_focus null and does not tell it
// again.
void VelmarisTooltip::dismiss() {
    const engine::Ref<VelmarisTooltip> self(this);
    if (ITooltipFocus* const focus = m_focus) {
        m_focus = nullptr;
        focus->onTooltipHidden(this);
    }
    close("ok");
}

// Each name is inserted into the seen set and persisted one by one; an empty list persists
// nothing.
void VelmarisTooltip::markSeen() {
    VelmarisUserData* const user = VelmarisUserData::getCurrent();
    if (!user) {
        return;
    }
    for (const std::string& name : getDataClass()->seenNames) {
        user->seenTooltips.insert(name);
        user->persist();
    }
}

// ---- Helpers ---------------------------------------------------------------------------------------------------

VelmarisTooltipBackgroundSetClass* getTooltipBackgroundSet(const std::string& name) {
    // Items are looked up under "<class name> / <set name>". A missing item gives null without a
    // report here; an item of another class gives null and is reported.
    const std::string key = classNameOf<VelmarisTooltipBackgroundSetClass>() + " / " + name;
    IBaseDataItem* const item = DataAccess::instance()->getItem(nullptr, key);
    auto* const set = dynamic_cast<VelmarisTooltipBackgroundSetClass*>(item);
    if (item && !set) {
        DataAccess::reportNotADataClass(key);
    }
    return set;
}

// A given corner wins over the anchor: "LR" gives "lr" and "xx" gives "ul". Without one the anchor
// decides, with ties going right and lower: (400, 300) gives "lr" and (399, 299) gives "ul".
std::string chooseTooltipCorner(const std::string& corner, const engine::Vector2<float>& anchor) {
    if (!corner.empty()) {
        const std::string lower = engine::toLowerCopy(corner);
        return lower == "lr" || lower == "ur" || lower == "ll" ? lower : "ul";
    }
    const bool right = anchor.x >= kHalfWidth;
    const bool lower = anchor.y >= kHalfHeight;
    if (right) {
        return lower ? "lr" : "ur";
    }
    return lower ? "ll" : "ul";
}

GenericScreen* createTooltipScreen(const VelmarisTooltipBackgroundSetClass& set, const std::string& corner,
                                   const engine::Vector2<float>& anchor) {
    const std::string chosen = chooseTooltipCorner(corner, anchor);
    // The upper-left target point is the fallback, matching the corner choice.
    engine::Vector2<float> target = set.upperLeftTargetPoint;
    if (chosen == "lr") {
        target = set.lowerRightTargetPoint;
    } else if (chosen == "ur") {
        target = set.upperRightTargetPoint;
    } else if (chosen == "ll") {
        target = set.lowerLeftTargetPoint;
    }
    auto* const screen = new GenericScreen(*cornerLayout(set, chosen).second, tooltipTheme());
    screen->updateBounds();
    // The corner's target point lands on the anchor: anchor (300, 400) with target (20, 10) places
    // the screen at (280, 390).
    screen->setPosition(anchor - target);
    return screen;
}

// Only the first slash splits, and neither part is lower-cased here: "intro/LR" gives ("intro",
// "LR"), and "a/b/c" gives ("a", "b/c").
std::pair<std::string, std::string> splitTooltipName(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return {text, std::string()};
    }
    return {text.substr(0, slash), text.substr(slash + 1)};
}

void splitTooltipNameInto(const std::string& text, std::string& name, std::string& corner) {
    std::tie(name, corner) = splitTooltipName(text);
}

// An item starts only at a character that is not a comma, so runs of commas add nothing:
// "Intro/UR,,map" appends ("intro", "ur") and ("map", ""). The list is appended to, never cleared.
void parseTooltipList(const std::string& text, std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<std::string> items;
    bool startItem = true;
    for (const char c : text) {
        if (c == ',') {
            startItem = true;
            continue;
        }
        if (startItem) {
            items.emplace_back();
            startItem = false;
        }
        items.back() += engine::toLowerCopy(std::string(1, c));
    }
    for (const std::string& item : items) {
        list.push_back(splitTooltipName(item));
    }
}
