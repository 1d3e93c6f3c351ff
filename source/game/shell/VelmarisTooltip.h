// VelmarisTooltip: the popup that explains something on the screen the first times the player meets it (a framed
// background chosen by the corner it points from, a content screen inside, a fade and an optional lifetime), and
// the small functions that parse tooltip names and place the background.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/SceneClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/ITooltipFocus.h"
#include "tools/SceneObjectMixin.h"

#include <string>
#include <utility>
#include <vector>

class GenericScreen;
class IBaseDataClass;

class VelmarisTooltip : public engine::Object,
                        public VelmarisClassInstance<VelmarisTooltipClass>,
                        public SceneObjectMixin,
                        public sigslot::HasSlots,
                        public ITooltip {
public:
    // The check box by which the player switches tooltips off.
    static constexpr const char* kCheckBox = "tooltipCheck";
    // The background's group that receives the content screen.
    static constexpr const char* kClientArea = "clientareaattach";

    explicit VelmarisTooltip(VelmarisTooltipClass* tooltipClass);
    // A focus still attached hears that the tooltip is gone.
    ~VelmarisTooltip() override;

    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Builds and shows the popup; false when the tooltip is already closed.
    bool show();
    // Advances the life timer; true once the tooltip has finished, after which its owner releases it.
    bool update(float dt);
    // The handler of both screens' buttons: only "ok" closes.
    void close(const std::string& result);
    // Detaches from the focus and closes as "ok".
    void dismiss() override;
    // Records the class's "markseen" names in the current user's seen set.
    void markSeen();

    void setFocus(ITooltipFocus* focus) { m_focus = focus; }
    ITooltipFocus* getFocus() const { return m_focus; }
    void setAnchor(const engine::Vector2<float>& anchor) { m_anchor = anchor; }
    const engine::Vector2<float>& getAnchor() const { return m_anchor; }
    void setCorner(const std::string& corner) { m_corner = corner; }
    const std::string& getCorner() const { return m_corner; }
    const std::string& getName() const;
    bool isClosed() const { return m_closed; }
    bool isShown() const { return m_shown; }
    GenericScreen* getBackground() const { return m_background.get(); }

private:
    engine::Ref<GenericScreen> m_content;
    engine::Ref<GenericScreen> m_background;
    float m_lifeTimer = 0.0f;
    bool m_closed = false;
    ITooltipFocus* m_focus = nullptr;
    engine::Vector2<float> m_anchor;
    std::string m_corner;
    bool m_shown = false;
};

// The background set of that name; a missing item or one of another class is reported by the data access.
VelmarisTooltipBackgroundSetClass* getTooltipBackgroundSet(const std::string& name);
// The corner a background hangs from: a given corner lower-cased ("lr", "ur", "ll", anything else "ul"), else
// the quarter of the 800 by 600 screen the anchor lies in.
std::string chooseTooltipCorner(const std::string& corner, const engine::Vector2<float>& anchor);
// The background screen of the chosen corner, placed so that the corner's target point lands on the anchor; the
// caller owns it.
GenericScreen* createTooltipScreen(const VelmarisTooltipBackgroundSetClass& set, const std::string& corner,
                                   const engine::Vector2<float>& anchor);
// Splits at the first "/": the name, and the corner (empty without "/").
std::pair<std::string, std::string> splitTooltipName(const std::string& text);
void splitTooltipNameInto(const std::string& text, std::string& name, std::string& corner);
// A comma list, lower-cased, without empty items (spaces stay part of an item): a (name, corner) pair per item,
// appended in order.
void parseTooltipList(const std::string& text, std::vector<std::pair<std::string, std::string>>& list);
