// engine::AnimationData: the animation file's handler, the frame and animation lists, and the
// selection of used frames from a Theora frame file.
#include "engine/AnimationData.h"

#include "engine/ErrorReport.h"
#include "engine/MasterDocHandler.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/SubDocHandler.h"
#include "engine/Text.h"
#include "engine/TheoraFrameReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr int kAnchorCenter = 1;
constexpr float kDefaultFrameRate = 30.0f;

float frameDurationOf(float frameRate) {
    // Spelled out: a rate of 0 means the first frame stays, and 1 / 0 is no number to compute.
    return frameRate == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / frameRate;
}

// The attribute reader takes "inf" and "nan" for no number (0, a rate that holds the first frame) and stops a
// number beyond the float range at the largest float, where the C library reads all three as no finite number.
// Such a rate is no rate, so it is refused as a negative one is; the largest float itself, never a frame rate,
// goes with them.
bool isFiniteRate(const std::string& text, float rate) {
    if (!std::isfinite(rate) || std::fabs(rate) == std::numeric_limits<float>::max()) {
        return false;
    }
    size_t at = 0;
    while (at < text.size() && isCSpace(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    const std::string word = asciiToLower(text.substr(at, 3));
    return word != "inf" && word != "nan";
}

// The root element "animations" and its "animation" elements; the frame file is read when the
// root element ends.
class AnimationDocHandler : public SubDocHandler {
public:
    explicit AnimationDocHandler(AnimationData& data) : m_data(data) {}

    void begin(const Params& attributes) override { m_fileName = attributes.getString("fileName", ""); }

    void startElement(const std::string& name, const Params& attributes) override {
        if (name != "animation") {
            return;
        }
        const std::string animation = toLowerCopy(attributes.getString("name", ""));
        const float frameRate = attributes.getFloat("frameRate", 0.0f);
        if (!(frameRate >= 0.0f) || !isFiniteRate(attributes.getString("frameRate", ""), frameRate)) {
            raiseDataError("ANIMATION \"%s\" HAS THE FRAME RATE \"%s\": IT MUST BE 0 OR MORE", animation.c_str(),
                           attributes.getString("frameRate", "").c_str());
        }
        const int startFrame = attributes.getInt("startFrame", 0);
        const int endFrame = attributes.getInt("endFrame", 0);
        // Frame numbers count frame records from 0; the end is made exclusive below.
        if (startFrame < 0 || endFrame < 0 || endFrame == INT_MAX) {
            raiseDataError("ANIMATION \"%s\" HAS THE FRAMES %d TO %d: FRAME NUMBERS MUST BE 0 TO %d", animation.c_str(),
                           startFrame, endFrame, INT_MAX - 1);
        }
        if (startFrame > endFrame) {
            raiseDataError("ANIMATION \"%s\" HAS THE FRAMES %d TO %d: THE START MUST NOT COME AFTER THE END",
                           animation.c_str(), startFrame, endFrame);
        }
        m_data.addAnimation(animation, startFrame, endFrame + 1, frameRate);
    }

    void endDocument() override {
        if (!m_fileName.empty()) {
            m_data.loadTheora(m_fileName);
        }
    }

private:
    AnimationData& m_data;
    std::string m_fileName;
};

} // namespace

AnimationData::~AnimationData() = default;

bool AnimationData::load(const std::string& path) {
    const Ref<MasterDocHandler> master(new MasterDocHandler());
    master->pushHandler("animations", new AnimationDocHandler(*this));
    return parseXmlFile(path, master.get());
}

void AnimationData::addFrameToAnimation(Surface* surface, const std::string& name, float frameRate) {
    const std::string lowered = toLowerCopy(name);
    if (frameRate == 0.0f) {
        frameRate = kDefaultFrameRate;
    }
    if (surface) {
        surface->setAnchor(kAnchorCenter);
    }
    const auto found = std::find_if(m_animations.begin(), m_animations.end(),
                                    [&lowered](const Animation& a) { return a.name == lowered; });
    if (found == m_animations.end()) {
        m_frames.emplace_back(surface);
        addAnimation(lowered, getFrameCount() - 1, getFrameCount(), frameRate);
        return;
    }
    const size_t at = static_cast<size_t>(std::clamp(found->endFrame, 0, getFrameCount()));
    m_frames.insert(m_frames.begin() + static_cast<std::ptrdiff_t>(at), Ref<Surface>(surface));
    ++found->endFrame;
    // The list is in no particular frame order: what moves is every animation from the new frame on.
    for (auto other = m_animations.begin(); other != m_animations.end(); ++other) {
        if (other != found && other->startFrame >= static_cast<int>(at)) {
            ++other->startFrame;
            ++other->endFrame;
        }
    }
}

void AnimationData::addFrame(Surface* surface) {
    if (surface) {
        surface->setAnchor(kAnchorCenter);
    }
    m_frames.emplace_back(surface);
}

void AnimationData::addAnimation(const std::string& name, int start, int end, float frameRate) {
    const std::string lowered = toLowerCopy(name);
    m_animations.push_back(Animation{lowered, start, end, frameDurationOf(frameRate)});
    m_indexOfName[lowered] = getAnimationCount() - 1;
}

void AnimationData::removeAnimation(const std::string& name) {
    const auto mapped = m_indexOfName.find(toLowerCopy(name));
    if (mapped == m_indexOfName.end()) {
        return;
    }
    const int index = mapped->second;
    const Animation removed = m_animations[static_cast<size_t>(index)];
    // Only frames that exist are taken out, and the others move down by exactly that many.
    const int first = std::clamp(removed.startFrame, 0, getFrameCount());
    const int last = std::clamp(removed.endFrame, first, getFrameCount());
    m_frames.erase(m_frames.begin() + first, m_frames.begin() + last);
    m_animations.erase(m_animations.begin() + index);
    m_indexOfName.erase(mapped);
    for (auto& [other, otherIndex] : m_indexOfName) {
        if (otherIndex > index) {
            --otherIndex;
        }
    }
    const int count = last - first;
    for (Animation& a : m_animations) {
        if (a.startFrame > removed.startFrame) {
            a.startFrame -= count;
            a.endFrame -= count;
        }
    }
}

void AnimationData::loadTheora(const std::string& fileName) {
    TheoraFrameReader reader;
    if (!reader.open(fileName)) {
        fatalErrorf("COULD NOT OPEN THEORA FILE \"%s\"", fileName.c_str());
    }
    // Frames no animation uses are decoded, since later frames build on them, but never made
    // into surfaces. Their indices come in ascending order.
    std::vector<int> skipped;
    while (reader.hasStream() && !reader.isEndOfStream()) {
        const int index = reader.getFrameIndex();
        if (isFrameUsed(index)) {
            addFrame(reader.nextFrame().get());
        } else {
            skipped.push_back(index);
            reader.skipFrame();
        }
    }
    // An animation past the file's frames would draw nothing at all.
    const int framesRead = reader.getFrameIndex();
    for (const Animation& a : m_animations) {
        if (a.endFrame > framesRead) {
            raiseDataError("ANIMATION \"%s\" ENDS AT FRAME %d, BUT THEORA FILE \"%s\" HOLDS ONLY %d FRAMES",
                           a.name.c_str(), a.endFrame - 1, fileName.c_str(), framesRead);
        }
    }
    for (Animation& a : m_animations) {
        const int below =
            static_cast<int>(std::lower_bound(skipped.begin(), skipped.end(), a.startFrame) - skipped.begin());
        a.startFrame -= below;
        a.endFrame -= below;
    }
    reader.close();
}

int AnimationData::getAnimationIndex(const std::string& name) const {
    const auto found = m_indexOfName.find(toLowerCopy(name));
    return found == m_indexOfName.end() ? -1 : found->second;
}

const AnimationData::Animation* AnimationData::getAnimation(int index) const {
    if (index < 0 || index >= getAnimationCount()) {
        return nullptr;
    }
    return &m_animations[static_cast<size_t>(index)];
}

Surface* AnimationData::getFrame(int index) const {
    if (index < 0 || index >= getFrameCount()) {
        return nullptr;
    }
    return m_frames[static_cast<size_t>(index)].get();
}

bool AnimationData::isFrameUsed(int index) const {
    return std::any_of(m_animations.begin(), m_animations.end(),
                       [index](const Animation& a) { return index >= a.startFrame && index < a.endFrame; });
}

} // namespace engine
