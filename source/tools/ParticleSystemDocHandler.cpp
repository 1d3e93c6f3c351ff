// Particle-effect file reader: element and attribute names and their defaults.
#include "tools/ParticleSystemDocHandler.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"

namespace {

// Ranges with both ends equal, 0 to 0 and 1 to 1, used as the defaults of most properties below.
constexpr engine::RandomRange kZero{0.0f, 0.0f};
constexpr engine::RandomRange kOne{1.0f, 1.0f};

// "constant" sets its flag only when written exactly "true".
bool exactlyTrue(const engine::Params& attributes, const char* key) {
    // Any other spelling gives false, and so does an absent key. "True" and "1" both count as
    // false.
    return attributes.getString(key, "false") == "true";
}

} // namespace

// Only the three structural names are handled whatever is open. Every other element is a stream
// property and is read only while a "particleStream" is open; otherwise it is ignored.
void ParticleSystemDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    if (name == "particleSystem") {
        // Counted before startSystem so endElement can match the closing tag. A further
        // "particleSystem" replaces m_system with a new definition.
        ++m_systemDepth;
        startSystem(name, attributes);
    } else if (name == "particleStream") {
        // A stream needs an open system to attach to: the depth counts open tags, and m_system
        // confirms that a definition was built.
        if (m_systemDepth == 0 || !m_system) {
            raiseDataError("\"particleStream\" outside \"particleSystem\"");
        }
        startStream(name, attributes);
    } else if (name == "opacityKey") {
        // Keys go to the open stream; addOpacityKey drops a key when no stream is open.
        addOpacityKey(attributes);
    } else if (m_stream) {
        readProperty(name, attributes);
    }
}

void ParticleSystemDocHandler::endElement(const std::string& name) {
    // Closing a stream ends property reading, so later property elements fall through startElement
    // unread.
    if (name == "particleStream") {
        m_stream = nullptr;
    } else if (name == "particleSystem" && m_systemDepth > 0) {
        --m_systemDepth;
    }
}

void ParticleSystemDocHandler::endDocument() {
    // Checked once, after the last element, so a file whose root was some other element is
    // reported.
    if (!m_system) {
        raiseDataError("particle-effect file without \"particleSystem\"");
    }
}

void ParticleSystemDocHandler::startSystem(std::string, const engine::Params& attributes) {
    // Each system element starts a fresh definition. When the attributes are absent, autoStop is
    // -1 and warmup is 0.
    m_system = new ParticleSystemDef();
    m_system->autoStop = attributes.getFloat("autoStop", -1.0f);
    m_system->warmUp = attributes.getFloat("warmup", 0.0f);
}

void ParticleSystemDocHandler::startStream(std::string, const engine::Params& attributes) {
    m_stream = new ParticleStreamDef();
    // The stream is attached at once, so the property elements read later fill a stream the system
    // already holds.
    m_system->addStream(m_stream.get());
    ParticleStreamDef& s = *m_stream;
    s.emissionRate = attributes.getFloat("emitRate", 5.0f);
    s.maxParticles = attributes.getInt("maxParticles", 0);
    const std::string sequence = attributes.getString("sequence", "random");
    // Any value other than "anim" or "sequential", misspellings included, falls back to random.
    s.imageSequenceMode = sequence == "anim"         ? ParticleStreamDef::kSequenceAnimation
                          : sequence == "sequential" ? ParticleStreamDef::kSequenceSequential
                                                     : ParticleStreamDef::kSequenceRandom;
    s.animationRate = attributes.getFloat("animRate", 15.0f);
    // Only the exact "groupRelative" selects 1; anything else, absence included, is 0.
    s.offsetType = attributes.getString("offsetType", "independent") == "groupRelative" ? 1 : 0;
    // The component registry that "parent" names is never filled, so the name is kept and unused.
    if (std::string parent = attributes.getString("parent", ""); !parent.empty()) {
        s.parentName = parent;
    }
    // Stream-level autoStop and startDelay default to -1, like the system's autoStop.
    s.autoStop = attributes.getFloat("autoStop", -1.0f);
    s.startDelay = attributes.getFloat("startDelay", -1.0f);
    s.offset = attributes.getVector2f("offset", {0.0f, 0.0f});
}

void ParticleSystemDocHandler::addOpacityKey(const engine::Params& attributes) {
    ParticleOpacityKey key;
    // The key's time comes from the "alpha" attribute, and its value defaults to 1.
    key.time = attributes.getFloat("alpha", 0.0f);
    key.value = attributes.getFloat("value", 1.0f);
    if (m_stream) {
        m_stream->opacityKeys.push_back(key);
    }
}

