// VelmarisJournal. The opening is guarded: rollers that are laid out on one line, or a minimum opening
// above the largest, leave the rollers no room to move, and the scroll then counts as open or closed as
// it was last sent, so that opening and closing always finish.
#include "game/progression/VelmarisJournal.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/ClipPane.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Surface.h"
#include "engine/UpdateContext.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "tools/ButtonBase.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/ThemedImage.h"
#include "tools/Transition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kSavedPages = "savedpages";

Theme* appTheme() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    return app ? app->getTheme() : nullptr;
}

// Moves value towards target by at most step, stopping exactly on it; an infinite step arrives at once.
float moveTowards(float value, float target, float step) {
    // With value 10, target 4 and step 2 the distance is -6 and the result is 8; a step of 7
    // returns 4 exactly. A NaN step also fails the test and lands on the target.
    const float distance = target - value;
    if (!(step < std::fabs(distance))) {
        return target;
    }
    return distance > 0.0f ? value + step : value - step;
}

// Zero and NaN both give 0, which updateScroll relies on to end a scroll that has no distance
// left.
float signOf(float value) {
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// Page places are whole pixels; a value beyond the integers is held at their ends.
int toPixel(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// Only the visible bit of suppressedFlags changes; any other suppressed flags are kept.
void setHidden(engine::Component* component, bool hidden) {
    if (hidden) {
        component->suppressedFlags |= engine::kFlagVisible;
    } else {
        component->suppressedFlags &= ~engine::kFlagVisible;
    }
}

// Without a surface the height is 0, which makes backingHeight and viewHeight 0, so addPage then
// stacks every page at the top.
float imageHeight(ThemedImage* image) {
    engine::Surface* const surface = image->getSurface();
    return surface ? static_cast<float>(surface->getHeight()) : 0.0f;
}

float imageWidth(ThemedImage* image) {
    engine::Surface* const surface = image->getSurface();
    return surface ? static_cast<float>(surface->getWidth()) : 0.0f;
}

} // namespace

VelmarisJournal::VelmarisJournal(VelmarisJournalClass* dataClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance(dataClass, key) {
    loadLayout(dataClass->layoutFile, appTheme());
    checkLayout(*this, layouts::kJournal.source(dataClass->name), dataClass->layoutFile);
    setName(dataClass->layoutFile);

    m_scrollTop = requireComponent("scrolltop");
    m_scrollBottom = requireComponent("scrollbottom");
    m_scrollTopShadow = getComponent("scrolltopshadow", true);
    m_scrollBottomShadow = getComponent("scrollbottomshadow", true);
    for (engine::Component* roller :
         {m_scrollTop.get(), m_scrollBottom.get(), m_scrollTopShadow.get(), m_scrollBottomShadow.get()}) {
        if (roller) {
            roller->updateBounds();
        }
    }
    // With the top roller at 100 and the bottom one at 500, centreY is 300 and maxOpening is 200;
    // an open-close time of 0.5 then gives a speed of 400 per second.
    centreY = (m_scrollTop->getPosition().y + m_scrollBottom->getPosition().y) / 2.0f;
    maxOpening = std::fabs(m_scrollTop->getPosition().y - centreY);
    opening = targetOpening = maxOpening;
    // No time to open in: the rollers jump.
    openingSpeed = dataClass->openCloseTime > 0.0f ? maxOpening / dataClass->openCloseTime
                                                   : std::numeric_limits<float>::infinity();

    setTransitions(new FadeTransition(dataClass->fadeTime), new FadeOutTransition(dataClass->fadeTime));
    buildLayout();

    // The journal starts at maxOpening and is snapped shut here: a dt of 10000 covers any
    // distance, and stepOpening raises the 0 target to lowestOpening.
    aimClosed();
    stepOpening(10000.0f);
    updateButtons();

    if (engine::PersistKey* const persisted = getPersistKey()) {
        std::vector<std::string> names;
        persisted->getStringVector(kSavedPages, names);
        // A page read in an earlier run whose file has gone since is left out: the player cannot bring it back.
        const LayoutSource saved = LayoutSource::key("JOURNAL", dataClass->name, kSavedPages).optional();
        for (const std::string& name : names) {
            // A chapter's statistics page is recorded with the chapter's pages, but it names a screen that only the
            // chapter's outro can count, from that chapter's statistics, and no layout: there is nothing to load.
            if (name.rfind(VelmarisGameMgr::kStatScreenPrefix, 0) == 0) {
                continue;
            }
            // Each saved page is added with scrollTo set, so the scroll ends on the top of the
            // last saved page that loads.
            addPageByName(name, true, saved);
        }
    }

    // Without these connections the signals only reach outside listeners, and the matching actions
    // in fireAction do nothing here.
    if (dataClass->autoPageUp) {
        pageUpSignal.connect(this, &VelmarisJournal::pageUp);
    }
    if (dataClass->autoPageDown) {
        pageDownSignal.connect(this, &VelmarisJournal::pageDown);
    }
    if (dataClass->autoClose) {
        closeRequestSignal.connect(this, &VelmarisJournal::close);
    }
}

VelmarisJournal::~VelmarisJournal() = default;

AbstractClassInstance* VelmarisJournal::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const journalClass = dynamic_cast<VelmarisJournalClass*>(&dataClass);
    // Any other data class gives null instead of a journal.
    return journalClass ? new VelmarisJournal(journalClass, key) : nullptr;
}

void VelmarisJournal::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisJournalClass>(), &VelmarisJournal::create);
}

