// engine::AnimImage: a selector whose children are images loaded from numbered image files,
// stepped through at a frame rate over a chosen range of them.
#pragma once

#include "engine/Selector.h"

#include <string>

namespace engine {

class AnimImage : public Selector {
public:
    // Shows no child.
    AnimImage();
    ~AnimImage() override;

    std::string getClassName() override { return "AnimImage"; }
    // Steps the frame position while playing and shows its frame, before the selector's update.
    void update(UpdateContext* ctx) override;

    // Adds an image child for each resource base + n + extension from n = first on ("%s%d%s"),
    // up to the first that is missing or cannot be read. Without an extension it is ".jpg" when
    // the first frame exists as ".jpg", else ".png". Returns the child count.
    virtual int loadFrames(const std::string& base, const char* extension, int first);
    // Shows child 0 and takes its bounds, then sets the range to every child.
    virtual void showFirstFrame();
    // Sets the anchor of every child's surface and recomputes that child's bounds.
    virtual void setFramesAnchor(int anchor);
    virtual int getFrameCount() { return getChildCount(); }
    virtual void setFrameRate(float frameRate) { m_frameRate = frameRate; }
    virtual float getFrameRate() { return m_frameRate; }
    // The position truncated toward zero.
    virtual int getFrame();
    void play() override { m_playing = true; }
    bool isPlaying() override { return m_playing; }
    virtual void setLooping(bool looping) { m_looping = looping; }
    virtual bool isLooping() { return m_looping; }
    void stop() override { m_playing = false; }
    // The shown child changes at the next update while playing.
    virtual void setFrame(int frame);
    // Each end is kept inside the children; returns child count - 1.
    virtual int setRange(int first, int last);
    // The range over every child; returns its last index.
    virtual int resetRange();

    // The looping step over frames first..last for holders of many frame positions: moves
    // position by frames and answers the frame shown, as a playing looped animation does (-1 for none).
    static int stepLoopedFrame(float& position, float frames, int first, int last);

    float getPosition() const { return m_position; }
    int getFirst() const { return m_first; }
    int getLast() const { return m_last; }

private:
    // Moves the position by dt's frames and brings it back into the range; returns the frame to show.
    int advancePosition(float dt);
    // While looping, a position below the range or above it moves by whole ranges until it is
    // inside, as if stepped one range at a time; an inverted range does not wrap.
    static void wrapBelow(float& position, int first, float span);
    static void wrapAbove(float& position, int first, int last, float span);

    float m_frameRate = 10.0f;
    float m_position = 0.0f;
    bool m_playing = false;
    bool m_looping = true;
    int m_first = 0;
    int m_last = 0;
};

} // namespace engine
