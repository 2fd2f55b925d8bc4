// Frame animations: a list of sprite frames with a delay per frame, and the action playing one.
#pragma once

#include <engine/Action.h>
#include <engine/Ref.h>
#include <engine/SpriteFrame.h>

#include <string>
#include <vector>

namespace engine {

// Frames shown `delayPerUnit` seconds each, `loops` times over. With restore-original-frame on,
// the sprite shows the frame it had before the animation once the animation stops.
class Animation : public Ref {
public:
    static Animation* create();
    // Null frames are skipped. Returns null when no frame is left.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    bool init() { return true; }
    bool initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    // False (nothing added) when the sprite-frame cache has no such frame.
    bool addSpriteFrameWithName(const std::string& frameName);
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }

    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    // 0 counts as 1.
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    // Seconds of one loop (frames × delay).
    float getDuration() const { return static_cast<float>(frames_.size()) * delayPerUnit_; }

private:
    std::vector<SpriteFrame*> frames_;  // retained
    float delayPerUnit_ = 0.0f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Plays an animation on a sprite. Lasts frames × delay × loops; frame i of a loop shows from
// i × delay on, and the last frame stays when it ends (unless restore-original-frame is on).
class Animate : public ActionInterval {
public:
    // Null for a null or empty animation.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return animation_; }
    // The target must be a Sprite (asserted).
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Animation* animation_ = nullptr;        // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running
    int currentFrameIndex_ = -1;
};

}  // namespace engine