engine::Component* VelmarisJournal::requireComponent(const std::string& name) {
    engine::Component* const component = getComponent(name, true);
    if (!component) {
        // The message names both the layout file and the missing component.
        fatalErrorf("THE JOURNAL LAYOUT \"%s\" HAS NO \"%s\"", getDataClass()->layoutFile.c_str(), name.c_str());
    }
    return component;
}

void VelmarisJournal::buildLayout() {
    m_clientArea = getGroup("clientarea", true);
    if (!m_clientArea) {
        fatalErrorf("THE JOURNAL LAYOUT \"%s\" HAS NO \"%s\"", getDataClass()->layoutFile.c_str(), "clientarea");
    }
    m_clipPane = engine::Ref<engine::ClipPane>(new engine::ClipPane());
    m_layoutContainer = engine::Ref<engine::Container>(new engine::Container("Journal Layout Container"));
    m_backingContainer = engine::Ref<engine::Container>(new engine::Container("Journal Backing Container"));
    // The backing and the pages are sibling containers, so updateBacking and updateScroll each
    // move their own container by -scrollPosition.
    m_clipPane->addChild(m_backingContainer.get());
    m_clipPane->addChild(m_layoutContainer.get());

    // Two tiles of one image are stacked, A at 0 and B one tile lower; updateBacking moves them
    // past each other as the view moves. One view is one tile high, so a page turn moves exactly
    // one tile.
    m_backingA = engine::Ref<ThemedImage>(new ThemedImage(getDataClass()->backingImage));
    m_backingB = engine::Ref<ThemedImage>(new ThemedImage(getDataClass()->backingImage));
    backingHeight = imageHeight(m_backingA.get());
    m_backingA->setPosition(0.0f, 0.0f);
    m_backingB->setPosition(0.0f, backingHeight);
    m_backingContainer->addChild(m_backingA.get());
    m_backingContainer->addChild(m_backingB.get());
    viewHeight = backingHeight;

    // Shifting left by half the tile width centres the backing on the client area's origin; the
    // pane's y is set by placeRollers.
    m_clipPane->setPosition(-imageWidth(m_backingA.get()) / 2.0f, 0.0f);
    m_layoutContainer->setPosition(getDataClass()->margin, 0.0f);
    m_clientArea->addChild(m_clipPane.get());
    m_clientArea->updateBounds();
}

float VelmarisJournal::lowestOpening() const {
    // With a min open distance of 60 and maxOpening 200 this is 30; with 500 it is capped at 200,
    // which leaves the rollers no range.
    return std::min(getDataClass()->minOpenDistance / 2.0f, maxOpening);
}

void VelmarisJournal::aimOpen() {
    targetOpening = maxOpening;
    m_aimOpen = true;
}

void VelmarisJournal::aimClosed() {
    targetOpening = 0.0f;
    m_aimOpen = false;
}

// With lowest 30, max 200 and opening 115 the fraction is 85 / 170 = 0.5.
float VelmarisJournal::getOpenFraction() const {
    const float lowest = lowestOpening();
    const float range = maxOpening - lowest;
    if (!(range > 0.0f)) {
        return m_aimOpen ? 1.0f : 0.0f;
    }
    return (opening - lowest) / range;
}

