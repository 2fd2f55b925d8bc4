// Scenes and the fade transition between them.
#pragma once

#include <engine/Node.h>

namespace engine {

// The root of a tree the director runs. Anchor (0.5, 0.5) ignored, content size = window size.
class Scene : public Node {
public:
    // An autoreleased empty scene, or null when it cannot be initialised.
    static Scene* create();
    bool init() override;
};

// Replaces the running scene: the old scene fades to black over the first half, the new one
// appears from black over the second half. The new scene enters at the start and gets
// onEnterTransitionDidFinish at the end; the old one gets onExitTransitionDidStart at the start
// and leaves at the end. No touch reaches either scene meanwhile.
class TransitionFade : public Scene {
public:
    // An autoreleased fade to `scene` (retained); null with a "DIRECTOR" error line when `scene`
    // is null. A duration that is not a positive number becomes an instant change.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    ~TransitionFade() override;

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

private:
    friend class Director;  // switches scenes when the fade has finished
    void update(float dt) override;
    void finish();
    // The director hands over the scene it is leaving when it switches to this transition.
    void setOutScene(Scene* scene);
    bool isFinished() const { return finished_; }
    Scene* inScene_ = nullptr;   // retained
    Scene* outScene_ = nullptr;  // retained
    float duration_ = 0.0f;
    Color3B color_;
    double elapsed_ = 0.0;  // see ElapsedTime.h
    bool finished_ = false;
    bool firstStep_ = true;  // the first update after entering counts as time zero
};

}  // namespace engine