// Each property element sets only the fields it names. A repeated element overwrites the earlier
// values, and an unknown name changes nothing.
void ParticleSystemDocHandler::readProperty(const std::string& name, const engine::Params& a) {
    ParticleStreamDef& s = *m_stream;
    if (name == "velocity") {
        // The default start velocity spans 0 to 10 on each axis.
        s.startVelocityX = a.getRange("startX", {0.0f, 10.0f});
        s.startVelocityY = a.getRange("startY", {0.0f, 10.0f});
    } else if (name == "acceleration") {
        s.acceleration = a.getRange("rate", kZero);
    } else if (name == "extForce") {
        s.externalForce = a.getVector2f("force", {0.0f, 0.0f});
    } else if (name == "position") {
        s.startPositionX = a.getRange("startX", kZero);
        s.startPositionY = a.getRange("startY", kZero);
    } else if (name == "rotation") {
        s.directionAngle = a.getRange("degrees", kZero);
        s.rotationOffset = a.getRange("particlerotdegrees", kZero);
        s.rotationSpeed = a.getRange("particlerotdegreespersecond", kZero);
        s.rotateWithVelocity = a.getBool("addvelocityrot", false);
    } else if (name == "scale") {
        // Scale and opacity are read as start and end pairs, and both use the same strict
        // "constant" test.
        s.startScale = a.getRange("startScale", kOne);
        s.endScale = a.getRange("endScale", kOne);
        s.scaleConstant = exactlyTrue(a, "constant");
    } else if (name == "particleLife") {
        // Life defaults to 1 to 2. An absent "bounds" gives the default-constructed rectangle.
        s.lifeTime = a.getRange("lifeTime", {1.0f, 2.0f});
        s.killRect = a.getRect("bounds", {});
    } else if (name == "opacity") {
        s.startOpacity = a.getRange("startOp", kOne);
        s.endOpacity = a.getRange("endOp", kOne);
        s.opacityConstant = exactlyTrue(a, "constant");
    } else if (name == "resource") {
        // An absent path leaves this marker text as the root, not an empty string.
        s.imageRoot = a.getString("path", "INVALID_RES_PATH");
        const std::string filter = a.getString("filter", "");
        // Smoothing is on only for exactly "X", "Y" or "XY"; any other filter, or none, gives 0.
        s.smoothing = (filter == "X" || filter == "Y" || filter == "XY") ? 1 : 0;
        const std::string alpha = a.getString("alphaType", "alphaBlend");
        // An unrecognised alphaType leaves pixelKind as it was.
        if (alpha == "alphaBlend") {
            s.pixelKind = 2;
        } else if (alpha == "alphaAdd") {
            s.pixelKind = 3;
        } else if (alpha == "alphaNone") {
            s.pixelKind = 0;
        }
        s.pivot = a.getAlignment("pivot", 1);
        // Presence is recorded apart from the value, so an explicit "0,0" can be told from an
        // absent attribute.
        s.absolutePivotSet = a.has("abspivot");
        s.absolutePivot = a.getVector2f("abspivot", {0.0f, 0.0f});
        const std::string mode = a.getString("colorMode", "colorNormal");
        // The default "colorNormal" and any unknown name both give 1.
        s.colorMode = mode == "colorBlend"      ? 4
                      : mode == "colorAdd"      ? 2
                      : mode == "colorMultiply" ? 3
                      : mode == "colorNone"     ? 0
                                                : 1;
    } else if (name == "jitter") {
        // Each jitter element sets one axis. An axis other than exactly "X" or "Y" sets nothing.
        const std::string axis = a.getString("axis", "");
        if (axis == "X") {
            s.jitterXPeriod = a.getRange("period", kZero);
            s.jitterXAmplitude = a.getRange("amplitude", kZero);
        } else if (axis == "Y") {
            s.jitterYPeriod = a.getRange("period", kZero);
            s.jitterYAmplitude = a.getRange("amplitude", kZero);
        }
    } else if (name == "blackHole") {
        // Any blackHole element turns the flag on; no attribute turns it off.
        s.blackHole = true;
        s.blackHolePosition = a.getVector2f("pos", {0.0f, 0.0f});
        s.blackHoleAcceleration = a.getFloat("accel", 0.0f);
    }
}