void VelmarisJournal::stepOpening(float dt) {
    // The target is clamped here, not in aimOpen or aimClosed, so the closed aim of 0 stops at
    // lowestOpening. With an infinite speed, even a dt of 0 gives NaN, which moveTowards also
    // treats as arrival.
    targetOpening = std::clamp(targetOpening, lowestOpening(), maxOpening);
    opening = moveTowards(opening, targetOpening, openingSpeed * dt);
    placeRollers();
}

void VelmarisJournal::placeRollers() {
    // The roller is set absolutely and its shadow moves by the same change, so the offset that
    // wobbleRollers added last frame is removed from both.
    const auto place = [](engine::Component* roller, engine::Component* shadow, float y) {
        const engine::Vector2<float> old = roller->getPosition();
        roller->setPosition(old.x, y);
        if (shadow) {
            const engine::Vector2<float> at = shadow->getPosition();
            shadow->setPosition(at.x, at.y + (y - old.y));
        }
    };
    place(m_scrollTop.get(), m_scrollTopShadow.get(), centreY - opening);
    place(m_scrollBottom.get(), m_scrollBottomShadow.get(), centreY + opening);
    // The clip window runs from the top roller down to the bottom one: at centreY 300 and opening
    // 115 it spans 185 to 415, a height of 230.
    m_clipPane->setPosition(m_clipPane->getPosition().x, m_scrollTop->getPosition().y);
    const float height = m_scrollBottom->getPosition().y - m_clipPane->getPosition().y;
    m_clipPane->setLocalBounds(-1000.0f, 0.0f, 2000.0f, height);
    // The pages are hidden whenever the rollers are at their lowest opening.
    setHidden(m_clientArea.get(), !(getOpenFraction() > 0.0f));
    updateButtons();
}

void VelmarisJournal::updateButtons() {
    // The buttons fade in over the last 30% of the opening: a fraction of 0.85 gives an alpha of
    // 0.5. They take input only at an alpha of exactly 1.
    const float alpha = std::clamp((std::fabs(getOpenFraction()) - 0.7f) / 0.3f, 0.0f, 1.0f);
    // With contentHeight 1200 and viewHeight 600, a position of 600 is the last view, which shows
    // "okbutton" in place of "downbutton".
    const bool atBottom = contentHeight - viewHeight <= scrollPosition;
    const bool atTop = scrollPosition <= 0.0f;
    const bool shown = alpha == 1.0f;
    const struct {
        const char* name;
        bool active;
    } buttons[] = {{"okbutton", atBottom && shown}, {"downbutton", !atBottom && shown}, {"upbutton", !atTop && shown}};
    for (const auto& entry : buttons) {
        ButtonBase* const button = getButton(entry.name, true);
        if (!button) {
            continue;
        }
        button->setInteractive(entry.active);
        button->setOpacity(entry.active ? alpha : 0.0f);
        // The button keeps its natural size on screen, whatever its ancestors' scale.
        float scale = 1.0f;
        for (engine::Component* parent = button->getParent(); parent; parent = parent->getParent()) {
            scale *= parent->getScale().x;
        }
        // A zero or non-finite product of the ancestors' scales is skipped rather than divided by.
        if (scale != 0.0f && std::isfinite(scale)) {
            button->setScale(1.0f / scale);
        }
    }
}

void VelmarisJournal::updateBacking() {
    m_backingContainer->setPosition(0.0f, -scrollPosition);
    // The edges as drawn, whatever the tile's pivot.
    m_backingA->updateBounds();
    m_backingB->updateBounds();
    // If the view's top is above tile A, B moves to just above A and the names swap, so A stays
    // the upper tile. If the view's bottom is past B, A moves below B. With a tile height of 600,
    // A at 0 and B at 600, a position of 700 moves A to 1200. There is at most one move per call.
    if (m_backingA->getBounds().top > scrollPosition) {
        m_backingB->setPosition(0.0f, m_backingA->getPosition().y - backingHeight);
        std::swap(m_backingA, m_backingB);
    } else if (scrollPosition + viewHeight > m_backingB->getBounds().bottom) {
        m_backingA->setPosition(0.0f, m_backingB->getPosition().y + backingHeight);
        std::swap(m_backingA, m_backingB);
    }
}

