// engine::AnimationData: a shared store of frames with named animations, each a run of consecutive
// frames with its own frame rate, read from an animation file whose frames come from a Theora
// frame file.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Surface.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

class AnimationData : public Object {
public:
    struct Animation {
        // Lower case.
        std::string name;
        // Index of the first frame in the frame list, and one past the last.
        int startFrame = 0;
        int endFrame = 0;
        // Seconds per frame: 1 / frame rate, infinite for a rate of 0 (the first frame stays).
        float frameDuration = 0.0f;
    };

    AnimationData() = default;
    ~AnimationData() override;
    AnimationData(const AnimationData&) = delete;
    AnimationData& operator=(const AnimationData&) = delete;

    // Reads an animation file: root "animations" with an optional "fileName" (the Theora frame
    // file), and "animation" elements with "name", "startFrame", "endFrame" (inclusive) and
    // "frameRate". A frame rate below 0 or not a finite number, a start after the end, or an end past
    // the frames of the frame file is refused as a data error naming the file and place.
    // False when the file cannot be opened.
    virtual bool load(const std::string& path);
    // Adds the surface as the last frame of the first animation of that name (moving every other
    // animation that starts at or after the new frame up by one), or as a new one-frame animation;
    // a rate of 0 becomes 30.
    virtual void addFrameToAnimation(Surface* surface, const std::string& name, float frameRate);
    // Appends the frame with its origin at its centre.
    virtual void addFrame(Surface* surface);
    // Appends an animation over the frames [start, end); a later one of the same name takes the
    // name over.
    virtual void addAnimation(const std::string& name, int start, int end, float frameRate);
    // Takes the animation's frames out of the frame list and closes the gap in the others.
    virtual void removeAnimation(const std::string& name);
    // Decodes the frame file and keeps exactly the frames the animations use, renumbering the
    // animations over the kept frames. A file that cannot be opened is a fatal error; a damaged
    // one, or one with fewer frames than an animation needs, a data error.
    virtual void loadTheora(const std::string& fileName);

    // -1 when the name is not mapped.
    int getAnimationIndex(const std::string& name) const;
    // Null for an index outside the list.
    const Animation* getAnimation(int index) const;
    int getAnimationCount() const { return static_cast<int>(m_animations.size()); }
    int getFrameCount() const { return static_cast<int>(m_frames.size()); }
    // Null for an index outside the frame list.
    Surface* getFrame(int index) const;

private:
    // Whether some animation's range holds the frame index.
    bool isFrameUsed(int index) const;

    std::vector<Animation> m_animations;
    std::map<std::string, int> m_indexOfName;
    std::vector<Ref<Surface>> m_frames;
};

} // namespace engine
