// engine::ListBox: a vertical list of rows from a list model, drawn in the box's font, with a hovered
// row, a selected row, hover and select sounds, and a second click within 1.5 seconds that activates
// the selected row. The list does not scroll: rows past the box's height are not drawn.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ListModel.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

#include <cstdint>
#include <string>

namespace simplesound {
class SoundHandle;
}

namespace engine {

class ListBox : public Component, public sigslot::HasSlots {
public:
    ListBox();
    ~ListBox() override;

    void draw(DrawContext* ctx) override;
    // Position and size, without scale.
    void updateBounds() override;
    void onMouseDown(const MouseEvent& event) override;
    void onMouseMove(const MouseEvent& event) override;
    void onMouseLeave(const MouseEvent& event) override;

    void setModel(ListModel* model);
    ListModel* getModel() const { return m_model.get(); }
    void onModelChanged();
    // Loads each named sound and keeps a handle to it.
    void setSoundNames(const std::string& overName, const std::string& activeName);
    // The row under point (in the parent's coordinates), or -1.
    int rowAt(const Vector2<float>& point);
    // The height of one row: the box's font's height, at least 1.
    int rowHeight();

    sigslot::signal1<int> selectedSignal;
    sigslot::signal1<int> activatedSignal;

    int64_t lastClick = 0;
    float width = 0.0f;
    float height = 0.0f;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color textColor{1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f};
    Color highlightColor{1.0f / 255.0f, 1.0f / 255.0f, 0.0f, 1.0f};
    Color selectionColor{1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f};
    Color selectionTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color selectionHighlightColor{0.0f, 0.0f, 1.0f / 255.0f, 1.0f};
    int indent = 0;
    int hoverRow = -1;
    // Screens may set it; it is then drawn as selected, without a signal.
    int selectedRow = -1;
    // 0 left, 1 centre, 2 right.
    int alignment = 0;

private:
    static void restart(simplesound::SoundHandle* handle);

    Ref<ListModel> m_model;
    simplesound::SoundHandle* m_overSound = nullptr;
    simplesound::SoundHandle* m_activeSound = nullptr;
};

} // namespace engine