void VelmarisJournal::wobbleRollers() {
    // The roller is stretched by up to 2.5% and shifted by up to a pixel. The bottom pair runs
    // half a radian behind the top pair.
    const auto wobble = [](engine::Component* component, float phase) {
        if (!component) {
            return;
        }
        component->setScale(1.0f, 1.0f + 0.025f * std::sin(phase));
        const engine::Vector2<float> at = component->getPosition();
        component->setPosition(at.x, at.y + std::sin(phase));
    };
    wobble(m_scrollTop.get(), rollerPhase);
    wobble(m_scrollTopShadow.get(), rollerPhase);
    wobble(m_scrollBottom.get(), rollerPhase + 0.5f);
    wobble(m_scrollBottomShadow.get(), rollerPhase + 0.5f);
}

void VelmarisJournal::addPage(GenericScreen* page, bool scrollTo) {
    if (!page) {
        return;
    }
    page->updateBounds();
    const int height = toPixel(page->getBounds().bottom - page->getBounds().top);
    // Each page starts at contentHeight, which is always a whole number of views. With viewHeight
    // 600, a 250-high page sits at 0 and makes contentHeight 600. A 700-high page then sits at
    // 600, with its bottom at 1300, making contentHeight 1800.
    const float y = contentHeight;
    if (scrollTo) {
        scrollPosition = scrollTarget = y;
    }
    const int top = toPixel(y);
    // One page is kept per top, so pages that share a top, as all do when viewHeight is 0, leave
    // only the last in m_pageByTop.
    m_pageByTop[top] = page;
    m_pageTop[page] = top;
    m_pageHeight[page] = height;
    m_layoutContainer->addChild(page);
    page->setPosition(0.0f, y);
    contentBottom = y + static_cast<float>(height);
    // Every page starts a fresh view.
    contentHeight = viewHeight > 0.0f ? (std::floor(contentBottom / viewHeight) + 1.0f) * viewHeight : 0.0f;
    updateButtons();
    m_pages.emplace_back(page);
    if (scrollTo) {
        // The scroll has no distance here, so the step is 0 and this only moves the pages to the
        // new position.
        updateScroll(0.0001f);
    }
}

bool VelmarisJournal::addPageByName(const std::string& layoutName, bool scrollTo, const LayoutSource& source) {
    // The page is held by this Ref while it is checked and added; addPage keeps it in m_pages.
    const engine::Ref<GenericScreen> page(new GenericScreen(layoutName, appTheme()));
    if (!checkLayout(*page, source, layoutName)) {
        return false;
    }
    addPage(page.get(), scrollTo);
    return true;
}

void VelmarisJournal::clearPages() {
    // The pages are stopped before they are removed, so none is left playing; updateScroll then
    // puts the layout container back at 0.
    stopAllPages();
    m_layoutContainer->removeAllChildren();
    contentBottom = contentHeight = scrollPosition = scrollTarget = 0.0f;
    m_pages.clear();
    m_pageByTop.clear();
    m_pageTop.clear();
    m_pageHeight.clear();
    updateButtons();
    updateScroll(0.0001f);
}

bool VelmarisJournal::hasPage(GenericScreen* page) const {
    return std::any_of(m_pages.begin(), m_pages.end(), [page](const auto& held) { return held.get() == page; });
}

int VelmarisJournal::getPageTop(GenericScreen* page) const {
    const auto found = m_pageTop.find(page);
    // An unknown page gives -1, as in getPageHeight.
    return found != m_pageTop.end() ? found->second : -1;
}

int VelmarisJournal::getPageHeight(GenericScreen* page) const {
    const auto found = m_pageHeight.find(page);
    return found != m_pageHeight.end() ? found->second : -1;
}

void VelmarisJournal::pageUp() {
    if (!isReady()) {
        return;
    }
    // This works from the target rather than the position, so repeated turns add up while a scroll
    // is under way. At the top the target stays at 0, and the paging state goes straight back to
    // reading.
    scrollTarget = std::max(scrollTarget - viewHeight, 0.0f);
    setState(&pagingState);
}

void VelmarisJournal::pageDown() {
    if (!isReady()) {
        return;
    }
    // Not above the top either: without pages the last view would lie above the first.
    scrollTarget = std::max(std::min(scrollTarget + viewHeight, contentHeight - viewHeight), 0.0f);
    setState(&pagingState);
}

bool VelmarisJournal::canPageDown() {
    // This uses the same formula as pageDown, and is true only when a page turn would change the
    // target.
    return isReady() && std::max(std::min(scrollTarget + viewHeight, contentHeight - viewHeight), 0.0f) != scrollTarget;
}

