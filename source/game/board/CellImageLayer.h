// The image layers a cell is drawn with: one scene node per layer description, shown by the cell's view mode or
// by named view groups, following the cell's turning in the way the layer's type says.
#pragma once

#include "data/classes/CellImageLayerDesc.h"
#include "engine/AnimatedImage.h"
#include "engine/Container.h"
#include "engine/Interface.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tools/ISceneObject.h"
#include "tools/SceneObjectMixin.h"

#include <set>
#include <string>
#include <vector>

class CellImageLayerStack;
class IGameCell;

// The layer's scene-object operations (position, centre, visibility) are those of its node; ISceneObject brings
// the drawable, positioned and visible interfaces with it.
class ICellImageLayer : public virtual engine::Interface, public virtual ISceneObject {
public:
    // startAngle: the cell's direction angle in radians when a turn starts.
    virtual void beginRotation(float startAngle) = 0;
    virtual void setRotation(float angle) = 0;
    virtual void endRotation() = 0;
    virtual CellImageLayerDesc* getDesc() = 0;
    virtual engine::Component* getNode() = 0;
    // True when the layer took the view mode.
    virtual bool setViewMode(std::string name) = 0;
    // True when the layer's groups changed.
    virtual bool setViewGroup(std::string group, bool on) = 0;
    virtual void update(float dt) = 0;
    // Whether the stack keeps the layer's node attached after a view-mode change.
    virtual bool keepsNode() = 0;
    virtual void setHost(IGameCell* host) = 0;
    virtual void setDebug(bool on) = 0;
    virtual void setStack(CellImageLayerStack* stack) = 0;

protected:
    ICellImageLayer() = default;
    ~ICellImageLayer() = default;
};

class CellImageLayerBase : public engine::Object, public SceneObjectMixin, public ICellImageLayer {
public:
    enum PulseState { PulseIdle = 0, PulseStart = 1, PulseGrow = 2, PulseSettle = 3, PulseEnd = 4 };

    explicit CellImageLayerBase(CellImageLayerDesc* desc);
    ~CellImageLayerBase() override;

    // The node's start state, the layer's images and its animation; the factory calls it once after construction.
    void build();

    void beginRotation(float) override {}
    void setRotation(float) override {}
    void endRotation() override {}
    CellImageLayerDesc* getDesc() override { return m_desc.get(); }
    engine::Component* getNode() override { return container.get(); }
    bool setViewMode(std::string name) override;
    bool setViewGroup(std::string group, bool on) override;
    void update(float dt) override;
    bool keepsNode() override;
    void setHost(IGameCell* host) override { m_host = host; }
    void setDebug(bool on) override { m_debug = on; }
    void setStack(CellImageLayerStack* stack) override;

    const std::set<std::string>& getActiveGroups() const { return m_activeGroups; }
    int getPulseState() const { return m_pulseState; }
    float getCurrentScale() const { return m_currentScale; }
    bool isActive() const { return m_active; }
    size_t getRunningEffectCount() const { return m_runningEffects.size(); }

    // The names that switching a view group on switches off on the same layer (itself included); empty for a
    // name outside the exclusion lists.
    static const std::set<std::string>& viewGroupExclusions(const std::string& group);

protected:
    // The layer's own image children (a themed image or the animated frame source).
    virtual void addImages();
    engine::Container* node() { return container.get(); }

    bool m_debug = false;

private:
    bool switchGroup(const std::string& group, bool add);
    void show();
    void hide();
    void onShown();
    void pulseStep(float dt);
    void applyScale(float scale);
    void pointAtPathLengthMeter();
    void startEffect(const std::string& name);
    void stopEffect(engine::Component* effect);
    void stopAllEffects();
    void followLayer(engine::Component* effect);
    void setActive(bool active);
    bool visibleBit() const;

    engine::Ref<CellImageLayerDesc> m_desc;
    std::string m_currentViewMode;
    std::set<std::string> m_activeGroups;
    float m_delayTimer = -1.0f;
    IGameCell* m_host = nullptr;
    float m_autohideTimer = 0.0f;
    std::vector<engine::Ref<engine::Component>> m_runningEffects;
    int m_pulseState = PulseIdle;
    bool m_firstShow = true;
    bool m_visible = false;
    engine::Ref<engine::AnimatedImage> m_animation;
    float m_currentScale;
    CellImageLayerStack* m_stack = nullptr;
    bool m_active = false;
};

class StaticCellImageLayer : public CellImageLayerBase {
public:
    using CellImageLayerBase::CellImageLayerBase;
};

class RotatingCellImageLayer : public CellImageLayerBase {
public:
    using CellImageLayerBase::CellImageLayerBase;
    void setRotation(float angle) override;
};

// Turns with the cell during a turn and snaps back when it ends: its picture is then drawn for the new direction.
class RotateThenSnapCellImageLayer : public CellImageLayerBase {
public:
    using CellImageLayerBase::CellImageLayerBase;
    void beginRotation(float startAngle) override { m_baseAngle = startAngle; }
    void setRotation(float angle) override;
    void endRotation() override;

private:
    float m_baseAngle = 0.0f;
};

// Shows the frame of its resource's animation that stands for the cell's angle: one turn steps through all frames.
class AnimatedCellImageLayer : public CellImageLayerBase {
public:
    using CellImageLayerBase::CellImageLayerBase;
    void setRotation(float angle) override;

    int getFrameCount() const { return m_frameCount; }
    // The frame shown for an angle (radians) with count frames: none (-1) for 0 frames or a non-finite angle.
    static int frameForAngle(float angle, int count);

protected:
    void addImages() override;

private:
    engine::Ref<engine::AnimatedImage> m_frameSource;
    int m_frameCount = 0;
    // The frame shown last, -1 before the first.
    int m_shownFrame = -1;
};

// The layer object of the description's type; null for a type outside 0 to 3.
ICellImageLayer* createCellImageLayer(CellImageLayerDesc* desc);
