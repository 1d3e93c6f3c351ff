// VelmarisJournal: a paper scroll on screen. Two rollers open apart from the middle, and between them a
// clipped window shows a tall column of pages that scrolls one view at a time. The story's pages are
// remembered in the journal's persisted key; without a key it is a plain scrolling screen (the credits,
// the high scores).
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "tools/GenericScreen.h"
#include "tools/LayoutSource.h"
#include "tools/StaticState.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class IBaseDataClass;
class ThemedImage;

namespace engine {
class ClipPane;
class Container;
class PersistKey;
struct UpdateContext;
} // namespace engine

class VelmarisJournal : public VelmarisPersistedClassInstance<VelmarisJournalClass>, public GenericScreen {
public:
    class JournalState : public StaticState<VelmarisJournal> {
    public:
        // Page turns and scroll actions are taken only while this holds.
        virtual bool isReady() { return false; }
    };
    // Where the journal rests after closing.
    class JournalTransparentState : public JournalState {};
    class JournalFadingInState : public JournalState {
    public:
        void enter() override;
        void update(float dt) override;
        float elapsed = 0.0f;
    };
    class JournalOpeningState : public JournalState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        float elapsed = 0.0f;
    };
    class JournalReadingState : public JournalState {
    public:
        void enter() override;
        void exit() override;
        bool isReady() override { return true; }
    };
    class JournalPagingState : public JournalState {
    public:
        void update(float dt) override;
    };
    class JournalClosingState : public JournalState {
    public:
        void enter() override;
        void update(float dt) override;
        float elapsed = 0.0f;
    };
    class JournalFadingOutState : public JournalState {
    public:
        void enter() override;
        void update(float dt) override;
        float elapsed = 0.0f;
    };

    // The layout must hold "scrolltop", "scrollbottom" and "clientarea"; without them the journal cannot
    // be built, which is a fatal error naming the layout. key is null for a journal that keeps nothing.
    VelmarisJournal(VelmarisJournalClass* dataClass, engine::PersistKey* key);
    ~VelmarisJournal() override;

    std::string getClassName() override { return "VelmarisJournal"; }
    void show() override;
    void hide(bool keepInput) override;
    void update(engine::UpdateContext* ctx) override;
    void fireAction(const std::string& action) override;

    void addPage(GenericScreen* page, bool scrollTo);
    // A page built from its layout file. One that does not load stops the program naming its source, or, when the
    // source is optional, is left out (false).
    bool addPageByName(const std::string& layoutName, bool scrollTo, const LayoutSource& source);
    void clearPages();
    bool hasPage(GenericScreen* page) const;
    void pageUp();
    void pageDown();
    void scrollToPage(GenericScreen* page);
    void close();
    void updateScroll(float dt);
    // Appends the name to the saved pages of the key (nothing without one).
    void unlockPage(const std::string& name);
    void stepOpening(float dt);
    // 0 closed, 1 fully open.
    float getOpenFraction() const;
    bool canPageDown();

    JournalState* getJournalState() const { return m_machine.getState(); }
    bool isReady() const { return m_machine.getState() && m_machine.getState()->isReady(); }
    const std::vector<engine::Ref<GenericScreen>>& getPages() const { return m_pages; }
    const std::set<GenericScreen*>& getActivePages() const { return m_activePages; }
    int getPageTop(GenericScreen* page) const;
    int getPageHeight(GenericScreen* page) const;
    engine::Container* getLayoutContainer() const { return m_layoutContainer.get(); }
    engine::ClipPane* getClipPane() const { return m_clipPane.get(); }

    // The instance factory of VelmarisJournalClass: a new journal (count 0), or null.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    float scrollTarget = 0.0f;
    float scrollPosition = 0.0f;
    float contentBottom = 0.0f;
    float viewHeight = 0.0f;
    float contentHeight = 0.0f;
    float centreY = 0.0f;
    float maxOpening = 0.0f;
    float openingSpeed = 0.0f;
    float targetOpening = 0.0f;
    float opening = 0.0f;
    float backingHeight = 0.0f;
    float rollerPhase = 0.0f;

    sigslot::signal0 closedSignal;
    sigslot::signal0 openedSignal;
    sigslot::signal0 closeRequestSignal;
    sigslot::signal0 pageUpSignal;
    sigslot::signal0 pageDownSignal;

    JournalTransparentState transparentState;
    JournalFadingInState fadingInState;
    JournalOpeningState openingState;
    JournalReadingState readingState;
    JournalPagingState pagingState;
    JournalClosingState closingState;
    JournalFadingOutState fadingOutState;

private:
    engine::Component* requireComponent(const std::string& name);
    void buildLayout();
    // The lowest opening the rollers may close to: half of "minopendistance", never above the largest.
    float lowestOpening() const;
    void aimOpen();
    void aimClosed();
    void placeRollers();
    void updateButtons();
    void updateBacking();
    void wobbleRollers();
    void refreshVisiblePages();
    void stopAllPages();
    void setState(JournalState* state) { m_machine.setState(state); }

    std::vector<engine::Ref<GenericScreen>> m_pages;
    std::map<int, GenericScreen*> m_pageByTop;
    std::map<GenericScreen*, int> m_pageTop;
    std::map<GenericScreen*, int> m_pageHeight;
    std::set<GenericScreen*> m_activePages;
    engine::Ref<engine::Container> m_clientArea;
    engine::Ref<engine::ClipPane> m_clipPane;
    engine::Ref<engine::Container> m_layoutContainer;
    engine::Ref<engine::Container> m_backingContainer;
    engine::Ref<engine::Component> m_scrollTop;
    engine::Ref<engine::Component> m_scrollBottom;
    engine::Ref<engine::Component> m_scrollTopShadow;
    engine::Ref<engine::Component> m_scrollBottomShadow;
    engine::Ref<ThemedImage> m_backingA;
    engine::Ref<ThemedImage> m_backingB;
    // Whether the rollers were last sent open; it decides the open fraction of a scroll whose rollers
    // have no room to move.
    bool m_aimOpen = false;
    StaticStateMachine<JournalState> m_machine{this};
};