void VelmarisJournal::scrollToPage(GenericScreen* page) {
    const auto found = m_pageTop.find(page);
    if (found == m_pageTop.end()) {
        return;
    }
    // When the journal is not ready, only the target is stored. Entering the reading state places
    // the pages at it, but scrollPosition does not change.
    scrollTarget = static_cast<float>(found->second);
    if (isReady()) {
        setState(&pagingState);
    }
}

void VelmarisJournal::close() {
    // This enters the closing state from any state, whether or not the journal is ready.
    setState(&closingState);
}

void VelmarisJournal::updateScroll(float dt) {
    const float distance = scrollTarget - scrollPosition;
    // The speed falls with the distance left but never below the minimum. With a multiplier of 4
    // and a minimum of 200, a distance of 600 moves 38.4 in a 0.016 s frame, and a distance of 10
    // moves 3.2.
    const float speed =
        std::max(std::fabs(distance * getDataClass()->scrollSpeedMult), getDataClass()->getScrollMinSpeed());
    const float step = speed * signOf(distance) * dt;
    const float before = scrollPosition;
    scrollPosition += step;
    // The rollers wobble in step with the paper as it scrolls, in either direction.
    rollerPhase += step;
    // Past the target, or a step too small to move the position any more: the scroll ends on the target.
    if (signOf(scrollTarget - scrollPosition) != signOf(step) || (step != 0.0f && scrollPosition == before)) {
        scrollPosition = scrollTarget;
    }
    m_layoutContainer->setPosition(m_layoutContainer->getPosition().x, -scrollPosition);
    updateButtons();
}

void VelmarisJournal::unlockPage(const std::string& name) {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    // The pages and their digest go together: a kill between them would leave a digest that does not match.
    engine::PersistSave save(key);
    std::vector<std::string> names;
    key->getStringVector(kSavedPages, names);
    // A name that is already saved is added again. Only the saved list changes here; no page is
    // added on screen.
    names.push_back(name);
    key->setStringVector(kSavedPages, names);
    key->updateVerifyDigest();
    save.commit();
}

void VelmarisJournal::refreshVisiblePages() {
    // The view covers [floor(pos), floor(pos + viewHeight)). A page counts as visible when its top
    // or its bottom falls inside, or when it covers the whole view. A page from 0 to 600 still
    // counts when the position is 600.
    const float first = std::floor(scrollPosition);
    const float end = std::floor(scrollPosition + viewHeight);
    const auto inView = [&](float y) { return y >= first && y < end; };
    std::set<GenericScreen*> visible;
    for (const auto& held : m_pages) {
        const float top = static_cast<float>(m_pageTop[held.get()]);
        const float bottom = top + static_cast<float>(m_pageHeight[held.get()]);
        if (inView(top) || inView(bottom) || (top < first && bottom >= end)) {
            visible.insert(held.get());
        }
    }
    // Pages that leave the view are stopped, and only pages that newly enter it are started. This
    // runs only on entering the reading state.
    for (GenericScreen* page : m_activePages) {
        if (!visible.count(page)) {
            page->stop();
        }
    }
    for (GenericScreen* page : visible) {
        if (!m_activePages.count(page)) {
            page->play();
        }
    }
    m_activePages = std::move(visible);
}

void VelmarisJournal::stopAllPages() {
    for (GenericScreen* page : m_activePages) {
        page->stop();
    }
    m_activePages.clear();
}

void VelmarisJournal::show() {
    // The fading-in state calls the base show and waits for full opacity.
    setState(&fadingInState);
}

void VelmarisJournal::hide(bool keepInput) {
    // The closing state later calls the base hide again, with false, once the rollers have shut.
    GenericScreen::hide(keepInput);
    setState(&closingState);
}

void VelmarisJournal::update(engine::UpdateContext* ctx) {
    // A listener of closedSignal may let the journal go; it lives until this frame's update ends.
    const engine::Ref<VelmarisJournal> alive(getRefCount() > 0 ? this : nullptr);
    float dt = ctx->dt;
    if (IShellApp* const shell = IShellApp::getInstance()) {
        // A divisor of 2 halves every speed in the journal; a divisor of 0 or less is ignored.
        const float divisor = shell->getGameTimeDivisor();
        if (divisor > 0.0f) {
            dt /= divisor;
        }
    }
    if (JournalState* const state = m_machine.getState()) {
        state->update(dt);
    }
    // This order matters: stepOpening removes the wobble from the last frame before wobbleRollers
    // adds this frame's.
    if (getOpacity() > 0.0f) {
        stepOpening(dt);
        updateBacking();
        wobbleRollers();
        updateButtons();
    }
    GenericScreen::update(ctx);
}

