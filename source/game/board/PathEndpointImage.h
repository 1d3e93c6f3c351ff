// PathEndpointImage: the picture of a path segment at one of its sides: a stack of layers, one per path image class
// put on it, showing the top one, a connection picture shared with the linked endpoint of the neighbour, and the
// clash between two linked endpoints whose segments carry different energize ranks.
#pragma once

#include "data/Direction.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/SceneObjectMixin.h"

#include <string>
#include <vector>

class ICellPathSegment;
class IGameCell;
class IGameLevel;
class PathImageClass;
class ThemedImage;

namespace engine {
class Component;
}

class PathEndpointImage : public SceneObjectMixin, public engine::Object, public sigslot::HasSlots {
public:
    // One layer: the class, the effect it plays once when it first shows, and its picture for this side.
    class EndpointImage : public engine::Object {
    public:
        EndpointImage(const std::string& name, PathImageClass* imageClass, const Direction& side);
        ~EndpointImage() override;

        // Plays the pending effect at the picture when the picture is in the scene; drops it either way.
        void playFx();
        // Makes the effect of the class for the side pending again, as for a new layer.
        void armFx(const Direction& side);

        std::string name;
        engine::Ref<PathImageClass> imageClass;
        engine::Ref<engine::Component> pendingFx;
        engine::Vector2<float> offset;
        engine::Ref<ThemedImage> picture;
    };

    explicit PathEndpointImage(const Direction& side);
    ~PathEndpointImage() override;

    void setOwner(ICellPathSegment* owner) { m_owner = owner; }
    ICellPathSegment* getOwner() const { return m_owner; }
    const Direction& getDirection() const { return m_direction; }

    // The class looked up by name through the data access; a missing class is its fatal report.
    void addImageClass(const std::string& name);
    // The same with the class already looked up (null: the look-up by name).
    void addImageClass(const std::string& name, PathImageClass* resolved);
    void removeImageClass(const std::string& name);
    void clearImageClasses();
    // Null unlinks.
    void linkTo(PathEndpointImage* other);
    void refreshImage();
    void playPopEffect();
    // Every frame, from the owner segment.
    void update();
    // The level's fade signal calls it while a clash effect shows; fade -1 asks the level.
    void updateClashEffect(IGameLevel* level, float fade);

    PathEndpointImage* getPartner() const { return m_partner; }
    // The top layer's class, or null.
    PathImageClass* getTopClass() const;
    bool hasImageClass(const std::string& name) const;
    const std::vector<engine::Ref<EndpointImage>>& getLayers() const { return m_layers; }
    bool isShowingConnection() const { return m_showingConnection; }
    bool isClashing() const { return m_clashing; }
    engine::Component* getClashEffect() const { return m_clashEffect.get(); }
    // The picture drawn now: the top layer's, the connection's, or null (the partner draws the connection).
    engine::Component* getShownPicture() const;

private:
    EndpointImage* topLayer() const { return m_layers.empty() ? nullptr : m_layers.back().get(); }
    void sortLayers();
    void chooseConnection();
    void showConnection(PathImageClass* imageClass);
    void hideConnection();
    // Shows exactly this picture (or nothing), touching the container only when that changes.
    void showPicture(engine::Component* picture);
    void markHostDirty();
    IGameCell* ownerCell() const;
    void stopClashEffect(IGameLevel* level);

    Direction m_direction;
    ICellPathSegment* m_owner = nullptr;
    // Sorted by the classes' overlay priority; the last is the top layer. Each layer carries its class name.
    std::vector<engine::Ref<EndpointImage>> m_layers;
    PathEndpointImage* m_partner = nullptr;
    bool m_linking = false;
    bool m_connecting = false;
    bool m_showingConnection = false;
    bool m_clashing = false;
    engine::Ref<engine::Component> m_clashEffect;
    std::string m_clashEffectName;
    IGameLevel* m_level = nullptr;
    IGameLevel* m_fadeSource = nullptr;
    bool m_destroying = false;
    // The connection picture last made, kept while its class shows, so a refresh does not make a new one.
    engine::Ref<ThemedImage> m_connectionPicture;
    PathImageClass* m_connectionClass = nullptr;
    // Layers recently removed, kept to be put back as they were: energizing takes a class off and puts it back on
    // every refresh, and a new layer would look its picture up in the theme each time.
    std::vector<engine::Ref<EndpointImage>> m_spareLayers;
};
