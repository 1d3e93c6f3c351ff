// SplatFactory: reads named splat definitions from splat files, creates splats from them by name,
// updates its splats and removes each when its life is over, calling its creator's callback.
#pragma once

#include "engine/Color.h"
#include "engine/Container.h"
#include "engine/Font.h"
#include "engine/Path.h"
#include "engine/RandomRange.h"
#include "engine/Ref.h"
#include "engine/SubDocHandler.h"
#include "engine/Surface.h"
#include "engine/Vector2.h"
#include "tools/Splat.h"
#include "tools/Theme.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class PathDocHandler;
class SplinePathDocHandler;
} // namespace engine

class SplatFactory : public engine::Container {
public:
    class SplatDefinition : public engine::Object {
    public:
        engine::RandomRange startVelocityX, startVelocityY, acceleration;
        engine::RandomRange startScale{1.0f, 1.0f}, endScale{1.0f, 1.0f};
        float scaleStartTime = 0.0f;
        float scaleEndTime = 0.0f;
        engine::RandomRange directionAngle;
        float startOpacity = 1.0f;
        float endOpacity = 1.0f;
        engine::Vector2<float> externalForce{0.0f, 0.0f};
        engine::RandomRange jitterXPeriod, jitterXAmplitude, jitterYPeriod, jitterYAmplitude;
        engine::Ref<engine::Surface> image;
        engine::Ref<engine::Font> font;
        std::string text;
        // Checked when read: see checkFormat.
        std::string format;
        bool textShadow = false;
        float textShadowOpacity = 1.0f;
        engine::Vector2<float> textShadowOffset{0.0f, 0.0f};
        engine::Vector2<float> destination{0.0f, 0.0f};
        engine::Vector2<float> startPosition{0.0f, 0.0f}; // read, and used by nothing
        engine::RandomRange lifeTime{1.0f, 1.0f};
        engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
        std::string themedImageName;
        bool themedImageCentred = true;
        engine::Ref<engine::Path> path;
        int travelType = 0;
        float travelTime = 1.0f;
    };

    SplatFactory();
    ~SplatFactory() override;

    // Every splat finished.
    bool isFinished() override;
    std::string getClassName() override { return "SplatFactory"; }
    void update(engine::UpdateContext* ctx) override;
    void updateBounds() override;

    // Parses a splat file (root "splats"); the parse's result.
    bool load(const std::string& file);
    // A new splat of the named definition at (x, y), held by the factory until it is removed; null
    // for an unknown name. value goes to the finished signal and to callback.
    Splat* createSplat(const std::string& name, float x, float y, Splat::Callback callback, int value);
    void addDefinition(SplatDefinition* def, const std::string& name);
    void addSplat(Splat* splat);
    void loadDefaultTheme();

    // A format read from data, made safe for printf: kept when it holds at most one integer
    // conversion (%d or %i with flags and width) besides "%%"; otherwise every "%" is doubled so
    // the text shows literally.
    static std::string checkFormat(const std::string& format);

    const std::string& getDefaultThemeList() const { return m_defaultThemes; }
    SplatDefinition* findDefinition(const std::string& name);

    engine::Ref<Theme> theme;
    bool quietMissing = false;

private:
    friend class SplatFactoryDocHandler;
    std::string m_defaultThemes;
    std::map<std::string, engine::Ref<SplatDefinition>> m_definitions;
    std::vector<engine::Ref<Splat>> m_pending;
};

class SplatFactoryDocHandler : public engine::SubDocHandler {
public:
    explicit SplatFactoryDocHandler(SplatFactory* factory);
    ~SplatFactoryDocHandler() override;

    void begin(const engine::Params& attributes) override;
    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;
    void startDocument() override {}
    void endDocument() override {}
    void characters(const std::string&) override {}
    virtual void startSplat(std::string name, engine::Params attributes);

private:
    void readProperty(const std::string& name, const engine::Params& attributes);

    engine::Ref<SplatFactory::SplatDefinition> m_def;
    engine::Ref<SplatFactory> m_factory;
    engine::Ref<engine::SplinePathDocHandler> m_splineReader;
    engine::Ref<engine::Path> m_splinePath;
    std::string m_name;
};