void VelmarisJournal::fireAction(const std::string& action) {
    if (action == "closejournal" || action == "ok") {
        closeRequestSignal.emit();
    } else if (action == "scrollup") {
        if (isReady()) {
            pageUpSignal.emit();
        }
    } else if (action == "scrolldown") {
        if (isReady()) {
            pageDownSignal.emit();
        }
    } else if (action == "scrolldownandok" && isReady()) {
        fireAction(canPageDown() ? "scrolldown" : "closejournal");
        return;
    }
    GenericScreen::fireAction(action);
    updateButtons();
}

void VelmarisJournal::JournalFadingInState::enter() {
    elapsed = 0.0f;
    owner->GenericScreen::show();
    // The journal takes input focus as the fade begins.
    owner->setInputFocus(true, true, false, false);
}

void VelmarisJournal::JournalFadingInState::update(float /*dt*/) {
    // The exact test is reached because the fade transition is assumed to end on an opacity of 1.
    if (owner->getOpacity() == 1.0f) {
        owner->setState(&owner->openingState);
    }
}

void VelmarisJournal::JournalOpeningState::enter() {
    elapsed = 0.0f;
}

void VelmarisJournal::JournalOpeningState::update(float /*dt*/) {
    // Tying the phase to the opening makes the rollers wobble as they part.
    owner->rollerPhase = owner->opening;
    owner->aimOpen();
    // moveTowards lands exactly on its target, so a fraction of exactly 1 is reached.
    if (owner->getOpenFraction() == 1.0f) {
        owner->setState(&owner->readingState);
    }
}

void VelmarisJournal::JournalOpeningState::exit() {
    owner->aimOpen();
    // This signal fires on every exit from the opening state, including a close before the rollers
    // are fully open.
    owner->openedSignal.emit();
}

void VelmarisJournal::JournalReadingState::enter() {
    owner->aimOpen();
    // The large dt snaps the rollers fully open. The journal takes input only while reading, and
    // its pages play only then.
    owner->stepOpening(100.0f);
    owner->refreshVisiblePages();
    owner->suppressedFlags &= ~engine::kFlagInteractive;
    owner->m_layoutContainer->setPosition(owner->m_layoutContainer->getPosition().x, -owner->scrollTarget);
}

void VelmarisJournal::JournalReadingState::exit() {
    owner->stopAllPages();
    // Leaving the reading state stops every page and blocks input again.
    owner->suppressedFlags |= engine::kFlagInteractive;
}

void VelmarisJournal::JournalPagingState::update(float dt) {
    owner->aimOpen();
    // This adds a whole second of opening on top of the frame's own step, so the journal is kept
    // open while it pages.
    owner->stepOpening(1.0f);
    if (owner->scrollPosition != owner->scrollTarget) {
        owner->updateScroll(dt);
    }
    if (owner->scrollPosition == owner->scrollTarget) {
        // Returning to the reading state refreshes which pages play at the new position.
        owner->setState(&owner->readingState);
    }
}

void VelmarisJournal::JournalClosingState::enter() {
    elapsed = 0.0f;
}

void VelmarisJournal::JournalClosingState::update(float /*dt*/) {
    // This test sees the opening from the last frame; stepOpening stops it on lowestOpening, which
    // is exactly a fraction of 0.
    if (owner->getOpenFraction() == 0.0f) {
        owner->setState(&owner->fadingOutState);
    }
    owner->rollerPhase = owner->opening;
    owner->aimClosed();
}

void VelmarisJournal::JournalFadingOutState::enter() {
    if (engine::gEngine) {
        // Key presses stop reaching the journal once it has closed.
        engine::gEngine->keyUpSignal.disconnect(owner);
    }
    elapsed = 0.0f;
}

void VelmarisJournal::JournalFadingOutState::update(float /*dt*/) {
    // The journal rests in the transparent state, which has no update of its own. Listeners of
    // closedSignal run before that state is set.
    owner->GenericScreen::hide(false);
    owner->closedSignal.emit();
    owner->setState(&owner->transparentState);
}
